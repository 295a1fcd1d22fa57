#!/bin/bash
# A private PostgreSQL cluster for a test: a folder of its own, reached only through a Unix
# socket in that folder, with fsync off.
#
#   private_postgres.sh -- COMMAND [ARGUMENTS...]
#     makes a cluster and a database, runs COMMAND with TIPSNAKE_TEST_POSTGRES_URL (the
#     database's URL), TIPSNAKE_TEST_POSTGRES_DIR (the cluster's folder) and
#     TIPSNAKE_TEST_POSTGRES_RESTART (a command that restarts the server and returns once it
#     takes connections again) set, then stops the cluster and removes its folder, however it
#     ends. Its exit code is COMMAND's; 77 where PostgreSQL 15 is not installed.
#   private_postgres.sh restart
#     what TIPSNAKE_TEST_POSTGRES_RESTART runs: restarts the cluster in TIPSNAKE_TEST_POSTGRES_DIR.
#
# Sourced, it gives start_private_postgres FOLDER, restart_private_postgres and
# stop_private_postgres. PostgreSQL refuses to run as root: run as root, the cluster is nobody's.
set -u
postgres_bin=${TIPSNAKE_POSTGRES_BIN:-/usr/lib/postgresql/15/bin}
postgres_database=tipsnake_test
postgres_user=tipsnake  # the cluster's superuser, whoever runs it
postgres_folder=
postgres_url=
postgres_as=()  # runs a command as the cluster's owner

# private_postgres_owner: sets postgres_as; as root, the owner is nobody (or a user of our own
# where there is no nobody).
private_postgres_owner() {
  postgres_as=()
  [ "$(id -u)" = 0 ] || return 0
  local user=nobody
  if ! id "$user" >/dev/null 2>&1; then
    user=tipsnake-test
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" || return 1
  fi
  postgres_as=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups --)
  private_postgres_user=$user
}

# private_postgres_ready: waits until the server takes connections (60 s at most).
private_postgres_ready() {
  local _
  for _ in $(seq 600); do
    "$postgres_bin/pg_isready" -q -h "$postgres_folder/socket" -U "$postgres_user" -d postgres && return 0
    sleep 0.1
  done
  return 1
}

private_postgres_start_server() {
  (cd "$postgres_folder" && "${postgres_as[@]}" "$postgres_bin/pg_ctl" -D "$postgres_folder/data" \
    -l "$postgres_folder/postgres.log" -W start >/dev/null) && private_postgres_ready
}

# start_private_postgres FOLDER: makes a cluster in FOLDER (new and empty; its log is
# FOLDER/postgres.log), starts it, waits until it takes connections and makes the database;
# then $postgres_url is the database's URL. Returns 1 when that failed.
start_private_postgres() {
  postgres_folder=$1
  private_postgres_owner || return 1
  mkdir -p "$postgres_folder/socket"
  chmod 700 "$postgres_folder" "$postgres_folder/socket"
  [ ${#postgres_as[@]} -eq 0 ] || chown -R "$private_postgres_user": "$postgres_folder"
  (cd "$postgres_folder" && "${postgres_as[@]}" "$postgres_bin/initdb" -D "$postgres_folder/data" -U "$postgres_user" \
    --auth=trust -E UTF8 --locale=C --no-sync >"$postgres_folder/initdb.log" 2>&1) || {
    cat "$postgres_folder/initdb.log" >>"$postgres_folder/postgres.log"
    return 1
  }
  cat >>"$postgres_folder/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$postgres_folder/socket'
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
  private_postgres_start_server || return 1
  "$postgres_bin/createdb" -h "$postgres_folder/socket" -U "$postgres_user" "$postgres_database" || return 1
  postgres_url="postgresql:///$postgres_database?host=$postgres_folder/socket&user=$postgres_user"
}

# restart_private_postgres: stops the server (its connections are cut) and starts it again.
restart_private_postgres() {
  private_postgres_owner || return 1
  (cd "$postgres_folder" && "${postgres_as[@]}" "$postgres_bin/pg_ctl" -D "$postgres_folder/data" -m fast stop >/dev/null) &&
    private_postgres_start_server
}

# stop_private_postgres: stops the server, if it runs.
stop_private_postgres() {
  [ -n "$postgres_folder" ] && [ -f "$postgres_folder/data/postmaster.pid" ] || return 0
  (cd "$postgres_folder" && "${postgres_as[@]}" "$postgres_bin/pg_ctl" -D "$postgres_folder/data" -m fast stop >/dev/null)
}

[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

case "${1-}" in
  restart)
    postgres_folder=${TIPSNAKE_TEST_POSTGRES_DIR:?TIPSNAKE_TEST_POSTGRES_DIR is not set}
    restart_private_postgres || { echo "FAIL: PostgreSQL did not come back: $(tail -3 "$postgres_folder/postgres.log")" >&2; exit 1; }
    exit 0
    ;;
  --) ;;
  *)
    echo "usage: private_postgres.sh -- COMMAND [ARGUMENTS...] | restart" >&2
    exit 2
    ;;
esac
# shellcheck source=own_processes.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/own_processes.sh"
own_processes
shift
script=$(readlink -f -- "${BASH_SOURCE[0]}")
if [ ! -x "$postgres_bin/initdb" ]; then
  echo "skipped: PostgreSQL 15 is not installed (no $postgres_bin/initdb)"
  exit 77
fi
# In /tmp: the socket's path must be short, and nobody must reach it.
folder=$(mktemp -d /tmp/tipsnake-postgres.XXXXXX)
at_end 'stop_private_postgres; rm -rf -- "$folder"'
if ! start_private_postgres "$folder"; then
  echo "FAIL: no PostgreSQL could be started:" >&2
  tail -20 "$folder/postgres.log" >&2
  exit 1
fi
export TIPSNAKE_TEST_POSTGRES_URL=$postgres_url TIPSNAKE_TEST_POSTGRES_DIR=$folder
TIPSNAKE_TEST_POSTGRES_RESTART="bash $(printf %q "$script") restart"
export TIPSNAKE_TEST_POSTGRES_RESTART
"$@"
