#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster.
#
#   scripts/with-postgres.sh COMMAND [ARGS...]
#
# The cluster lives in a fresh folder under /tmp, listens on 127.0.0.1 only
# (a free port) and on a socket folder of its own, and accepts password logins
# (SCRAM) over TCP. A database and a login role with a random password are
# created, and the command runs with VEL_TEST_PG_CONNSTR set to a full ODBC
# connection string for psqlODBC. The cluster is stopped and removed when the
# command ends, whether it succeeds or not; the command's exit status is kept.
#
# A test that stops and starts the server itself finds what it needs in
# VEL_TEST_PG_CTL (pg_ctl), VEL_TEST_PG_DATA (the cluster's folder),
# VEL_TEST_PG_LOG (its log file), VEL_TEST_PG_OPTIONS (the server options,
# one argument for pg_ctl -o) and VEL_TEST_PG_RUNAS (the system user pg_ctl
# must run as, "postgres" when the tests run as root, else empty).
#
# Without PostgreSQL or psqlODBC the command runs as is and the PostgreSQL
# cases of the tests skip; under ./test.sh (VEL_TEST_INSTALLATI=1), which
# installs both, that is a fault of the install step and nothing runs. A
# server that does not start always fails the run.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
DRIVER=$(ls /usr/lib/*/odbc/psqlodbcw.so 2>/dev/null | head -n 1)
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ] || [ -z "$DRIVER" ]; then
  if [ "${VEL_TEST_INSTALLATI:-}" = 1 ]; then
    echo "with-postgres: PostgreSQL or psqlODBC missing, though scripts/deps.sh installs both." >&2
    exit 1
  fi
  echo "with-postgres: PostgreSQL or psqlODBC not installed; running without a server." >&2
  exec "$@"
fi

# PostgreSQL refuses to run as root: the cluster then belongs to "postgres".
if [ "$(id -u)" -eq 0 ]; then
  PGUSER_OS=postgres
  as_pg() { runuser -u postgres -- "$@"; }
else
  PGUSER_OS=$(id -un)
  as_pg() { "$@"; }
fi

BASE=$(mktemp -d /tmp/vel-pg.XXXXXX)
chmod 755 "$BASE"
DATA=$BASE/data
SOCK=$BASE/sock
LOG=$BASE/server.log
mkdir -p "$SOCK"
chown "$PGUSER_OS" "$BASE" "$SOCK"
chmod 700 "$SOCK"

started=0
touch "$BASE/started"
cleanup() {
  if [ "$started" -eq 1 ]; then
    as_pg "$PGBIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null 2>&1 || true
  fi
  # Debian's odbcinst.ini has psqlODBC note each disconnection in
  # /tmp/psqlodbc_<program>_<user><pid>.log; remove the ones this run made.
  find /tmp -maxdepth 1 -name 'psqlodbc_*.log' -user "$(id -u)" -newer "$BASE/started" -delete 2>/dev/null || true
  rm -rf "$BASE"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if ! as_pg "$PGBIN/initdb" -D "$DATA" -E UTF8 --locale=C.UTF-8 \
      --auth-local=peer --auth-host=scram-sha-256 >"$BASE/initdb.log" 2>&1; then
  echo "with-postgres: initdb failed:" >&2
  cat "$BASE/initdb.log" >&2
  exit 1
fi

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A port nobody listens on; a start that still loses the race tries another.
for attempt in 1 2 3 4 5 6 7 8; do
  PORT=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  port_in_use "$PORT" && continue
  OPTIONS="-c listen_addresses=127.0.0.1 -p $PORT -k $SOCK -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  if as_pg "$PGBIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 30 -o "$OPTIONS" start >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [ "$started" -ne 1 ]; then
  echo "with-postgres: the server did not start:" >&2
  cat "$LOG" >&2 2>/dev/null
  exit 1
fi

DB=vel_test
ROLE=vel_test
PASS=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
psql_admin() {
  as_pg "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$SOCK" -p "$PORT" -d postgres "$@"
}
if ! psql_admin -c "CREATE ROLE $ROLE LOGIN PASSWORD '$PASS'" \
     || ! psql_admin -c "CREATE DATABASE $DB OWNER $ROLE ENCODING 'UTF8'"; then
  echo "with-postgres: could not create the test database." >&2
  exit 1
fi

export VEL_TEST_PG_CONNSTR="Driver=$DRIVER;Server=127.0.0.1;Port=$PORT;Database=$DB;Uid=$ROLE;Pwd=$PASS"
export VEL_TEST_PG_CTL="$PGBIN/pg_ctl" VEL_TEST_PG_DATA="$DATA" VEL_TEST_PG_LOG="$LOG"
export VEL_TEST_PG_OPTIONS="$OPTIONS"
if [ "$PGUSER_OS" = "$(id -un)" ]; then
  export VEL_TEST_PG_RUNAS=
else
  export VEL_TEST_PG_RUNAS="$PGUSER_OS"
fi
"$@"
exit $?
