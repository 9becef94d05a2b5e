#!/usr/bin/env bash
# Checks that every project include points down the layers. The general solver:
#   process <- geometry <- grid (the grids' cells and turns) <- pieces <- packing <- parts
#   (a search split into parts)
#   pieces <- formats (the puzzle files), dedupe, report, disassembly
#   process <- threads (units on several threads) <- packing, builtin/search
# The built-in puzzle's engine, one layer per folder of builtin/:
#   geometry <- builtin/run_state (the run's globals) <- builtin/pieces <-
#   builtin/search, builtin/dedupe, builtin/report (which may use report)
# and app on all of them. No folder of the general solver includes builtin/;
# view includes process, geometry and pieces, and of builtin/ only the pieces'
# catalogue (a table of constants); tests and bench may include any layer.
# Inside view/ the stages go the same way: record <- steps <- drawing <- output
# <- the command line (the files at the top of view/); view/tests and view/fuzz
# may include any stage, and a file in any other folder of view/ is an error,
# as is one of builtin/ outside its folders. process includes no other folder;
# packing, dedupe, report, formats and disassembly never include one another;
# parts includes only process, geometry, pieces, threads and packing; nothing
# outside app, tests and bench includes app.
# Only formats/ includes toml++, pugixml or zlib; only threads/ names
# std::thread (or std::jthread, pthread_create); no source file holds more
# than 900 lines. The tests, the benchmark and the fuzz targets may include
# and start what they need.
# Prints one line per fault and fails if there is any.
# The files are those git tracks, so the check needs a git work tree; it fails,
# rather than passing on nothing, when git cannot list them or lists none.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
    case "$1" in
        process) echo "process" ;;
        geometry) echo "process geometry" ;;
        grid) echo "process geometry grid" ;;
        threads) echo "process threads" ;;
        pieces) echo "process geometry grid pieces" ;;
        dedupe) echo "process geometry grid pieces dedupe" ;;
        report) echo "process geometry grid pieces report" ;;
        packing) echo "process geometry grid pieces threads packing" ;;
        parts) echo "process geometry grid pieces threads packing parts" ;;
        disassembly) echo "process geometry grid pieces disassembly" ;;
        formats) echo "process geometry grid pieces formats" ;;
        builtin/run_state) echo "process geometry builtin/run_state" ;;
        builtin/pieces) echo "process geometry builtin/run_state builtin/pieces" ;;
        builtin/search) echo "process geometry threads builtin/run_state builtin/pieces builtin/search" ;;
        builtin/dedupe) echo "process geometry builtin/run_state builtin/pieces builtin/dedupe" ;;
        builtin/report) echo "process geometry report builtin/run_state builtin/pieces builtin/report" ;;
        app) echo "process geometry grid threads pieces packing parts dedupe report disassembly formats $BUILTIN app" ;;
        view) echo "process geometry grid pieces view" ;;
        tests | bench) echo "*" ;;
        *) echo "" ;;
    esac
}
BUILTIN="builtin/run_state builtin/pieces builtin/search builtin/dedupe builtin/report"

