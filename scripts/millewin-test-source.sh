#!/usr/bin/env bash
# Makes the stand-in Millewin database on the test PostgreSQL server and an ODBC data
# source for it, private to one test run, and prints the variables that point the
# ODBC driver manager (and the tests) at it:
#   eval "$(bash scripts/millewin-test-source.sh BUILD_DIR FOLDER POSTGRESQL_ADDRESS)"
# The data source is called "MillePS", as the program's PostgreSQL mode names it, and
# the database has the account of that mode ("dba").
set -euo pipefail

build="$1"
folder="$2"
address="$3" # postgresql://postgres@127.0.0.1:PORT/velk_test

hostport=${address#postgresql://*@}
hostport=${hostport%%/*}
host=${hostport%%:*}
port=${hostport##*:}
database=millewin_demo

mkdir -p "$folder"
"$build/bin/velk-cli" millewin-demo --archive "postgresql://postgres@$host:$port/$database" --patients 150 --seed 19 >"$folder/demo.log"
psql -q -h "$host" -p "$port" -U postgres -d "$database" -v ON_ERROR_STOP=1 >/dev/null <<'SQL'
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'dba') THEN
    CREATE ROLE dba LOGIN PASSWORD 'qix';
  END IF;
END $$;
GRANT ALL ON ALL TABLES IN SCHEMA public TO dba;
SQL

driver=$(dpkg -L odbc-postgresql 2>/dev/null | grep '/psqlodbcw\.so$' | head -n 1)
[ -n "$driver" ] || { echo "the psqlODBC driver (odbc-postgresql) is not installed" >&2; exit 1; }
cat >"$folder/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
Driver=$driver
INI
cat >"$folder/odbc.ini" <<INI
[MillePS]
Description=Millewin di prova per i test di Velk
Driver=PostgreSQL Unicode
Servername=$host
Port=$port
Database=$database
Username=dba
INI

echo "export ODBCSYSINI='$folder'"
echo "export ODBCINI='$folder/odbc.ini'"
echo "export VELK_TEST_MILLEWIN_DSN=MillePS"
