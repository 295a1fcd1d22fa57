#!/usr/bin/env bash
# read-hall.sh [--build DIR] [--sessions N] [--games G] [--long N] [--long-minutes M]
#              [--server-cpus LIST] [--wrk-cpus LIST] [--seconds S] [--connections C] [--rounds R]
#              [--fixtures DIR]
# Reading the hall beside nginx. It builds nothing: DIR (default build/default) holds bin/ and
# game/. A tipsnake-hall serve with its own SQLite file is filled through its API with N distinct
# sessions (default 100) of G ranked games each (default 3), recorded with the tests' session
# fixtures (hall_sessions.py in the --fixtures folder, default tests/hall) and verified by its 4
# workers. Then wrk (2 threads, C connections, default 64, S seconds, default 10) reads
# GET /v1/hall?limit=50 from it, the same with If-None-Match of its ETag (304s), and the same
# bytes as a static file from nginx with as many worker processes as the server has processors
# (LIST, default 4-7; wrk on 8-9), the three in turns R times (default 3). Last, wrk reads the
# hall once more while its workers verify N long sessions (default 16: 9 games and M minutes in
# the menu, default 300). It prints the median requests a second of each and their ratios, and
# the server's VmRSS (the most seen during each part) and VmHWM. Needs wrk, nginx, curl, python3.
set -uo pipefail
here=$(cd "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
top=$here/../..
# What it starts is ended at its end, and what is left is named (the tests' own kit). Sourcing it
# starts the script again with its arguments, so it comes before they are read.
# shellcheck source=../../tests/support/own_processes.sh
source "$top/tests/support/own_processes.sh"
build=$top/build/default sessions=100 games=3 long=16 long_minutes=300 rounds=3
server_cpus=4-7 wrk_cpus=8-9 seconds=10 connections=64 fixtures=$top/tests/hall
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 64; }
  case $1 in
    --build) build=$2 ;;
    --sessions) sessions=$2 ;;
    --games) games=$2 ;;
    --long) long=$2 ;;
    --long-minutes) long_minutes=$2 ;;
    --server-cpus) server_cpus=$2 ;;
    --wrk-cpus) wrk_cpus=$2 ;;
    --seconds) seconds=$2 ;;
    --connections) connections=$2 ;;
    --rounds) rounds=$2 ;;
    --fixtures) fixtures=$2 ;;
    *) sed -n '2,4p' "$0" >&2; exit 64 ;;
  esac
  shift 2
done
hall_program=$build/bin/tipsnake-hall headless=$build/bin/tipsnake-headless data=$build/game
for program in "$hall_program" "$headless"; do
  [ -x "$program" ] || { echo "$program is not there: build first" >&2; exit 2; }
done
[ -f "$fixtures/hall_sessions.py" ] || { echo "$fixtures/hall_sessions.py is not there" >&2; exit 2; }
for tool in wrk nginx curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (Debian: apt-get install wrk nginx-light curl python3)" >&2; exit 2; }
done