# The layer of a path: its first folder, or for the built-in engine its first two.
layer_of() {
    case "$1" in
        builtin/*/*) local rest="${1#builtin/}"; echo "builtin/${rest%%/*}" ;;
        *) echo "${1%%/*}" ;;
    esac
}

# Single headers a layer may include beyond its arrows: the viewer draws the
# built-in pieces from their catalogue, a table of constants, and sees no
# other part of the built-in engine.
allowed_header() {
    [[ "$1" == view && "$2" == builtin/pieces/catalogue.h ]]
}

# The stages of view/ by rank, a later one including only earlier ones or its own.
view_stage() {
    case "$1" in
        view/record/*) echo 1 ;;
        view/steps/*) echo 2 ;;
        view/drawing/*) echo 3 ;;
        view/output/*) echo 4 ;;
        view/tests/* | view/fuzz/*) echo 9 ;;
        view/*/*) echo 0 ;;
        view/*) echo 5 ;;
    esac
}

# A failure inside a process substitution would go unseen: list the files first.
if ! files="$(git ls-files '*.cpp' '*.h')"; then
    echo "check_layers.sh: git cannot list the sources in $PWD; the check needs a git work tree" >&2
    exit 1
fi
if [[ -z "$files" ]]; then
    echo "check_layers.sh: git lists no .cpp or .h file in $PWD; nothing to check" >&2
    exit 1
fi

status=0
while IFS= read -r file; do
    [[ -f "$file" ]] || continue  # deleted in the work tree, not yet in the index
    layer="$(layer_of "$file")"
    if [[ "$layer" == builtin && "$file" != */*/* ]] || [[ "$layer" == builtin/* && -z "$(allowed "$layer")" ]]; then
        echo "$file: ${file%/*}/ is not a folder of the built-in engine" >&2
        status=1
        continue
    fi
    permitted="$(allowed "$layer")"
    [[ "$permitted" == "*" ]] && continue
    stage=""
    if [[ "$layer" == view ]]; then
        stage="$(view_stage "$file")"
        if [[ "$stage" == 0 ]]; then
            echo "$file: ${file%/*}/ is not a stage of view/" >&2
            status=1
            continue
        fi
    fi
    while IFS=: read -r line target; do
        folder="$(layer_of "$target")"
        [[ "$folder" == "$target" ]] && continue  # a header beside the source, no folder
        allowed_header "$layer" "$target" && continue
        if [[ " $permitted " != *" $folder "* ]]; then
            echo "$file:$line: $layer/ may not include $target" >&2
            status=1
        elif [[ -n "$stage" && "$folder" == view ]]; then
            target_stage="$(view_stage "$target")"
            if [[ "$target_stage" == 0 || "$target_stage" -gt "$stage" ]]; then
                echo "$file:$line: ${file%/*}/ may not include $target" >&2
                status=1
            fi
        fi
    done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
                      text = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", text); sub(/"$/, "", text)
                      print FNR ":" text }' "$file")
done <<<"$files"

# Beyond the includes of the project: the libraries that read the puzzle
# files are seen only by formats/, threads are started only in threads/, and
# no source file holds more than MAX_LINES lines. The tests, the benchmark
# and the fuzz targets may include and start what they need.
MAX_LINES=900
test_code() {
    case "$1" in
        tests/* | bench/* | */tests/* | */fuzz/*) return 0 ;;
        *) return 1 ;;
    esac
}
while IFS= read -r file; do
    [[ -f "$file" ]] || continue
    lines="$(wc -l <"$file")"
    if ((lines > MAX_LINES)); then
        echo "$file: $lines lines, more than $MAX_LINES; split it by job" >&2
        status=1
    fi
    test_code "$file" && continue
    if [[ "$file" != formats/* ]]; then
        while IFS=: read -r line text; do
            echo "$file:$line: only formats/ may include $text" >&2
            status=1
        done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*<(toml\+\+\/[^>]*|pugixml\.hpp|zlib\.h)>/) {
                          text = substr($0, RSTART, RLENGTH); sub(/^[^<]*/, "", text)
                          print FNR ":" text }' "$file")
    fi
    if [[ "$file" != threads/* ]]; then
        while IFS=: read -r line text; do
            echo "$file:$line: only threads/ may start threads ($text)" >&2
            status=1
        done < <(awk 'match($0, /std::j?thread([^_a-zA-Z0-9]|$)|pthread_create/) {
                          text = substr($0, RSTART, RLENGTH); sub(/[^_a-zA-Z0-9:]$/, "", text)
                          print FNR ":" text }' "$file")
    fi
done <<<"$files"

if [[ $status -ne 0 ]]; then
    echo "check_layers.sh: sources against the layers; see the header of tools/check_layers.sh" >&2
fi
exit $status
