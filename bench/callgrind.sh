#!/usr/bin/env bash
# Counts the instructions of one full run under callgrind and prints them
# with the instructions per tile attempt. Instruction counts repeat to within
# a millionth from run to run, unlike times.
#   bench/callgrind.sh [PELLATRO_EXECUTABLE]   (default: build/release/pellatro)
set -euo pipefail
program="$(realpath "${1:-$(dirname "$0")/../build/release/pellatro}")"
run_dir="$(mktemp -d)"
trap 'rm -rf "$run_dir"' EXIT
cd "$run_dir"
valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$program" > console.txt 2> valgrind.txt
instructions="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' valgrind.txt)"
attempts="$(sed -n 's/^Total permutations = .*, tiles attempted = \([0-9]*\),.*/\1/p' console.txt)"
if [[ -z "$instructions" || -z "$attempts" ]]; then
    echo "callgrind.sh: no instruction count or summary; see valgrind's output:" >&2
    cat valgrind.txt >&2
    exit 1
fi
echo "instructions: $instructions"
echo "tiles attempted: $attempts"
awk -v i="$instructions" -v a="$attempts" 'BEGIN { printf "instructions per tile attempt: %.2f\n", i / a }'
