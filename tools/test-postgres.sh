#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: its own cluster in DIR, on a free loopback port, with a
# password made up for this run. Never touches a cluster of the machine.
#   tools/test-postgres.sh start DIR     prints the superuser's URL (postgresql://…@127.0.0.1:PORT/postgres)
#   tools/test-postgres.sh restart DIR   restarts it on the same port (fault tests)
#   tools/test-postgres.sh stop DIR      stops it and removes DIR
# PostgreSQL refuses to run as root; as root the cluster runs as the `postgres` user of Debian's package.
# VELKOR_PG_LISTEN=ADDRESS listens there instead of 127.0.0.1 (a test host in a network namespace of the
# test's own), and lets password log-ins in from its /16. VELKOR_PG_OWNER=PID stops the server and removes
# DIR once that process is gone, so a test killed by a timeout leaves no server behind.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    echo "usage: $0 start|restart|stop DIR" >&2
    exit 2
fi

bindir=$(pg_config --bindir 2>/dev/null || true)
if [ ! -x "$bindir/initdb" ]; then
    bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
fi
if [ ! -x "$bindir/initdb" ]; then
    echo "test-postgres: no PostgreSQL server binaries (Debian package 'postgresql')" >&2
    exit 1
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
        echo "test-postgres: running as root needs the 'postgres' user of Debian's package" >&2
        exit 1
    fi
    as_owner=(runuser -u postgres --)
fi
run() { "${as_owner[@]}" "$@"; }

data=$dir/data
log=$dir/server.log

case "$cmd" in
start)
    mkdir -p "$dir"
    [ ${#as_owner[@]} -gt 0 ] && chown postgres "$dir"
    password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
    printf '%s\n' "$password" >"$dir/pwfile"
    [ ${#as_owner[@]} -gt 0 ] && chown postgres "$dir/pwfile"
    chmod 600 "$dir/pwfile"
    if ! run "$bindir/initdb" -D "$data" -U velkor_admin --pwfile="$dir/pwfile" --auth-local=trust \
        --auth-host=scram-sha-256 -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        echo "test-postgres: initdb failed" >&2
        exit 1
    fi
    rm -f "$dir/pwfile"
    listen=${VELKOR_PG_LISTEN:-127.0.0.1}
    if [ "$listen" != 127.0.0.1 ]; then
        net=$(echo "$listen" | cut -d. -f1-2).0.0/16
        echo "host all all $net scram-sha-256" | run tee -a "$data/pg_hba.conf" >/dev/null
    fi
    mkdir -p "$dir/sock"
    [ ${#as_owner[@]} -gt 0 ] && chown postgres "$dir/sock"
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        # Fast and forgetful: the tests' data need not survive a power cut.
        opts="-c listen_addresses=$listen -c port=$port -c unix_socket_directories=$dir/sock"
        opts+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300"
        if run "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 30 -o "$opts" start >/dev/null 2>&1; then
            echo "$port" >"$dir/port"
            if [ -n "${VELKOR_PG_OWNER:-}" ]; then
                (
                    while kill -0 "$VELKOR_PG_OWNER" 2>/dev/null; do sleep 2; done
                    [ -d "$data" ] && run "$bindir/pg_ctl" -D "$data" -w -t 30 -m immediate stop
                    rm -rf "$dir"
                ) </dev/null >/dev/null 2>&1 &
            fi
            echo "postgresql://velkor_admin:$password@$listen:$port/postgres"
            exit 0
        fi
        # A port taken meanwhile: try another one.
        grep -q "could not bind\|already in use" "$log" 2>/dev/null || break
    done
    cat "$log" >&2 2>/dev/null || true
    echo "test-postgres: the server did not start" >&2
    exit 1
    ;;
restart)
    run "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 30 -m fast restart >/dev/null
    ;;
stop)
    if [ -d "$data" ]; then
        run "$bindir/pg_ctl" -D "$data" -w -t 30 -m immediate stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|restart|stop DIR" >&2
    exit 2
    ;;
esac
