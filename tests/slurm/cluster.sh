#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Slurm cluster of three nodes on this one machine for the tests, from Debian's packages
# (slurmctld, slurmd, slurm-client, munge), with its configuration, state and logs in a
# directory of its own and its sockets, key and spool in a short temporary one (a socket's
# path is limited to 107 bytes):
#
#     cluster.sh start DIR    starts munged, slurmctld and a slurmd for each of the nodes n1,
#                             n2 and n3, and waits until all three take jobs; prints the
#                             SLURM_CONF to export
#     cluster.sh stop DIR     stops them and removes the temporary directory (harmless when
#                             nothing runs)
#
# The nodes must look like separate machines to what runs on them, or a job across them would
# test only what works on one host: Open MPI joins the processes of one host by shared memory
# and those of different hosts by the network (TCP here, over the machine's interface). So
# each slurmd runs in mount and UTS namespaces of its own (unshare), with the node's name as
# its host name, and with a directory of its own bound over the one path where every node
# keeps what must not be shared: the jobs' temporary directory (TmpFS), in which Slurm's PMIx
# plugin makes each step's directory, and the PMIx clients' directory (PMIxCliTmpDirBase).
# Slurm 22.05 names those by job and step alone, so three nodes on one host would collide in
# them. Each node listens on a port of its own at 127.0.0.1.
#
# The daemons run as the user who starts them; slurmd must be root to start jobs, and making
# namespaces needs root too. A cluster that cannot be started fails with the daemons' logs on
# standard error.
set -euo pipefail

usage() {
    echo "usage: cluster.sh start|stop DIR" >&2
    exit 2
}
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(realpath "$2")

NODES=(n1 n2 n3)

# COUNT distinct TCP ports that nothing holds now, one a line, taken below the kernel's range of
# ephemeral ports: a port from that range may be given to another program's connection or
# listener (mpirun's, for one) between this choice and the daemon's bind, as happened under load.
# Every socket is held until all are bound, so that no two ports are the same.
free_ports() {  # free_ports COUNT
    python3 -c '
import random, socket, sys
count = int(sys.argv[1])
with open("/proc/sys/net/ipv4/ip_local_port_range") as ports:
    ephemeral = int(ports.read().split()[0])
candidates = list(range(10000, ephemeral))
random.shuffle(candidates)
held = []
for port in candidates:
    if len(held) == count:
        break
    s = socket.socket()
    try:
        s.bind(("", port))
        held.append(s)
    except OSError:
        s.close()
if len(held) < count:
    sys.exit("cluster.sh: no free ports below the ephemeral range")
print("\n".join(str(s.getsockname()[1]) for s in held))
' "$1"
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

# Whether all the nodes take jobs: slurmctld counts them idle.
nodes_idle() {
    [ "$(sinfo -h -N -o '%N %t' 2>/dev/null | grep -c ' idle$')" -eq ${#NODES[@]} ]
}

start() {
    stop  # whatever an earlier start left running
    # Open MPI leaves loopback out between hosts: the nodes need another interface.
    if ! ip -o -4 addr show scope global | grep -q .; then
        echo "cluster.sh: no network interface but loopback, so processes on two nodes" \
            "could not reach each other" >&2
        return 1
    fi
    local run
    run=$(mktemp -d /tmp/glyphrank-slurm.XXXXXX)
    echo "$run" >"$dir/run-directory"
    # A new cluster each time: job ids start again at 1, so nothing of an earlier one may be
    # recovered, and the logs are this cluster's alone.
    rm -rf "$dir/state" "$dir/log"
    mkdir -p "$run/munge" "$run/node" "$dir/state" "$dir/log"
    chmod 700 "$run/munge"
    dd if=/dev/urandom of="$run/munge/munge.key" bs=1024 count=1 status=none
    chmod 400 "$run/munge/munge.key"
    munged --force --key-file="$run/munge/munge.key" --socket="$run/munge/munge.socket" \
        --pid-file="$run/munged.pid" --log-file="$dir/log/munged.log" \
        --seed-file="$run/munge/munged.seed"

    local cpus memory user ports
    cpus=$(nproc)
    memory=$(($(awk '/MemTotal/ { print $2 }' /proc/meminfo) / 1024 / 2 / ${#NODES[@]}))
    user=$(id -un)
    mapfile -t ports < <(free_ports $((2 + ${#NODES[@]})))
    # $run/node is where each node finds its own directory (see the top); spool, PID file and
    # log are told apart by the node's name (%n).
    cat >"$dir/slurm.conf" <<CONF
ClusterName=glyphrank
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$run/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$run/spool-%n
TmpFS=$run/node/tmp
SlurmctldPidFile=$run/slurmctld.pid
SlurmdPidFile=$run/slurmd-%n.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd-%n.log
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
CONF
    local i node
    for i in "${!NODES[@]}"; do
        echo "NodeName=${NODES[$i]} NodeAddr=127.0.0.1 Port=${ports[$((2 + i))]}" \
            "CPUs=$cpus RealMemory=$memory State=UNKNOWN" >>"$dir/slurm.conf"
    done
    echo "PartitionName=tests Nodes=n[1-${#NODES[@]}] Default=YES MaxTime=INFINITE State=UP" \
        "OverSubscribe=FORCE:16" >>"$dir/slurm.conf"
    echo "PMIxCliTmpDirBase=$run/node/pmix" >"$dir/mpi.conf"
    export SLURM_CONF="$dir/slurm.conf"
    slurmctld -i
    for node in "${NODES[@]}"; do
        mkdir -p "$run/nodes/$node/tmp" "$run/nodes/$node/pmix" "$run/spool-$node"
        # shellcheck disable=SC2016  # expanded by the shell inside the namespaces
        unshare --mount --uts --propagation private /bin/sh -c \
            'hostname "$1" && mount --bind "$2" "$3" && exec slurmd -N "$1"' \
            sh "$node" "$run/nodes/$node" "$run/node"
    done
    for _ in $(seq 150); do
        if nodes_idle; then
            echo "SLURM_CONF=$SLURM_CONF"
            return 0
        fi
        sleep 0.2
    done
    echo "cluster.sh: the Slurm nodes did not come up" >&2
    sinfo -N >&2 || true
    show_logs
    stop
    return 1
}

# The PIDs of this cluster's step daemons, which run in slurmd's directory, its logs'.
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
    local run node pid_files=()
    run=$(cat "$dir/run-directory")
    end_jobs "$run"
    for node in "${NODES[@]}"; do pid_files+=("$run/slurmd-$node.pid"); done
    stop_daemons "${pid_files[@]}" "$run/slurmctld.pid" "$run/munged.pid"
    rm -rf "$run" "$dir/run-directory"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    *) usage ;;
esac
