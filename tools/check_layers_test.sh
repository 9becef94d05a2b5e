#!/usr/bin/env bash
# Runs tools/check_layers.sh on small planted trees: each include of the table
# must pass or fail as the layers say, a failure must name the file, line and
# include, and outside a git work tree (or with no sources) the check must fail
# instead of passing on nothing. Prints one line per failed case; status 1 if any.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# A tree with the check script and one source file, listed by git when asked.
plant() { # DIR FILE LINE [git]
    mkdir -p "$1/tools" "$1/$(dirname "$2")"
    cp "$here/check_layers.sh" "$1/tools/"
    printf '%s\n' '// planted' "$3" >"$1/$2"
    if [[ "${4:-}" == git ]]; then
        git -C "$1" init -q && git -C "$1" add -A
    fi
}

fail() { echo "check_layers_test: $*" >&2; failures=$((failures + 1)); }

# file | include line | expected: pass, or fail | the folder the failure names
# (the top folder when left out)
cases=(
    'geometry/a.h|#include "process/checks.h"|pass'
    'builtin/run_state/a.h|#include "geometry/board.h"|pass'
    'builtin/pieces/a.cpp|#include "builtin/run_state/search_state.h"|pass'
    'builtin/pieces/a.cpp|#include "geometry/board.h"|pass'
    'builtin/search/a.cpp|#include "builtin/run_state/board_state.h"|pass'
    'builtin/search/a.cpp|#include "threads/unit_threads.h"|pass'
    'builtin/search/a.cpp|#include "builtin/pieces/catalogue.h"|pass'
    'builtin/dedupe/a.cpp|#include "builtin/pieces/rotation_sweep.h"|pass'
    'builtin/report/a.cpp|#include "report/run_clock.h"|pass'
    'builtin/report/a.cpp|#include "builtin/run_state/run_stats.h"|pass'
    'packing/a.cpp|#include "geometry/puzzle.h"|pass'
    'packing/a.cpp|#include "pieces/polycube.h"|pass'
    'view/a.cpp|#include "process/quoting.h"|pass'
    'packing/a.cpp|#include "threads/unit_threads.h"|pass'
    'app/a.cpp|#include "builtin/search/search_loop.h"|pass'
    'app/a.cpp|#include "builtin/run_state/run_stats.h"|pass'
    'app/a.cpp|#include "packing/packing_search.h"|pass'
    'app/a.cpp|#include "formats/puzzle_file.h"|pass'
    'formats/a.cpp|#include "pieces/polycube.h"|pass'
    'disassembly/a.cpp|#include "pieces/polycube.h"|pass'
    'app/a.cpp|#include "disassembly/disassembly.h"|pass'
    'parts/a.cpp|#include "packing/packing_search.h"|pass'
    'app/a.cpp|#include "parts/part_split.h"|pass'
    'view/a.cpp|#include "builtin/pieces/catalogue.h"|pass'
    'tests/a.cpp|#include "app/driver.h"|pass'
    'bench/a.cpp|#include "app/driver.h"|pass'
    'builtin/search/a.cpp|#include "beside.h"|pass'
    'builtin/search/a.cpp|#include <vector>|pass'
    'process/a.cpp|#include "geometry/index.h"|fail'
    'geometry/a.h|#include "builtin/run_state/run_stats.h"|fail'
    'geometry/a.h|#include "builtin/pieces/catalogue.h"|fail'
    'builtin/run_state/a.cpp|#include "builtin/pieces/catalogue.h"|fail|builtin/run_state'
    'builtin/pieces/a.cpp|#include "builtin/search/search_loop.h"|fail|builtin/pieces'
    'builtin/search/a.cpp|#include "builtin/dedupe/duplicates.h"|fail|builtin/search'
    'builtin/search/a.cpp|#include "packing/packing_search.h"|fail|builtin/search'
    'builtin/search/a.cpp|#include "parts/part_record.h"|fail|builtin/search'
    'builtin/dedupe/a.cpp|#include "builtin/report/picture.h"|fail|builtin/dedupe'
    'builtin/dedupe/a.cpp|#include "threads/unit_threads.h"|fail|builtin/dedupe'
    'builtin/report/a.cpp|#include "app/driver.h"|fail|builtin/report'
    'builtin/report/a.cpp|#include "formats/puzzle_file.h"|fail|builtin/report'
    'packing/a.cpp|#include "builtin/run_state/board_state.h"|fail'
    'packing/a.cpp|#include "builtin/pieces/catalogue.h"|fail'
    'packing/a.cpp|#include "builtin/search/search_loop.h"|fail'
    'pieces/a.cpp|#include "builtin/run_state/search_state.h"|fail'
    'pieces/a.cpp|#include "builtin/pieces/orientations.h"|fail'
    'dedupe/a.cpp|#include "builtin/dedupe/duplicates.h"|fail'
    'report/a.cpp|#include "builtin/run_state/run_stats.h"|fail'
    'formats/a.cpp|#include "builtin/pieces/catalogue.h"|fail'
    'formats/a.cpp|#include "packing/packing_search.h"|fail'
    'formats/a.cpp|#include "app/driver.h"|fail'
    'view/a.cpp|#include "builtin/run_state/search_state.h"|fail'
    'view/a.cpp|#include "builtin/pieces/orientations.h"|fail'
    'view/a.cpp|#include "formats/puzzle_file.h"|fail'
    'threads/a.cpp|#include "geometry/index.h"|fail'
    'dedupe/a.cpp|#include "threads/unit_threads.h"|fail'
    'pieces/a.h|#include "packing/packing_search.h"|fail'
    'packing/a.cpp|#include "parts/part_split.h"|fail'
    'parts/a.cpp|#include "builtin/dedupe/duplicates.h"|fail'
    'parts/a.cpp|#include "builtin/run_state/board_state.h"|fail'
    'parts/a.cpp|#include "app/driver.h"|fail'
    'dedupe/a.cpp|#include "report/puzzle_picture.h"|fail'
    'disassembly/a.cpp|#include "packing/packing_search.h"|fail'
    'disassembly/a.cpp|#include "builtin/run_state/run_stats.h"|fail'
    'disassembly/a.cpp|#include "app/driver.h"|fail'
    'packing/a.cpp|#include "disassembly/disassembly.h"|fail'
    'view/a.cpp|#include "disassembly/assembly.h"|fail'
    'report/a.cpp|#include "app/driver.h"|fail'
    'view/a.cpp|#include "builtin/search/search_loop.h"|fail'
    'view/a.cpp|  #  include "builtin/dedupe/duplicates.h"|fail'
    'tools/a.cpp|#include "geometry/board.h"|fail'
    'view/record/a.cpp|#include "view/record/line_source.h"|pass'
    'view/steps/a.cpp|#include "view/record/puzzle_record.h"|pass'
    'view/drawing/a.cpp|#include "view/steps/builtin/assembly_plan.h"|pass'
    'view/output/builtin/a.cpp|#include "view/drawing/builtin/cube_views.h"|pass'
    'view/steps/builtin/a.cpp|#include "view/record/builtin/piece_shapes.h"|pass'
    'view/output/a.cpp|#include "view/drawing/svg_text.h"|pass'
    'view/a.cpp|#include "view/output/page_writer.h"|pass'
    'view/tests/a.cpp|#include "view/view_cli.h"|pass'
    'view/steps/a.cpp|#include "builtin/pieces/catalogue.h"|pass'
    'view/record/a.cpp|#include "view/steps/builtin/assembly_plan.h"|fail|view/record'
    'view/record/builtin/a.cpp|#include "view/steps/puzzle_assembly.h"|fail|view/record/builtin'
    'view/drawing/a.h|#include "view/output/builtin/page_render.h"|fail|view/drawing'
    'view/output/a.cpp|#include "view/view_cli.h"|fail|view/output'
    'view/output/a.cpp|#include "view/tests/run_program.h"|fail|view/output'
    'view/steps/a.cpp|#include "view/other/x.h"|fail|view/steps'
    'view/steps/a.cpp|#include "builtin/search/search_loop.h"|fail|view'
)
n=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected folder <<<"$entry"
    folder="${folder:-${file%%/*}}"
    n=$((n + 1))
    tree="$scratch/case$n"
    plant "$tree" "$file" "$line" git
    status=0
    output="$(bash "$tree/tools/check_layers.sh" 2>&1)" || status=$?
    if [[ "$expected" == pass && $status -ne 0 ]]; then
        fail "$file with '$line' should pass, failed: $output"
    elif [[ "$expected" == fail ]]; then
        target="${line#*\"}" && target="${target%\"}"
        if [[ $status -eq 0 ]]; then
            fail "$file with '$line' should fail, passed"
        elif [[ "$output" != *"$file:2: $folder/ may not include $target"* ]]; then
            fail "$file with '$line' failed without naming it: $output"
        fi
    fi
