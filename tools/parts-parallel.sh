#!/usr/bin/env bash
# Runs the N parts of a puzzle's search with GNU parallel, over the hosts of
# an --sshlogin list, brings their part files back into the working folder
# and merges them: the console and record are those of one run of the whole
# puzzle (the record appended to PellatroSolutions.txt, or to FILE).
#
#   tools/parts-parallel.sh PUZZLE N SSHLOGINS [--solutions FILE]
#
# SSHLOGINS is GNU parallel's --sshlogin list: "8/node1,8/node2" runs 8 parts
# at a time on each of two hosts over ssh, ":" (or "4/:") on this machine.
# Each host needs pellatro on its PATH (PELLATRO names another program) and
# rsync; PUZZLE, a file in the working folder, is sent to each host once, and
# each part file comes back when its part is done. A part that fails or is
# killed is run again (--retries). The parts' own summaries go to standard
# error. The line it runs, for a puzzle conway.toml in 16 parts:
#
#   seq 16 | parallel --sshlogin 8/node1,8/node2 --basefile conway.toml \
#       --return pellatro-part-{}-of-16.txt --cleanup --retries 3 \
#       pellatro --puzzle conway.toml --part {}/16 -q >parts.log \
#     && pellatro --merge pellatro-part-{1..16}-of-16.txt
set -euo pipefail
if [[ $# -ne 3 && $# -ne 5 ]] || [[ $# -eq 5 && "$4" != --solutions ]]; then
    echo "usage: tools/parts-parallel.sh PUZZLE N SSHLOGINS [--solutions FILE]" >&2
    exit 2
fi
puzzle="$1" parts="$2" logins="$3"
if ! [[ "$parts" =~ ^[1-9][0-9]*$ ]]; then
    echo "parts-parallel.sh: N must be a number of parts from 1, not '$parts'" >&2
    exit 2
fi
pellatro="${PELLATRO:-pellatro}"
files=()
for ((k = 1; k <= parts; ++k)); do files+=("pellatro-part-$k-of-$parts.txt"); done

# {} is the part's number; parallel quotes the puzzle's name for the remote shell.
seq "$parts" | parallel --will-cite --sshlogin "$logins" --basefile "$puzzle" \
    --return "pellatro-part-{}-of-$parts.txt" --cleanup --retries 3 --halt now,fail=1 \
    "$pellatro" --puzzle "$puzzle" --part "{}/$parts" -q >&2
exec "$pellatro" --merge "${files[@]}" "${@:4}"
