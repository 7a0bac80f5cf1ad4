#!/usr/bin/env bash
# Starts or stops the private PostgreSQL cluster the database tests use: a temporary
# folder, loopback only, owned by the "postgres" user (initdb refuses to run as root).
#   scripts/pg-test-server.sh start FOLDER PORT   -> prints the postgresql:// address
#   scripts/pg-test-server.sh stop FOLDER
#   scripts/pg-test-server.sh pause FOLDER        the server goes away, its data stays
#   scripts/pg-test-server.sh resume FOLDER       and comes back on the same port
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

run_server() {
  as_pg "$bin/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -c port=$2 -c unix_socket_directories=$1 -c fsync=off" start >/dev/null
}

case "${1:-}" in
start)
  folder="$2"
  port="$3"
  mkdir -p "$folder"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$folder"
  as_pg "$bin/initdb" -D "$folder/data" -A trust -U postgres --no-sync >"$folder/initdb.log" 2>&1
  echo "$port" >"$folder/data/velk-port"
  run_server "$folder" "$port"
  as_pg "$bin/createdb" -h 127.0.0.1 -p "$port" -U postgres velk_test
  echo "postgresql://postgres@127.0.0.1:$port/velk_test"
  ;;
pause)
  as_pg "$bin/pg_ctl" -D "$2/data" -m fast -w stop >/dev/null
  ;;
resume)
  run_server "$2" "$(cat "$2/data/velk-port")"
  ;;
stop)
  folder="$2"
  if [ -d "$folder/data" ]; then
    as_pg "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  ;;
*)
  echo "usage: $0 start FOLDER PORT | stop FOLDER | pause FOLDER | resume FOLDER" >&2
  exit 2
  ;;
esac
