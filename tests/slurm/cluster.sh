#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A single-node Slurm cluster for the tests, from Debian's packages (slurmctld, slurmd,
# slurm-client, munge), with its configuration, state and logs in a directory of its own and
# its sockets, key and spool in a short temporary one (a socket's path is limited to 107
# bytes):
#
#     cluster.sh start DIR    starts munged, slurmctld and slurmd and waits until the node
#                             takes jobs; prints the SLURM_CONF to export
#     cluster.sh stop DIR     stops them and removes the temporary directory (harmless when
#                             nothing runs)
#
# The daemons run as the user who starts them; slurmd must be root to start jobs, so this
# needs root. A cluster that cannot be started fails with the daemons' logs on standard error.
set -euo pipefail

usage() {
    echo "usage: cluster.sh start|stop DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(realpath "$2")

# A TCP port that nothing listens on now.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Asks the daemons of the PID files given to stop, all at once (each takes a second or two),
# and kills those that have not stopped after five seconds.
stop_daemons() {  # stop_daemons PIDFILE...
    local pids=() pid
    for file in "$@"; do
        if [ -f "$file" ]; then pids+=("$(cat "$file")"); fi
        rm -f "$file"
    done
    [ ${#pids[@]} -gt 0 ] || return 0
    kill "${pids[@]}" 2>/dev/null || true
    for _ in $(seq 50); do
        local alive=()
        for pid in "${pids[@]}"; do
            if kill -0 "$pid" 2>/dev/null; then alive+=("$pid"); fi
        done
        [ ${#alive[@]} -gt 0 ] || return 0
        pids=("${alive[@]}")
        sleep 0.1
    done
    kill -9 "${pids[@]}" 2>/dev/null || true
}

show_logs() {
    for log in "$dir"/log/*; do
        if [ -f "$log" ]; then { echo "== $log"; tail -n 40 "$log"; } >&2; fi
    done
}

start() {
    stop  # whatever an earlier start left running
    local run
    run=$(mktemp -d /tmp/glyphrank-slurm.XXXXXX)
    echo "$run" >"$dir/run-directory"
    # A new cluster each time: job ids start again at 1, so nothing of an earlier one may be
    # recovered, and the logs are this cluster's alone.
    rm -rf "$dir/state" "$dir/log"
    mkdir -p "$run/munge" "$run/spool" "$run/tmp" "$dir/state" "$dir/log"
    chmod 700 "$run/munge"
    dd if=/dev/urandom of="$run/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$run/munge/munge.key"
    munged --force --key-file="$run/munge/munge.key" --socket="$run/munge/munge.socket" \
        --pid-file="$run/munged.pid" --log-file="$dir/log/munged.log" \
        --seed-file="$run/munge/munged.seed"

    local cpus memory user
    cpus=$(nproc)
    memory=$(($(awk '/MemTotal/ { print $2 }' /proc/meminfo) / 1024 / 2))
    user=$(id -un)
    # TmpFS is where PMIx makes each step's directory, named by job and step id alone: in the
    # shared /tmp, one an earlier cluster left with the same ids fails the step's launch.
    cat >"$dir/slurm.conf" <<CONF
ClusterName=glyphrank
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$run/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$run/spool
TmpFS=$run/tmp
SlurmctldPidFile=$run/slurmctld.pid
SlurmdPidFile=$run/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=pmix
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
KillOnBadExit=1
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=tests Nodes=localhost Default=YES MaxTime=INFINITE State=UP OverSubscribe=FORCE:16
CONF
    export SLURM_CONF="$dir/slurm.conf"
    slurmctld -i
    slurmd -N localhost
    # The node takes jobs once slurmctld counts it idle.
    for _ in $(seq 150); do
        if sinfo -h -n localhost -o %t 2>/dev/null | grep -qx idle; then
            echo "SLURM_CONF=$SLURM_CONF"
            return 0
        fi
        sleep 0.2
    done
    echo "cluster.sh: the Slurm node did not come up" >&2
    show_logs
    stop
    return 1
}

# The PIDs of this cluster's step daemons, which run in slurmd's directory, its log's.
step_daemons() {
    local pid
    for pid in $(pgrep -x slurmstepd); do
        if [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$dir/log" ]; then echo "$pid"; fi
    done
}

# Cancels the jobs a test left behind and waits up to five seconds for their step daemons,
# which would outlive slurmd, to end; kills those that have not.
end_jobs() {  # end_jobs RUN_DIRECTORY
    local pids=()
    if [ -f "$1/slurmctld.pid" ] && kill -0 "$(cat "$1/slurmctld.pid")" 2>/dev/null; then
        SLURM_CONF="$dir/slurm.conf" scancel --quiet --user="$(id -un)" || true
    fi
    for _ in $(seq 50); do
        mapfile -t pids < <(step_daemons)
        [ ${#pids[@]} -gt 0 ] || return 0
        sleep 0.1
    done
    kill -9 "${pids[@]}" 2>/dev/null || true
}

stop() {
    [ -f "$dir/run-directory" ] || return 0
    local run
    run=$(cat "$dir/run-directory")
    end_jobs "$run"
    stop_daemons "$run/slurmd.pid" "$run/slurmctld.pid" "$run/munged.pid"
    rm -rf "$run" "$dir/run-directory"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
