#!/usr/bin/env bash
# Checks that every project include points down the layers:
#   model <- pieces <- search, packing, dedupe, report <- app (driver, solutions file, main)
#   view on model and pieces only; tests and bench may include any layer.
# model includes no other folder; search, packing, dedupe and report never include one
# another; nothing outside app, tests and bench includes app.
# Prints one line per include against the arrows and fails if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {
    case "$1" in
        model) echo "model" ;;
        pieces) echo "model pieces" ;;
        search) echo "model pieces search" ;;
        dedupe) echo "model pieces dedupe" ;;
        report) echo "model pieces report" ;;
        packing) echo "model pieces packing" ;;
        app) echo "model pieces search packing dedupe report app" ;;
        view) echo "model pieces view" ;;
        tests | bench) echo "*" ;;
        *) echo "" ;;
    esac
}

status=0
while IFS= read -r file; do
    layer="${file%%/*}"
    permitted="$(allowed "$layer")"
    [[ "$permitted" == "*" ]] && continue
    while IFS=: read -r line target; do
        folder="${target%%/*}"
        [[ "$folder" == "$target" ]] && continue  # a header beside the source, no folder
        if [[ " $permitted " != *" $folder "* ]]; then
            echo "$file:$line: $layer/ may not include $target" >&2
            status=1
        fi
    done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]*"/) {
                      text = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", text); sub(/"$/, "", text)
                      print FNR ":" text }' "$file")
done < <(git ls-files '*.cpp' '*.h')
if [[ $status -ne 0 ]]; then
    echo "check_layers.sh: includes against the layers; see the header of tools/check_layers.sh" >&2
fi
exit $status
