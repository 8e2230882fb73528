#!/usr/bin/env bash
# Runs the fuzzers of a LOOM_FUZZ build: every libFuzzer target for FUZZ_SECONDS over its
# inputs (the committed corpus and the seeds, read only, and a working corpus in the build
# folder), then the message fuzzer with FUZZ_PER_CLASS messages for every class. Stops with a
# failure at the first crash, leak, time-out or sanitizer report; what crashed is kept in
# BUILD/fuzz/artifacts.
#   scripts/fuzz.sh [BUILD]      (default build-fuzz; FUZZ_SECONDS=120, FUZZ_PER_CLASS=100000;
#                                 FUZZ_PER_CLASS=0 leaves the message fuzzer out)
set -euo pipefail
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${FUZZ_SECONDS:-120}
per_class=${FUZZ_PER_CLASS:-100000}
# A request for gigabytes fails at once instead of taking the machine's memory.
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=2048
mkdir -p "$build/fuzz/artifacts"
for inputs in "$build"/fuzz/*.inputs; do
  name=$(basename "$inputs" .inputs)
  work="$build/fuzz/work/$name"
  mkdir -p "$work"
  mapfile -t folders < "$inputs"
  echo "== $name: ${seconds} s"
  "$build/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz/artifacts/$name-" "$work" "${folders[@]}"
done
[ "$per_class" -gt 0 ] || exit 0
echo "== message_fuzzer: $per_class messages per class"
"$build/fuzz/message_fuzzer" --per-class "$per_class" 2>"$build/fuzz/message_fuzzer.log" ||
  { tail -40 "$build/fuzz/message_fuzzer.log"; exit 1; }
tail -1 "$build/fuzz/message_fuzzer.log"
