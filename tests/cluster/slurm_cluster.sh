# shellcheck shell=bash
# A one-node Slurm cluster on this machine, for a test script to source:
# start_slurm_cluster DIR writes the configuration from the templates beside
# this file into DIR, creates a munge key, starts munged, slurmctld and slurmd
# in the foreground of background jobs (no systemd needed) and waits until the
# node is idle; stop_slurm_cluster cancels what is left and stops every daemon
# it started, also after a failure. A daemon that does not come up fails the
# test with the daemons' logs.

cluster_templates=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Each daemon runs under timeout(1): killed with the test before its clean-up
# could run (a ctest timeout), no daemon outlives this by much.
cluster_lifetime=${CLUSTER_LIFETIME:-600}
cluster_dir=
cluster_pids=()

cluster_fail() {
    echo "FAIL: $*" >&2
    local log
    for log in "$cluster_dir"/munged.log "$cluster_dir"/slurmctld.log "$cluster_dir"/slurmd.log \
        "$cluster_dir"/*.out; do
        [ -f "$log" ] || continue
        echo "----- $log" >&2
        tail -n 60 "$log" >&2
    done
    exit 1
}

# A TCP port nobody listens on (ports in /proc/net/tcp* are in hex).
free_port() {
    local port
    for port in $(shuf -i 20000-60000 -n 100); do
        if ! grep -qiE "^ *[0-9]+: [0-9A-F]+:$(printf %04X "$port") " /proc/net/tcp /proc/net/tcp6 \
            2>/dev/null; then
            echo "$port"
            return
        fi
    done
    cluster_fail "no free TCP port"
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# Fails the test as soon as a daemon has ended.
node_idle() {
    local pid
    for pid in "${cluster_pids[@]}"; do
        kill -0 "$pid" 2>/dev/null || cluster_fail "a daemon (pid $pid) ended"
    done
    [ "$(sinfo -h -n localhost -o %t 2>/dev/null)" = idle ]
}

start_slurm_cluster() {
    cluster_dir=$1
    mkdir -p "$cluster_dir/state" "$cluster_dir/spool"
    local user
    user=$(id -un)
    sed -e "s|@DIR@|$cluster_dir|g" -e "s|@USER@|$user|g" \
        -e "s|@CONTROLLER_PORT@|$(free_port)|g" -e "s|@NODE_PORT@|$(free_port)|g" \
        "$cluster_templates/slurm.conf.in" >"$cluster_dir/slurm.conf"
    export SLURM_CONF=$cluster_dir/slurm.conf

    head -c 1024 /dev/urandom >"$cluster_dir/munge.key"
    chmod 400 "$cluster_dir/munge.key"
    timeout "$cluster_lifetime" munged --foreground --force --socket="$cluster_dir/munge.socket" \
        --key-file="$cluster_dir/munge.key" --pid-file="$cluster_dir/munged.pid" \
        --log-file="$cluster_dir/munged.log" --seed-file="$cluster_dir/munged.seed" \
        >>"$cluster_dir/munged.log" 2>&1 &
    cluster_pids+=($!)
    wait_for 20 test -S "$cluster_dir/munge.socket" || cluster_fail "munged did not start"

    timeout "$cluster_lifetime" slurmctld -D -f "$SLURM_CONF" >>"$cluster_dir/slurmctld.out" 2>&1 &
    cluster_pids+=($!)
    timeout "$cluster_lifetime" slurmd -D -N localhost -f "$SLURM_CONF" >>"$cluster_dir/slurmd.out" 2>&1 &
    cluster_pids+=($!)
    wait_for 60 node_idle || cluster_fail "the node is not idle: $(sinfo 2>&1)"
}

# What slurmd started and may have left: its step daemons and the jobs'
# processes, found by this cluster's configuration in their environment.
job_pids() {
    local environ variables
    for environ in /proc/[0-9]*/environ; do
        variables=$(tr '\0' '\n' 2>/dev/null <"$environ") || continue
        grep -qxF "SLURM_CONF=$SLURM_CONF" <<<"$variables" || continue
        grep -q '^SLURM_JOB_ID=' <<<"$variables" \
            || [ "$(cat "${environ%environ}comm" 2>/dev/null)" = slurmstepd ] || continue
        environ=${environ#/proc/}
        echo "${environ%/environ}"
    done
}

# Whether no job is pending or running (to wait_for: a command substitution
# in its arguments would be read once, before the first try).
queue_empty() {
    [ -z "$(squeue -h 2>/dev/null)" ]
}

stop_slurm_cluster() {
    [ -n "$cluster_dir" ] || return 0
    scancel --user="$(id -un)" >/dev/null 2>&1 || true
    wait_for 20 queue_empty || true
    local pid
    for ((k = ${#cluster_pids[@]} - 1; k >= 0; --k)); do
        pid=${cluster_pids[k]}
        kill "$pid" 2>/dev/null || continue
        wait_for 15 eval "! kill -0 $pid" || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    for pid in $(job_pids); do
        kill -KILL "$pid" 2>/dev/null || true
    done
    cluster_pids=()
}
