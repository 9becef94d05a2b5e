#!/usr/bin/env bash
# Checks that every project include points down the layers:
#   process <- geometry <- run_state <- pieces <- search, packing, dedupe, report,
#   disassembly <- app
#   process <- threads (units on several threads) <- search, packing, app
#   packing <- parts (a search split into parts, and the part files) <- app
#   pieces <- formats (the puzzle files: readers, writers, conversion) <- app
#   view on process, geometry and pieces only; tests and bench may include any layer.
# Inside view/ the stages go the same way: record <- steps <- drawing <- output
# <- the command line (the files at the top of view/); view/tests and view/fuzz
# may include any stage, and a file in any other folder of view/ is an error.
# process includes no other folder; the built-in run's state (run_state) is seen only
# by pieces, search, dedupe, report and app, never by packing, disassembly or view;
# search, packing, dedupe, report and disassembly never include one another; parts
# includes only process, geometry, pieces and packing; nothing outside app, tests and
# bench includes app.
# Prints one line per include against the arrows and fails if there is any.
# The files are those git tracks, so the check needs a git work tree; it fails,
# rather than passing on nothing, when git cannot list them or lists none.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
    case "$1" in
        process) echo "process" ;;
        geometry) echo "process geometry" ;;
        run_state) echo "process geometry run_state" ;;
        pieces) echo "process geometry run_state pieces" ;;
        threads) echo "process threads" ;;
        search) echo "process geometry run_state pieces threads search" ;;
        dedupe) echo "process geometry run_state pieces dedupe" ;;
        report) echo "process geometry run_state pieces report" ;;
        packing) echo "process geometry pieces threads packing" ;;
        parts) echo "process geometry pieces threads packing parts" ;;
        disassembly) echo "process geometry pieces disassembly" ;;
        formats) echo "process geometry pieces formats" ;;
        app) echo "process geometry run_state pieces threads search packing parts dedupe report disassembly formats app" ;;
        view) echo "process geometry pieces view" ;;
        tests | bench) echo "*" ;;
        *) echo "" ;;
    esac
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
    layer="${file%%/*}"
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
        folder="${target%%/*}"
        [[ "$folder" == "$target" ]] && continue  # a header beside the source, no folder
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
if [[ $status -ne 0 ]]; then
    echo "check_layers.sh: includes against the layers; see the header of tools/check_layers.sh" >&2
fi
exit $status
