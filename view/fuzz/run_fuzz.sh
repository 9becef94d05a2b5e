#!/usr/bin/env bash
# Builds the solutions-file reader's libFuzzer target with clang and runs it
# for a bounded time (seconds, default 60) on a scratch copy of the seed
# corpus. Exits non-zero on any crash, leak, time-out or sanitizer report.
#
#   view/fuzz/run_fuzz.sh [SECONDS]
#
# Another fuzz target runs the same way with PELLATRO_FUZZ_TARGET (its name),
# PELLATRO_FUZZ_FOLDER (its folder in the tree, holding corpus/ and the
# dictionary PELLATRO_FUZZ_DICT) and PELLATRO_FUZZ_WHAT (what it fuzzes).
#
# The build goes to $PELLATRO_FUZZ_BUILD, by default build/fuzz in the tree.
# Needs clang and its libFuzzer runtime (Debian: clang, libclang-rt-14-dev);
# run as root, the script installs them when they are missing.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]* | 0) echo "usage: $0 [SECONDS]  (a whole number of seconds, at least 1)" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${PELLATRO_FUZZ_BUILD:-$root/build/fuzz}"
target="${PELLATRO_FUZZ_TARGET:-pellatro_view_reader_fuzz}"
folder="${PELLATRO_FUZZ_FOLDER:-view/fuzz}"
what="${PELLATRO_FUZZ_WHAT:-the solutions-file reader}"
here="$root/$folder"
dict="$here/${PELLATRO_FUZZ_DICT:-reader.dict}"

# clang++ must link a -fsanitize=fuzzer program, which needs the runtime package.
fuzzer_links() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe status
  probe="$(mktemp -d)"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/p.cpp"
  status=0
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1 || status=$?
  rm -rf "$probe"
  return $status
}
if ! fuzzer_links; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing clang and its libFuzzer runtime" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q clang libclang-rt-14-dev >&2 ||
      { apt-get update -q >&2 && apt-get install -y -q clang libclang-rt-14-dev >&2; }
  fi
  fuzzer_links || { echo "clang++ with -fsanitize=fuzzer is not available (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }
fi

# Everything the target links is instrumented for coverage and the sanitizers.
# Warnings are left to the gcc builds, which treat them as errors in CI.
cmake -S "$root" -B "$build" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DBUILD_TESTING=OFF \
  -DPELLATRO_BUILD_FUZZERS=ON \
  -DPELLATRO_WERROR=OFF >/dev/null
cmake --build "$build" --target "$target" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# The fuzzer adds what it finds to its first corpus folder: give it a copy,
# so the committed seeds stay as they are and every run starts from them.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/corpus/* "$work/"
artifacts="$build/artifacts"
mkdir -p "$artifacts"
log="$build/fuzz.log"

echo "fuzzing ${what} for ${seconds} s"
status=0
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$build/$folder/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -dict="$dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
  "$work" >"$log" 2>&1 || status=$?

# A sanitizer report fails the run even if the process somehow went on.
if [ "$status" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
  tail -n 60 "$log" >&2
  echo "fuzzing failed (status $status); log: $log; inputs that failed: $artifacts" >&2
  exit 1
fi
grep -E '^(Done [0-9]+ runs|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$log" || true
echo "fuzzing finished: no crash, leak or sanitizer report"