done

# A folder of view/ that is no stage fails whatever it includes.
plant "$scratch/no-stage" 'view/extra/a.cpp' '#include <vector>' git
status=0
output="$(bash "$scratch/no-stage/tools/check_layers.sh" 2>&1)" || status=$?
[[ $status -ne 0 && "$output" == *"view/extra/a.cpp: view/extra/ is not a stage of view/"* ]] ||
    fail "a file in view/extra/ should fail and say so; status $status: $output"

# A file of builtin/ outside its folders fails whatever it includes.
for stray in 'builtin/a.cpp' 'builtin/extra/a.cpp'; do
    tree="$scratch/stray-${stray//\//-}"
    plant "$tree" "$stray" '#include <vector>' git
    status=0
    output="$(bash "$tree/tools/check_layers.sh" 2>&1)" || status=$?
    [[ $status -ne 0 && "$output" == *"$stray: ${stray%/*}/ is not a folder of the built-in engine"* ]] ||
        fail "$stray should fail and say so; status $status: $output"
done

# The libraries of the puzzle files only in formats/, threads only in
# threads/: file | line | pass, or the message's end when it fails.
others=(
    'formats/a.cpp|#include <toml++/toml.h>|pass'
    'formats/a.cpp|#include <pugixml.hpp>|pass'
    'tests/a.cpp|#include <zlib.h>|pass'
    'app/fuzz/a.cpp|#include <zlib.h>|pass'
    'app/a.cpp|#include <toml++/toml.h>|only formats/ may include <toml++/toml.h>'
    'app/a.cpp|  #  include <pugixml.hpp>|only formats/ may include <pugixml.hpp>'
    'packing/a.cpp|#include <zlib.h>|only formats/ may include <zlib.h>'
    'threads/a.cpp|std::vector<std::thread> threads;|pass'
    'tests/a.cpp|std::thread([] {}).join();|pass'
    'bench/a.cpp|std::thread worker(run);|pass'
    'app/a.cpp|std::this_thread::yield();|pass'
    'app/a.cpp|std::thread_local_name x;|pass'
    'packing/a.cpp|std::thread worker(run);|only threads/ may start threads (std::thread)'
    'app/a.h|std::vector<std::thread> workers;|only threads/ may start threads (std::thread)'
    'builtin/search/a.cpp|std::jthread worker(run);|only threads/ may start threads (std::jthread)'
    'view/a.cpp|pthread_create(&t, nullptr, run, nullptr);|only threads/ may start threads (pthread_create)'
)
for entry in "${others[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    n=$((n + 1))
    tree="$scratch/case$n"
    plant "$tree" "$file" "$line" git
    status=0
    output="$(bash "$tree/tools/check_layers.sh" 2>&1)" || status=$?
    if [[ "$expected" == pass ]]; then
        [[ $status -eq 0 ]] || fail "$file with '$line' should pass, failed: $output"
    elif [[ $status -eq 0 ]]; then
        fail "$file with '$line' should fail, passed"
    elif [[ "$output" != *"$file:2: $expected"* ]]; then
        fail "$file with '$line' failed without saying '$file:2: $expected': $output"
    fi
