#!/usr/bin/env bash
# The server on several machines, as an operator runs it, on this one machine: network namespaces of this
# script's own stand for the hosts (one for PostgreSQL, one for the account process, two for arena
# processes with furball on one and team furball on the other, one for the load generators), joined by a
# bridge in a namespace of its own. Every address lives inside those namespaces; nothing leaves them.
#
#   sudo tools/multihost-check.sh [BIN_DIR] [--players N] [--seconds S]
#
# Flies N players in each of the two arenas for S seconds. A third of the way in the PostgreSQL server is
# restarted; half way the team furball process is killed and started again. Prints each load generator's
# figures and each process's /metrics players, and exits non-zero when the furball players (whose process
# stays up) lost anything or saw a p99 above 5 ms. Needs root (ip netns).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD

bin=$root/build/release/bin
players=256
seconds=60
while [ $# -gt 0 ]; do
    case "$1" in
    --players) players=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) bin=$1; shift ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "multihost-check: needs root for network namespaces (ip netns); not run" >&2
    exit 77
fi
for b in velkor-server velkor-loadgen; do
    [ -x "$bin/$b" ] || { echo "multihost-check: $bin/$b missing (./velkor build release)" >&2; exit 1; }
done

id=$$
hub=vkhub$id
hosts=(db acc ar1 ar2 lg)
declare -A addr=([db]=10.77.0.1 [acc]=10.77.0.2 [ar1]=10.77.0.3 [ar2]=10.77.0.4 [lg]=10.77.0.5)
work=$(mktemp -d /tmp/velkor-multihost.XXXXXX)
chmod 755 "$work"
pids=()

cleanup() {
    set +e
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    [ -d "$work/pg" ] && ip netns exec "vkdb$id" "$root/tools/test-postgres.sh" stop "$work/pg"
    for h in "${hosts[@]}"; do ip netns del "vk$h$id" 2>/dev/null; done
    ip netns del "$hub" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

on() { local h=$1; shift; ip netns exec "vk$h$id" "$@"; }

ip netns add "$hub"
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 up
for h in "${hosts[@]}"; do
    ip netns add "vk$h$id"
    ip link add "v$h$id" type veth peer name "h$h$id"
    ip link set "v$h$id" netns "vk$h$id"
    ip link set "h$h$id" netns "$hub"
    ip -n "$hub" link set "h$h$id" master br0 up
    ip -n "vk$h$id" link set lo up
    ip -n "vk$h$id" link set "v$h$id" name eth0
    ip -n "vk$h$id" addr add "${addr[$h]}/24" dev eth0
    ip -n "vk$h$id" link set eth0 up
done

echo "multihost-check: PostgreSQL on ${addr[db]}"
admin=$(VELKOR_PG_LISTEN=${addr[db]} on db "$root/tools/test-postgres.sh" start "$work/pg")
on db psql -q "$admin" -c "CREATE DATABASE velkor" >/dev/null
url=${admin%/postgres}/velkor
cat >"$work/config.json" <<'JSON'
{"passwordHash": {"preset": "minimum"}, "messagesPerSecond": 100000, "messageBurst": 100000,
 "loginFailuresPerAddress": 100000, "maxConnections": 4096}
JSON

# Starts velkor-server in a host; waits for its listening line.
start_server() {
    local h=$1 log=$2; shift 2
    # ip netns exec becomes the server itself, so $! is the server's pid.
    ip netns exec "vk$h$id" "$bin/velkor-server" --bind "${addr[$h]}" --base-port 54020 --db "$url" --config "$work/config.json" \
        --log-level warn "$@" >"$work/$log.out" 2>"$work/$log.err" &
    pids+=($!)
    eval "${log}_pid=$!"
    for _ in $(seq 100); do
        grep -q "velkor-server listening" "$work/$log.out" && return 0
        sleep 0.1
    done
    cat "$work/$log.err" >&2
    echo "multihost-check: $log did not start" >&2
    exit 1
}
start_server acc account --role account
start_server ar1 furball --role arena --arena furball
start_server ar2 teamfurball --role arena --arena team_furball

echo "multihost-check: $players players in furball (${addr[ar1]}) and in team furball (${addr[ar2]}), ${seconds}s"
on lg "$bin/velkor-loadgen" --host "${addr[acc]}" --arena-host "${addr[ar1]}" --arena furball \
    --players "$players" --seconds "$seconds" --name-prefix fb >"$work/lg-furball.txt" 2>&1 &
lg1=$!
pids+=($lg1)
on lg "$bin/velkor-loadgen" --host "${addr[acc]}" --arena-host "${addr[ar2]}" --arena teamfurball \
    --players "$players" --seconds "$seconds" --name-prefix tf >"$work/lg-teamfurball.txt" 2>&1 &
lg2=$!
pids+=($lg2)

metrics() { on lg curl -s --max-time 2 "http://$1:54030/metrics" | grep -E '^velkor_(players|database_up)' | tr '\n' ' '; }

# Log-ins take a while; the faults come once both arenas are full.
for _ in $(seq 600); do
    a=$(metrics "${addr[ar1]}" | grep -o 'arena="Furball"} [0-9]*' | awk '{print $2}')
    b=$(metrics "${addr[ar2]}" | grep -o 'arena="TeamFurball"} [0-9]*' | awk '{print $2}')
    [ "${a:-0}" -ge "$players" ] && [ "${b:-0}" -ge "$players" ] && break
    sleep 0.5
done
sleep 2 # a heartbeat and the account process's once-a-second read
echo "multihost-check: flying; account sees: $(metrics "${addr[acc]}")"
sleep $((seconds / 3))
echo "multihost-check: restarting PostgreSQL"
on db "$root/tools/test-postgres.sh" restart "$work/pg"
sleep $((seconds / 6))
echo "multihost-check: killing the team furball process and starting it again"
kill -9 "$teamfurball_pid"
sleep 4 # the heartbeat goes stale after 3 s
echo "multihost-check: account sees after the kill: $(metrics "${addr[acc]}")"
start_server ar2 teamfurball2 --role arena --arena team_furball
echo "multihost-check: furball process: $(metrics "${addr[ar1]}")"
echo "multihost-check: team furball process (new): $(metrics "${addr[ar2]}")"

status=0
wait "$lg1" || status=$?
wait "$lg2" || true
echo "--- furball (its process stayed up; must lose nothing, p99 <= 5 ms)"
cat "$work/lg-furball.txt"
echo "--- team furball (its process was killed half way: its players were cut off)"
cat "$work/lg-teamfurball.txt"
p99=$(awk '$1 == "p99_ms" {print $2}' "$work/lg-furball.txt")
lost=$(awk '$1 == "players" {print $6}' "$work/lg-furball.txt")
cut=$(awk '$1 == "disconnected" {print $2}' "$work/lg-furball.txt")
if [ "$status" -ne 0 ] || [ -z "$p99" ]; then
    echo "multihost-check: FAILED: the furball load generator did not finish" >&2
    exit 1
fi
if [ "$lost" != 0 ] || [ "$cut" != 0 ]; then
    echo "multihost-check: FAILED: furball players lost $lost updates, $cut were disconnected" >&2
    exit 1
fi
if awk -v p="$p99" 'BEGIN { exit !(p > 5.0) }'; then
    echo "multihost-check: FAILED: furball p99 ${p99} ms above 5 ms" >&2
    exit 1
fi
echo "multihost-check: passed"
