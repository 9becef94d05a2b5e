#!/usr/bin/env bash
# Checks what configuring does on a newcomer's paths, in a scratch copy of the
# tracked files (so that the presets' build folders are its own):
# - without GoogleTest, configuring with the tests stops with one message that
#   names both ways on;
# - a folder configured without a build type is a Release build;
# - -DBUILD_TESTING=OFF stays off through the next `cmake --preset release`;
# - the programs preset configures neither the tests nor the timing programs.
# Needs a git work tree, like the layer check. Prints "configure test: ok".
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "configure test: $*" >&2
  exit 1
}

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
files="$(git ls-files)" || fail "git cannot list the tracked files"
[[ -n "$files" ]] || fail "git lists no tracked file"
tar -cf - $files | tar -xf - -C "$scratch"
cd "$scratch"
mkdir build

# Without GoogleTest: one message with both fixes, and a failed configure.
if cmake -S . -B build/no-gtest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >build/no-gtest.log 2>&1; then
  fail "configuring with the tests but without GoogleTest succeeded"
fi
tr -s ' \n' ' ' <build/no-gtest.log >build/no-gtest.flat
for words in "GoogleTest is missing" "apt-get install libgtest-dev" "cmake --workflow --preset programs" \
  "-DBUILD_TESTING=OFF"; do
  grep -qF -- "$words" build/no-gtest.flat || fail "the missing-GoogleTest message does not say '$words'"
done
if grep -q "GTEST_LIBRARY" build/no-gtest.log; then
  fail "CMake's own list of GoogleTest's files is shown as well"
fi

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# No build type: Release.
cmake -S . -B build/plain -DBUILD_TESTING=OFF >/dev/null
[[ "$(cache_value build/plain CMAKE_BUILD_TYPE)" == Release ]] || fail "a plain configure is not a Release build"

# The tests stay off once set off, through the preset.
cmake --preset release -DBUILD_TESTING=OFF >/dev/null
cmake --preset release >/dev/null
[[ "$(cache_value build/release BUILD_TESTING)" == OFF ]] || fail "cmake --preset release turned the tests back on"
cmake --preset release -DBUILD_TESTING=ON >/dev/null
[[ "$(cache_value build/release BUILD_TESTING)" == ON ]] || fail "-DBUILD_TESTING=ON did not turn the tests on"

# The programs alone: the two programs, no test or timing program.
cmake --preset programs >/dev/null
targets="$(cmake --build build/programs --target help)"
for wanted in pellatro pellatro-view; do
  grep -qx -- "\.\.\. $wanted" <<<"$targets" || fail "the programs preset has no target $wanted"
done
for unwanted in pellatro_tests pellatro_e2e_tests pellatro_view_tests pellatro_packing_bench pellatro_branching_bench; do
  if grep -qx -- "\.\.\. $unwanted" <<<"$targets"; then
    fail "the programs preset configures $unwanted"
  fi
done
[[ ! -e build/programs/CTestTestfile.cmake ]] || fail "the programs preset lists tests for CTest"
echo "configure test: ok"
