#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a temporary folder, for the catalogs kept on a server.
#   pgserver.sh start STATE   initdb, pg_ctl start on a free port of 127.0.0.1 and a socket in the
#                             folder; writes the server's URL to STATE/url
#   pgserver.sh stop STATE    pg_ctl stop, and the folder removed
# Without the server's programs, start writes STATE/absent and succeeds, so that the tests that
# need a server say they were skipped. The server refuses to run as root, so root runs it as the
# user nobody, in a folder of nobody's own.
set -euo pipefail
action="$1"
state="$2"
mkdir -p "$state"

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
    if [[ -x "$candidate/initdb" && -x "$candidate/pg_ctl" ]]; then
        bindir="$candidate"
    fi
done
if [[ -z "$bindir" ]] && command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
    bindir="$(dirname "$(command -v initdb)")"
fi

as_server_user() {
    if ((EUID == 0)); then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    rm -f "$state/url" "$state/absent"
    if [[ -z "$bindir" ]]; then
        echo "The PostgreSQL server programs (initdb, pg_ctl) are not installed." >"$state/absent"
        exit 0
    fi
    if [[ -f "$state/folder" ]]; then
        "$0" stop "$state" || true
    fi
    folder="$(mktemp -d /tmp/voldex-pgserver.XXXXXX)"
    echo "$folder" >"$state/folder"
    if ((EUID == 0)); then
        chown nobody "$folder"
    fi
    as_server_user "$bindir/initdb" -D "$folder/data" -U voldex --auth=trust --encoding=UTF8 --locale=C \
        >"$folder/initdb.log" 2>&1 || {
        cat "$folder/initdb.log" >&2
        exit 1
    }
    # The role voldex_password signs in with its password, as people do on a shared server; the
    # tests' own role is trusted. The file is rewritten in place, so that it stays the server's.
    hba="$folder/data/pg_hba.conf"
    { echo "host all voldex_password 127.0.0.1/32 scram-sha-256"; cat "$hba"; } >"$folder/pg_hba.conf"
    cat "$folder/pg_hba.conf" >"$hba"
    # A port nothing answers on now; should another program take it before the server does, the
    # start is tried again on another.
    started=""
    for _ in 1 2 3 4 5; do
        port=$((20000 + RANDOM % 40000))
        if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            continue
        fi
        if as_server_user "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
            -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$folder -c fsync=off" \
            start >/dev/null; then
            started=yes
            break
        fi
    done
    if [[ -z "$started" ]]; then
        cat "$folder/server.log" >&2
        exit 1
    fi
    echo "postgresql://voldex@127.0.0.1:$port/postgres" >"$state/url"
    ;;
stop)
    if [[ -f "$state/folder" ]]; then
        folder="$(cat "$state/folder")"
        if [[ -n "$bindir" && -d "$folder/data" ]]; then
            as_server_user "$bindir/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null || true
        fi
        rm -rf "$folder"
    fi
    rm -f "$state/folder" "$state/url"
    ;;
*)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
