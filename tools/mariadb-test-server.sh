#!/usr/bin/env bash
# Starts or stops a throw-away MariaDB server for the tests, without systemd.
#
#   tools/mariadb-test-server.sh start DIR   # data, socket, pid and log go into DIR
#   tools/mariadb-test-server.sh stop DIR
#
# "start" listens on 127.0.0.1 on a free port, creates the database "vantrel_test" and
# the user "vantrel" with a password generated for this run, and writes DIR/env, which
# exports VANTREL_MYSQL_HOST, _PORT, _USER, _PASSWORD and _DATABASE for the tests.
# The user may also create and drop its own databases named "vantrel_...", so test
# programs running in parallel can each work in a database of their own.
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

admin() { mariadb-admin --no-defaults --socket="$dir/sock" -uroot "$@"; }

# Ends the server process recorded in DIR/pid.
end_process() {
  [ -f "$dir/pid" ] || return 0
  local pid
  pid=$(cat "$dir/pid")
  if kill -0 "$pid" 2>/dev/null; then
    admin shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/pid"
}

stop_server() {
  end_process
  if [ -f "$dir/datadir" ]; then
    rm -rf "$(cat "$dir/datadir")"
    rm -f "$dir/datadir"
  fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case "$cmd" in
start)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  stop_server
  # The data live in memory when possible: the tests create and drop many tables, and
  # every DDL statement waits for the disk otherwise.
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    data=$(mktemp -d /dev/shm/vantrel-mariadb.XXXXXX)
  else
    data="$dir/data"
    rm -rf "$data"
    mkdir -p "$data"
  fi
  echo "$data" >"$dir/datadir"
  mariadb-install-db --no-defaults --datadir="$data" --user="$(id -un)" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1

  started=""
  for _ in 1 2 3 4 5 6 7 8; do
    port=$(( 20000 + RANDOM % 30000 ))
    port_in_use "$port" && continue
    mariadbd --no-defaults --datadir="$data" --socket="$dir/sock" --port="$port" \
      --bind-address=127.0.0.1 --pid-file="$dir/pid" --user="$(id -un)" \
      --skip-name-resolve --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
      --innodb-flush-log-at-trx-commit=0 --innodb-flush-method=nosync --innodb-doublewrite=0 \
      --innodb-buffer-pool-size=64M --skip-log-bin \
      >"$dir/server.log" 2>&1 &
    pid=$!
    echo "$pid" >"$dir/pid"
    for _ in $(seq 1 300); do
      if admin ping >/dev/null 2>&1; then started=1; break; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$started" ] && break
    end_process
  done
  if [ -z "$started" ]; then
    echo "mariadb-test-server: the server did not start, see $dir/server.log" >&2
    exit 1
  fi

  password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  mariadb --no-defaults --socket="$dir/sock" -uroot <<SQL
CREATE DATABASE vantrel_test CHARACTER SET utf8mb4;
CREATE USER 'vantrel'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`vantrel\\_%\`.* TO 'vantrel'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL
  umask 077
  cat >"$dir/env" <<ENV
export VANTREL_MYSQL_HOST=127.0.0.1
export VANTREL_MYSQL_PORT=$port
export VANTREL_MYSQL_USER=vantrel
export VANTREL_MYSQL_PASSWORD=$password
export VANTREL_MYSQL_DATABASE=vantrel_test
ENV
  echo "mariadb-test-server: listening on 127.0.0.1:$port (pid $(cat "$dir/pid"))"
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
