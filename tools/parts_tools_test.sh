#!/usr/bin/env bash
# Tests the two ways tools/ ships to run a split search, each against one
# run of the whole puzzle (console and record byte for byte, run times
# masked):
# - tools/parts-parallel.sh, and the README's line, with GNU parallel on
#   local job slots ("2/:") and on a stand-in host over a stand-in ssh that
#   shares the working folder (the user's files must survive), with names
#   that a shell would take for commands or for two words;
# - tools/parts-slurm.sh on a single-node Slurm (slurmctld, slurmd and munged
#   started here as root, on 127.0.0.1, and stopped at the end) when one
#   starts within a minute; otherwise it says why and runs the same command
#   lines with a stand-in sbatch that runs each job in turn.
#   tools/parts_tools_test.sh PELLATRO
# PARTS_TOOLS_SLURM=stand-in skips the real Slurm.
set -uo pipefail
if [[ $# -ne 1 ]]; then
    echo "usage: tools/parts_tools_test.sh PELLATRO" >&2
    exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
export PELLATRO
PELLATRO="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
puzzles="$here/../puzzles"
scratch="$(mktemp -d)"
daemons=()
stop_daemons() {
    local pid
    for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${daemons[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
}
trap 'stop_daemons; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "parts_tools_test: $*" >&2; failures=$((failures + 1)); }
mask() { sed 's/run time = .*/run time = HH:MM:SS/' "$1"; }

# The whole run to compare with, in a folder of its own.
whole() { # PUZZLE-FILE -> whole/console, whole/record
    mkdir -p "$scratch/whole" && cp "$puzzles/$1" "$scratch/whole/"
    (cd "$scratch/whole" && "$PELLATRO" --puzzle "$1" --solutions record >console) || fail "the whole run of $1 failed"
}
same_as_whole() { # WHAT CONSOLE RECORD
    cmp -s <(mask "$2") <(mask "$scratch/whole/console") || fail "$1: the console differs from one run's"
    cmp -s <(mask "$3") <(mask "$scratch/whole/record") || fail "$1: the record differs from one run's"
}

# A stand-in for ssh: a host that shares this machine's folders, which logs
# in to $HOME, as a cluster with NFS homes does. Run with HOME the working
# folder, whatever a job leaves or removes in its login folder is the user's.
# As a real login does, it sets SHELL to the user's login shell: parallel's
# remote wrapper runs each job with $SHELL, and a test run from a bare
# environment (a CI runner's, say) may have none.
mkdir -p "$scratch/ssh"
cat >"$scratch/ssh/ssh-here" <<'SSH'
#!/usr/bin/env bash
while [[ $# -gt 0 && "$1" == -* ]]; do
    case "$1" in -l | -p | -o | -i | -S) shift 2 ;; *) shift ;; esac
done
shift # the host
[[ "${1:-}" == -- ]] && shift
SHELL="$(getent passwd "$(id -u)" | cut -d: -f7)"
export SHELL="${SHELL:-/bin/sh}"
cd "$HOME" && exec bash -c "$*"
SSH
chmod +x "$scratch/ssh/ssh-here"
shared_host="$scratch/ssh/ssh-here node1"
# The working folder's files but the parts, the record and parallel's own
# folder: the user's, which must come out of a run as they went in.
users_files() { (cd "$1" && find . -path ./.parallel -prune -o -type f ! -name 'pellatro-part-*' \
    ! -name PellatroSolutions.txt ! -name console ! -name log -print0 | sort -z | xargs -0 -r sha1sum); }
# Nothing is left of the jobs' own folders in parallel's ~/.parallel/tmp.
no_job_folders() { # WHAT FOLDER
    local left
    left="$(find "$2/.parallel/tmp" -mindepth 1 -maxdepth 1 ! -name sshlogin 2>/dev/null)"
    [[ -z "$left" ]] || fail "$1: job folders left: $left"
}
# Runs parts-parallel.sh in a fresh folder with the puzzle (under NAME) and
# a file of the user's beside it, HOME the folder itself.
parts_parallel() { # WHAT PUZZLE-FILE NAME PARTS LOGINS
    local what="$1"
    run="$scratch/parallel-$((++parallel_runs))" && mkdir -p "$run"
    cp "$puzzles/$2" "$run/$3" && echo "the user's notes" >"$run/notes.txt"
    local before
    before="$(users_files "$run")"
    if (cd "$run" && HOME="$run" bash "$here/parts-parallel.sh" "$3" "$4" "$5" >console 2>log); then
        same_as_whole "$what" "$run/console" "$run/PellatroSolutions.txt"
        [[ $(ls "$run"/pellatro-part-*-of-"$4".txt | wc -l) -eq $4 ]] || fail "$what: not $4 part files"
    else
        fail "$what failed: $(tail -3 "$run/log")"
    fi
    [[ "$(users_files "$run")" == "$before" ]] || fail "$what: the user's files did not survive: $(ls -A "$run")"
    no_job_folders "$what" "$run"
}
parallel_runs=0

# --- GNU parallel: two local job slots; two slots of a host that shares the
# working folder, also mixed with one local slot; names a shell would read
# as commands or as two words.
whole soma-cube.toml
parts_parallel "parts-parallel.sh" soma-cube.toml soma-cube.toml 7 2/:
parts_parallel "parts-parallel.sh on a host sharing the folder" soma-cube.toml soma-cube.toml 7 "2/$shared_host"
mkdir -p "$scratch/a b" && ln -sf "$PELLATRO" "$scratch/a b/pellatro"
program="$PELLATRO" PELLATRO="$scratch/a b/pellatro"
for logins in 2/: "1/:,2/$shared_host"; do
    parts_parallel "parts-parallel.sh with a hostile name on $logins" soma-cube.toml \
        'soma $(touch PWNED) `touch PWNED2`.toml' 5 "$logins"
    [[ -z "$(find "$run" -name 'PWNED*')" ]] || fail "parts-parallel.sh ran a command of the puzzle's name"
done
PELLATRO="$program"
# The README's line word for word, but for its hosts: two slots of a host
# that shares the working folder.
rm -rf "$scratch/whole"
whole conway.toml
line="$(grep -m1 '^ *seq 16 | parallel --sshlogin 8/node1,8/node2 ' "$here/../README.md")"
line="${line//8\/node1,8\/node2/\"2/$shared_host\"}"
run="$scratch/readme" && mkdir -p "$run" && cp "$puzzles/conway.toml" "$run/"
mkdir -p "$scratch/path" && ln -sf "$PELLATRO" "$scratch/path/pellatro"
if [[ -z "$line" ]]; then
    fail "the README has no GNU parallel line"
elif (cd "$run" && HOME="$run" PATH="$scratch/path:$PATH" bash -c "$line" >console 2>log); then
    same_as_whole "the README's GNU parallel line" "$run/console" "$run/PellatroSolutions.txt"
    cmp -s "$run/conway.toml" "$puzzles/conway.toml" || fail "the README's GNU parallel line: conway.toml lost"
    no_job_folders "the README's GNU parallel line" "$run"
else
    fail "the README's GNU parallel line failed: $(tail -3 "$run/log")"
fi
status=0
(cd "$run" && bash "$here/parts-parallel.sh" soma-cube.toml x 2/: >/dev/null 2>&1) || status=$?
[[ $status -eq 2 ]] || fail "parts-parallel.sh with N = x: status $status, not 2"

# --- Slurm: a job array of the parts, the merge after them.
rm -rf "$scratch/whole"
whole slothouber-graatsma.toml
# Starts a single-node Slurm in $scratch/slurm; false, with the reason on
# standard output, when it is not up within a minute. Run in this shell, not
# a subshell, so that the daemons it starts are known to stop_daemons.
start_slurm() {
    local d="$scratch/slurm"
    [[ "${PARTS_TOOLS_SLURM:-}" != stand-in ]] || { echo "PARTS_TOOLS_SLURM=stand-in"; return 1; }
    [[ $(id -u) -eq 0 ]] || { echo "not root"; return 1; }
    local tool
    for tool in munged slurmctld slurmd sbatch squeue sinfo; do
        command -v "$tool" >/dev/null || { echo "no $tool (Debian slurm-wlm and munge)"; return 1; }
    done
    mkdir -p "$d/state" "$d/spool" "$d/munge" && chmod 700 "$d/munge"
    local key=/etc/munge/munge.key
    [[ -r $key ]] || { echo "no $key"; return 1; }
    cp "$key" "$d/munge/key" && chmod 600 "$d/munge/key"
    munged --force --socket="$d/munge/sock" --key-file="$d/munge/key" --pid-file="$d/munge/pid" \
        --log-file="$d/munge/log" --seed-file="$d/munge/seed" || { echo "munged did not start"; return 1; }
    daemons+=("$(cat "$d/munge/pid")")
    local node
    node="$(hostname -s)"
    cat >"$d/slurm.conf" <<CONF
ClusterName=pellatrotest
SlurmctldHost=$node(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$d/munge/sock
CredType=cred/munge
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool
SlurmctldPidFile=$d/slurmctld.pid
SlurmdPidFile=$d/slurmd.pid
SlurmctldPort=16817
SlurmdPort=16818
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerParameters=sched_interval=1
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SlurmctldLogFile=$d/slurmctld.log
SlurmdLogFile=$d/slurmd.log
NodeName=$node NodeAddr=127.0.0.1 CPUs=2 RealMemory=1000 State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF="$d/slurm.conf"
    slurmctld -c >/dev/null 2>&1 || { echo "slurmctld did not start: $(tail -1 "$d/slurmctld.log")"; return 1; }
    for _ in $(seq 50); do [[ -s $d/slurmctld.pid ]] && break; sleep 0.1; done
    daemons+=("$(cat "$d/slurmctld.pid")")
    slurmd >/dev/null 2>&1 || { echo "slurmd did not start: $(tail -1 "$d/slurmd.log")"; return 1; }
    for _ in $(seq 50); do [[ -s $d/slurmd.pid ]] && break; sleep 0.1; done
    daemons+=("$(cat "$d/slurmd.pid")")
    for _ in $(seq 60); do
        if sinfo -h -o %t 2>/dev/null | grep -q idle; then return 0; fi
        sleep 1
    done
    echo "the node was not idle within a minute: $(sinfo -h 2>&1 | head -1)"
    return 1
}

run="$scratch/slurm-run" && mkdir -p "$run" && cp "$puzzles/slothouber-graatsma.toml" "$run/"
if start_slurm >"$scratch/why"; then
    export SLURM_CONF="$scratch/slurm/slurm.conf"
    echo "parts_tools_test: a single-node Slurm is up"
    if out="$(cd "$run" && bash "$here/parts-slurm.sh" slothouber-graatsma.toml 5 2>&1)"; then
        merge="${out##*merge: job }"
        for _ in $(seq 120); do
            [[ -z "$(squeue -h 2>/dev/null)" ]] && break
            sleep 1
        done
        [[ -z "$(squeue -h 2>/dev/null)" ]] || fail "parts-slurm.sh: jobs still queued after two minutes: $(squeue -h)"
        same_as_whole "parts-slurm.sh" "$run/pellatro-merge-$merge.out" "$run/PellatroSolutions.txt"
    else
        fail "parts-slurm.sh failed: $out"
    fi
else
    echo "parts_tools_test: no Slurm for the test ($(cat "$scratch/why")); the command lines with a stand-in sbatch"
    # The stand-in runs an array's tasks one after another, then a job that
    # depends on it, and checks the options it is given.
    mkdir -p "$scratch/bin"
    cat >"$scratch/bin/sbatch" <<'STANDIN'
#!/usr/bin/env bash
set -euo pipefail
echo "sbatch $*" >>sbatch.log
array="" dependency="" parsable=0
while [[ $# -gt 0 && "$1" == --* ]]; do
    case "$1" in
        --parsable) parsable=1 ;;
        --array=*) array="${1#--array=}" ;;
        --dependency=afterok:*) dependency="${1#--dependency=afterok:}" ;;
        *) echo "stand-in sbatch: unexpected option $1" >&2; exit 1 ;;
    esac
    shift
done
[[ $parsable -eq 1 ]] || { echo "stand-in sbatch: no --parsable" >&2; exit 1; }
script="$1"; shift
job=$(( $(wc -l <sbatch.log) ))
if [[ -n $array ]]; then
    for ((task = ${array%-*}; task <= ${array#*-}; ++task)); do
        SLURM_ARRAY_TASK_ID=$task bash "$script" "$@" >"pellatro-part-$task-of-$job.out"
    done
else
    [[ -n $dependency && -f "done-$dependency" ]] || { echo "stand-in sbatch: no finished job to follow" >&2; exit 1; }
    bash "$script" "$@" >"pellatro-merge-$job.out"
fi
touch "done-$job"
echo "$job"
STANDIN
    chmod +x "$scratch/bin/sbatch"
    if out="$(cd "$run" && PATH="$scratch/bin:$PATH" bash "$here/parts-slurm.sh" slothouber-graatsma.toml 5 2>&1)"; then
        [[ "$out" == "parts: job 1, merge: job 2" ]] || fail "parts-slurm.sh printed: $out"
        same_as_whole "parts-slurm.sh" "$run/pellatro-merge-2.out" "$run/PellatroSolutions.txt"
    else
        fail "parts-slurm.sh failed: $out"
    fi
fi

if [[ $failures -ne 0 ]]; then
    echo "parts_tools_test: $failures failed" >&2
    exit 1
fi
echo "parts_tools_test: GNU parallel and Slurm runs merge to one run's output"
