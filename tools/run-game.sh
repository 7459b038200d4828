#!/usr/bin/env bash
# Starts the game from a build's bin folder, with the local reference server beside it.
#
# The server keeps its database in the game's data directory (--data-dir when given, else
# $XDG_DATA_HOME/velkor or ~/.local/share/velkor) and is stopped when the game exits. When it cannot
# start (its ports are taken, or it was not built) the game still runs: fly offline from the log-in scene.
# Without arguments the game opens its window at the splash, then the log-in scene, where a new
# player registers with this server at once; without a display it runs 30 simulated seconds headless
# and exits.
set -uo pipefail
bin=$1; shift

data_dir=${XDG_DATA_HOME:-$HOME/.local/share}/velkor
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[$i]}" in
        --data-dir) [ $((i + 1)) -lt ${#args[@]} ] && data_dir=${args[$((i + 1))]} ;;
        --data-dir=*) data_dir=${args[$i]#--data-dir=} ;;
    esac
done
mkdir -p "$data_dir"

server_pid=
stop_server() {
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill "$server_pid" 2>/dev/null
        wait "$server_pid" 2>/dev/null
    fi
    server_pid=
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT TERM

if [ -x "$bin/velkor-server" ]; then
    "$bin/velkor-server" --db "$data_dir/velkor-server.db" >"$data_dir/velkor-server.log" 2>&1 &
    server_pid=$!
    sleep 0.3
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "velkor: the local server did not start (see $data_dir/velkor-server.log); playing offline"
        server_pid=
    fi
else
    echo "velkor: no local server in $bin; playing offline"
fi

if [ ${#args[@]} -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    args=(--headless --seconds 30 --speed max)
fi
"$bin/velkor" "${args[@]}"
rc=$?
stop_server
exit $rc
