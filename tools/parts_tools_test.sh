#!/usr/bin/env bash
# Tests the two ways tools/ ships to run a split search, each against one
# run of the whole puzzle (console and record byte for byte, run times
# masked):
# - tools/parts-parallel.sh, and the README's line that it runs, with GNU
#   parallel on local job slots ("2/:");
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

# --- GNU parallel, two local job slots.
whole soma-cube.toml
run="$scratch/parallel" && mkdir -p "$run" && cp "$puzzles/soma-cube.toml" "$run/"
if (cd "$run" && bash "$here/parts-parallel.sh" soma-cube.toml 7 2/: >console 2>log); then
    same_as_whole "parts-parallel.sh" "$run/console" "$run/PellatroSolutions.txt"
    [[ $(ls "$run"/pellatro-part-*-of-7.txt | wc -l) -eq 7 ]] || fail "parts-parallel.sh: not 7 part files"
else
    fail "parts-parallel.sh failed: $(tail -3 "$run/log")"
fi
# The README's line word for word, but for its hosts: two local job slots.
rm -rf "$scratch/whole"
whole conway.toml
line="$(grep -m1 '^ *seq 16 | parallel --sshlogin 8/node1,8/node2 ' "$here/../README.md")"
line="${line//8\/node1,8\/node2/2/:}"
run="$scratch/readme" && mkdir -p "$run" && cp "$puzzles/conway.toml" "$run/"
mkdir -p "$scratch/path" && ln -sf "$PELLATRO" "$scratch/path/pellatro"
if [[ -z "$line" ]]; then
    fail "the README has no GNU parallel line"
elif (cd "$run" && PATH="$scratch/path:$PATH" bash -c "$line" >console 2>log); then
    same_as_whole "the README's GNU parallel line" "$run/console" "$run/PellatroSolutions.txt"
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
