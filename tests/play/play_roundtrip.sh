#!/usr/bin/env bash
# play_roundtrip.sh LOOM JACK_RECORD MOST_XRUNS: starts a JACK server with the dummy driver, plays
# tone.maxpat (440 Hz at full scale into dac~ 1) and a live script, records loom's output port
# and checks pitch, level, the script's effect and the xrun report.
set -euo pipefail
loom=$1 recorder=$2 most_xruns=$3
server=loomtest-$$
work=$(mktemp -d)
jackd -n "$server" -r -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
trap 'kill $jackd_pid 2>/dev/null; wait $jackd_pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  JACK_DEFAULT_SERVER=$server jack_lsp >/dev/null 2>&1 && break
  sleep 0.05
done

cat >"$work/live.loom" <<'SCRIPT'
new m metro 100
watch m 0
send m bang
wait 450
free m
SCRIPT
"$loom" play --server "$server" --seconds 2.5 --script "$work/live.loom" tone.maxpat >"$work/out.txt" 2>"$work/err.txt" &
loom_pid=$!
"$recorder" "$server" loom:out_1 1.5 >"$work/recording.txt"
wait $loom_pid || { echo "loom play failed:"; cat "$work/err.txt"; exit 1; }

read -r _ frequency _ rms <"$work/recording.txt"
# A vector held silent while a script line changes the patch leaves a gap, so the pitch is taken
# from the median period and the level only needs to be near full scale.
awk -v f="$frequency" -v r="$rms" 'BEGIN { exit !(f > 438 && f < 442 && r > 0.6 && r < 0.72) }' ||
  { echo "recorded frequency $frequency Hz, rms $rms; expected 440 Hz, 0.707"; exit 1; }
bangs=$(grep -c '^m\[0\]: bang$' "$work/out.txt" || true)
[ "$bangs" -ge 4 ] && [ "$bangs" -le 6 ] || { echo "the live metro banged $bangs times; expected about 5"; cat "$work/out.txt"; exit 1; }
# The dummy driver's timer reports a late wake-up as an xrun, which a busy machine causes with
# no client at all: the count is checked to be reported and small, not to be 0.
xruns=$(sed -n 's/^loom play: .* s played, \([0-9]*\) xruns, [0-9]* vectors silent while the patch changed$/\1/p' "$work/err.txt")
[ -n "$xruns" ] && { [ "$most_xruns" = any ] || [ "$xruns" -le "$most_xruns" ]; } || { echo "unexpected end report:"; cat "$work/err.txt"; exit 1; }

# No server: a clear message and status 1.
if "$loom" play --server "no-such-server-$$" --seconds 1 tone.maxpat 2>"$work/none.txt"; then
  echo "play without a server succeeded"; exit 1
fi
grep -q 'no JACK server' "$work/none.txt" || { cat "$work/none.txt"; exit 1; }
echo "play round trip passed: $frequency Hz, rms $rms, $bangs bangs, $xruns xruns"
