#!/usr/bin/env bash
# Builds the BurrTools reader's libFuzzer target with clang and runs it for a
# bounded time (seconds, default 60) on a scratch copy of its seed corpus, as
# view/fuzz/run_fuzz.sh does for the solutions-file reader.
#
#   app/fuzz/run_fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
PELLATRO_FUZZ_TARGET=pellatro_xmpuzzle_fuzz PELLATRO_FUZZ_FOLDER=app/fuzz PELLATRO_FUZZ_DICT=xmpuzzle.dict \
  PELLATRO_FUZZ_WHAT="the BurrTools reader" exec bash "$root/view/fuzz/run_fuzz.sh" "$@"
