#!/usr/bin/env bash
# Runs the N parts of a puzzle's search with GNU parallel, over the hosts of
# an --sshlogin list, brings their part files back into the working folder
# and merges them: the console and record are those of one run of the whole
# puzzle (the record appended to PellatroSolutions.txt, or to FILE).
#
#   tools/parts-parallel.sh PUZZLE N SSHLOGINS [--solutions FILE]
#
# SSHLOGINS is GNU parallel's --sshlogin list: "8/node1,8/node2" runs 8 parts
# at a time on each of two hosts over ssh, ":" (or "4/:") on this machine;
# both may be mixed. Each host needs pellatro on its PATH (PELLATRO names
# another program) and rsync. On another host each part runs in a folder of
# its own that parallel makes (under ~/.parallel/tmp there): PUZZLE is sent
# into it, the part file comes back from it when the part is done, and the
# folder is removed. So where the hosts share the working folder (NFS homes)
# nothing of the user's is sent over or removed. On this machine a part runs
# in the working folder itself. A part that fails or is killed is run again
# (--retries). The parts' own summaries go to standard error. The line it
# runs for other hosts, for a puzzle conway.toml in 16 parts:
#
#   seq 16 | parallel --sshlogin 8/node1,8/node2 --workdir ... \
#       --transferfile conway.toml --return pellatro-part-{}-of-16.txt \
#       --cleanup --retries 3 pellatro --puzzle conway.toml --part {}/16 -q \
#       >parts.log && pellatro --merge pellatro-part-{1..16}-of-16.txt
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
if [[ ! -f "$puzzle" ]]; then
    echo "parts-parallel.sh: no puzzle file '$puzzle'" >&2
    exit 2
fi
pellatro="${PELLATRO:-pellatro}"
files=()
for ((k = 1; k <= parts; ++k)); do files+=("pellatro-part-$k-of-$parts.txt"); done
# The puzzle as sent: "/./" puts it at the top of the job's folder, under its
# own name, whatever folder it is in here.
folder="$(cd "$(dirname -- "$puzzle")" && pwd)"
name="$(basename -- "$puzzle")"
here="$(pwd)"

# Each job: in the working folder on this machine (parallel names its host
# ":"), where nothing is sent; elsewhere in its own folder, with the puzzle
# sent there. -q passes every word as it is, quoted for the shells on the
# way; {} is the part's number.
job='if [ "$PARALLEL_SSHHOST" = : ]; then cd "$1" && puzzle="$2"; else puzzle="$3"; fi
exec "$4" --puzzle "$puzzle" --part "$5/$6" -q'
seq "$parts" | parallel --will-cite -q --sshlogin "$logins" --workdir ... \
    --transferfile "$folder/./$name" --return "pellatro-part-{}-of-$parts.txt" --cleanup \
    --retries 3 --halt now,fail=1 \
    sh -c "$job" pellatro-part "$here" "$puzzle" "$name" "$pellatro" "{}" "$parts" >&2
exec "$pellatro" --merge "${files[@]}" "${@:4}"
