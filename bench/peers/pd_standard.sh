#!/bin/bash
# The chains of bench/standard in Pd (the Debian puredata-core package), as a peer to measure
# against: noise~ into 100 *~ or biquad~ objects at vector size 64, 44100 Hz, run in batch mode
# for 20 s of audio. Prints ns per sample and object, with a noise~-only patch subtracted.
set -euo pipefail
command -v pd >/dev/null || { echo "pd is not installed (apt-get install puredata-core)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=20
objects=100

# patch FILE BOX COUNT [SIGNAL-OPERAND]
patch() {
  local file=$1 box=$2 count=$3 operand=${4:-}
  {
    echo "#N canvas 0 0 400 400 12;"
    echo "#X obj 10 10 loadbang;"                        # 0
    echo "#X obj 10 30 t b b b;"                         # 1
    echo "#X msg 200 30 \\; pd dsp 1;"                   # 2
    echo "#X obj 10 60 delay $((seconds * 1000));"       # 3
    echo "#X obj 10 90 realtime;"                        # 4
    echo "#X obj 10 120 print elapsed;"                  # 5
    echo "#X msg 10 150 \\; pd quit;"                    # 6
    echo "#X obj 10 180 noise~;"                         # 7
    echo "#X obj 100 180 sig~ 0.999;"                    # 8
    for ((i = 0; i < count; ++i)); do echo "#X obj 10 $((200 + i)) $box;"; done
    echo "#X connect 0 0 1 0;"
    echo "#X connect 1 2 2 0;"
    echo "#X connect 1 1 4 0;"
    echo "#X connect 1 0 3 0;"
    echo "#X connect 3 0 4 1;"
    echo "#X connect 4 0 5 0;"
    echo "#X connect 4 0 6 0;"
    local previous=7
    for ((i = 0; i < count; ++i)); do
      local at=$((9 + i))
      echo "#X connect $previous 0 $at 0;"
      [ -n "$operand" ] && echo "#X connect 8 0 $at 1;"
      previous=$at
    done
  } >"$file"
}

elapsed() { pd -batch -nosound -noprefs -blocksize 64 -r 44100 -open "$1" 2>&1 | awk '/elapsed:/ {print $2}'; }

patch "$work/base.pd" "*~ 1" 0
base=$(elapsed "$work/base.pd")
for entry in "mul_by_number|*~ 0.999|" "mul_by_signal|*~|signal" "biquad|biquad~ 0.2 0.3 0.2 -0.5 0.2|"; do
  IFS='|' read -r name box operand <<<"$entry"
  patch "$work/$name.pd" "$box" "$objects" "$operand"
  ms=$(elapsed "$work/$name.pd")
  awk -v n="$name" -v ms="$ms" -v base="$base" -v s="$seconds" -v o="$objects" \
    'BEGIN { printf "%-14s %.3f ns per sample and object\n", n, (ms - base) * 1e6 / (s * 44100 * o) }'
done