TIPSNAKE_TEST_LIMIT=${TIPSNAKE_TEST_LIMIT:-1200} own_processes
scratch=$(mktemp -d)
hall_pid='' nginx_pid='' sampler_pid=''
stop_pid() { [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null; }
cleanup() {
  stop_pid "$sampler_pid"
  stop_pid "$nginx_pid"
  stop_pid "$hall_pid"
  rm -rf "$scratch"
}
at_end cleanup
fail() { echo "read-hall: $*" >&2; exit 1; }
hall_alive() {
  kill -0 "$hall_pid" 2>/dev/null && return 0
  wait "$hall_pid"
  local status=$?
  hall_pid=''
  fail "tipsnake-hall ended with status $status; its last words: $(tail -5 "$scratch/hall.log")"
}

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# wait_until SECONDS COMMAND...: polls COMMAND every 0.05 s until it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}
answers() { curl -sf -o /dev/null "$1"; }

# The server's resident memory: the most VmRSS seen while it runs into $scratch/rss.
sample_rss() {
  local most=0 now
  while now=$(awk '/^VmRSS/ {print $2}' "/proc/$hall_pid/status" 2>/dev/null) && [ -n "$now" ]; do
    [ "$now" -gt "$most" ] && most=$now && echo "$most" >"$scratch/rss"
    sleep 0.1
  done
}
start_sampler() { echo 0 >"$scratch/rss"; sample_rss & sampler_pid=$!; }
stop_sampler() { stop_pid "$sampler_pid"; sampler_pid=; }
memory() {  # memory WHEN: the most VmRSS the sampler saw, and VmHWM
  printf '  server memory %s: VmRSS up to %.1f MB, VmHWM %.1f MB\n' "$1" "$(awk '{print $1 / 1024}' "$scratch/rss")" \
    "$(awk '/^VmHWM/ {print $2 / 1024}' "/proc/$hall_pid/status")"
}

# run_wrk NAME URL [wrk options...]: one wrk run; its requests a second go on the list
# rps[NAME], and what it said of errors into notes[NAME].
declare -A rps notes
run_wrk() {
  local name=$1 url=$2 out=$scratch/wrk.txt figure
  shift 2
  taskset -c "$wrk_cpus" wrk -t 2 -c "$connections" -d "${seconds}s" "$@" "$url" >"$out" 2>&1
  figure=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' "$out")
  hall_alive
  [ -n "$figure" ] || fail "wrk gave no figure for $name: $(cat "$out")"
  rps[$name]+="$figure "
  notes[$name]+=$(grep -E 'Non-2xx|Socket errors' "$out" | tr -s ' \n' ' ')
}
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
show() {  # show NAME: the median of its runs, the runs, and wrk's notes
  printf '%-30s %8s requests/s (runs: %s)%s\n' "$1" "$(median "${rps[$1]}")" "${rps[$1]% }" "${notes[$1]:+  ${notes[$1]}}"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

echo "recording $sessions sessions of $games games and $long of 9 games and $long_minutes minutes"
python3 "$here/fill_hall.py" record "$scratch/short" "$sessions" --prefix R --games "$games" \
  --headless "$headless" --data "$data" --fixtures "$fixtures" >/dev/null || fail "the recording failed"
python3 "$here/fill_hall.py" record "$scratch/long" "$long" --prefix L --games 9 --idle-minutes "$long_minutes" \
  --headless "$headless" --data "$data" --fixtures "$fixtures" >/dev/null || fail "the recording failed"

taskset -c "$server_cpus" "$hall_program" serve --listen 127.0.0.1:0 --database "sqlite:$scratch/hall.sqlite" \
  --data "$data" --per-minute 100000 --pending 100000 --workers 4 >"$scratch/hall.log" 2>&1 &
hall_pid=$!
listening() { grep -o 'http://127.0.0.1:[0-9]*/' "$scratch/hall.log" 2>/dev/null | head -1; }
wait_until 20 listening >/dev/null || fail "the hall did not start: $(tail -3 "$scratch/hall.log")"
hall=$(listening)
hall=${hall%/}
wait_until 20 answers "$hall/v1/hall" || fail "the hall does not answer"
echo "tipsnake-hall on $hall, processors $server_cpus; wrk on $wrk_cpus, 2 threads, $connections connections, $seconds s;" \
  "load average $(cut -d " " -f 1-3 /proc/loadavg) on $(nproc) processors"

start_sampler
python3 "$here/fill_hall.py" submit "$hall" "$scratch"/short/*.session --wait 600 | sed 's/^/  filled: /'
stop_sampler
memory "while it verified the filling"
query='/v1/hall?limit=50'
curl -sf -D "$scratch/headers" -o "$scratch/hall.json" "$hall$query" || fail "no page of the hall"
etag=$(sed -n 's/^ETag: *\([^[:space:]]*\).*/\1/Ip' "$scratch/headers")
[ -n "$etag" ] || fail "the hall's page has no ETag"
revalidated=$(curl -s -o /dev/null -w '%{http_code}' -H "If-None-Match: $etag" "$hall$query")
[ "$revalidated" = 304 ] || fail "If-None-Match $etag got $revalidated, not 304"
echo "  the page: $(stat -c %s "$scratch/hall.json") bytes, ETag $etag"

# nginx with a configuration and prefix of its own, serving the same bytes at the same path.
site=$scratch/nginx
mkdir -p "$site/root/v1" "$site/temp"
cp "$scratch/hall.json" "$site/root/v1/hall"
chmod -R a+rX "$scratch"  # its workers may run as nobody
processes=$(taskset -c "$server_cpus" nproc)
start_nginx() {
  local port temp
  port=$(free_port)
  temp=
  for kind in client_body proxy fastcgi uwsgi scgi; do temp+="${kind}_temp_path $site/temp/$kind; "; done
  cat >"$site/nginx.conf" <<EOF
worker_processes $processes;
pid $site/nginx.pid;
error_log $site/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  $temp
  types { }
  default_type application/json;
  sendfile on;
  keepalive_timeout 5s;
  keepalive_requests 1000;
  server {
    listen 127.0.0.1:$port;
    root $site/root;
  }
}
EOF
  taskset -c "$server_cpus" nginx -p "$site" -c "$site/nginx.conf" -e "$site/error.log" -g 'daemon off;' 2>"$site/stderr.log" &
  nginx_pid=$!
  nginx_url=http://127.0.0.1:$port
  wait_until 10 answers "$nginx_url$query" && return 0
  stop_pid "$nginx_pid"
  nginx_pid=
  return 1
}
start_nginx || start_nginx || fail "nginx did not start: $(tail -3 "$site/error.log")"
cmp -s <(curl -s "$nginx_url$query") "$scratch/hall.json" || fail "nginx does not serve the hall's bytes"

# The three side by side, in turns, so that a change of the machine's load falls on all three.
nginx="nginx, $processes workers"
start_sampler
for ((round = 1; round <= rounds; round++)); do
  run_wrk "tipsnake-hall" "$hall$query"
  run_wrk "tipsnake-hall, If-None-Match" "$hall$query" -H "If-None-Match: $etag"
  run_wrk "$nginx" "$nginx_url$query"
done
stop_sampler
stop_pid "$nginx_pid"
nginx_pid=
show "tipsnake-hall"
show "tipsnake-hall, If-None-Match"
show "$nginx"
memory "under wrk"

# The hall read while its workers verify long sessions.
python3 "$here/fill_hall.py" submit "$hall" "$scratch"/long/*.session | sed 's/^/  long sessions sent: /'
start_sampler
run_wrk "tipsnake-hall, verifying" "$hall$query"
stop_sampler
show "tipsnake-hall, verifying"
python3 "$here/fill_hall.py" states "$hall" "$scratch"/long/*.session | sed 's/^/  long sessions at the end of the run: /'
memory "under wrk while it verified"

nginx_rps=$(median "${rps[$nginx]}")
echo "tipsnake-hall over nginx: $(ratio "$(median "${rps[tipsnake-hall]}")" "$nginx_rps"), with If-None-Match:" \
  "$(ratio "$(median "${rps[tipsnake-hall, If-None-Match]}")" "$nginx_rps"), while verifying:" \
  "$(ratio "$(median "${rps[tipsnake-hall, verifying]}")" "$nginx_rps")"