done

# No source file over 900 lines, tests included: 900 pass, 901 fail.
for lines in 900 901; do
    tree="$scratch/lines$lines"
    plant "$tree" 'packing/long.cpp' '// planted' git
    for file in packing/long.cpp tests/long_test.cpp; do
        mkdir -p "$tree/$(dirname "$file")"
        : >"$tree/$file"
        for ((i = 0; i < lines; ++i)); do echo "// line $i"; done >"$tree/$file"
    done
    git -C "$tree" add -A
    status=0
    output="$(bash "$tree/tools/check_layers.sh" 2>&1)" || status=$?
    if [[ $lines -eq 900 && $status -ne 0 ]]; then
        fail "files of 900 lines should pass, failed: $output"
    elif [[ $lines -eq 901 ]]; then
        for file in packing/long.cpp tests/long_test.cpp; do
            [[ $status -ne 0 && "$output" == *"$file: 901 lines, more than 900"* ]] ||
                fail "$file of 901 lines should fail and say so; status $status: $output"
        done
    fi
done

# Outside a work tree git lists nothing: the check must say so and fail.
plant "$scratch/no-git" 'search/a.cpp' '#include "app/driver.h"'
status=0
output="$(GIT_CEILING_DIRECTORIES="$scratch" bash "$scratch/no-git/tools/check_layers.sh" 2>&1)" || status=$?
[[ $status -ne 0 && "$output" == *"needs a git work tree"* ]] ||
    fail "outside a work tree it should fail and say so; status $status: $output"

# A work tree whose git lists no source checks nothing: that fails too.
mkdir -p "$scratch/empty/tools" && cp "$here/check_layers.sh" "$scratch/empty/tools/"
git -C "$scratch/empty" init -q
status=0
output="$(bash "$scratch/empty/tools/check_layers.sh" 2>&1)" || status=$?
[[ $status -ne 0 && "$output" == *"nothing to check"* ]] ||
    fail "with no sources it should fail and say so; status $status: $output"

if [[ $failures -ne 0 ]]; then
    echo "check_layers_test: $failures failed" >&2
    exit 1
fi
echo "check_layers_test: all cases behave as the layers say"
