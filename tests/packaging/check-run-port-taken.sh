#!/usr/bin/env bash
# scripts/run.sh while its service double's port is taken (another run.sh is running): it must
# stop with a message that names the port before it installs, builds or starts anything, never
# opening a second app. Runs a copy of the script in a tree of stand-ins that write down that they
# were started; the port is one this test holds with a service double of its own (a free port it
# picks, never 8080, which a developer's demo may hold). Also: a double that ends before it listens
# (the port taken meanwhile) starts no app, and a port that is no port number is refused.
# Usage: check-run-port-taken.sh <source directory> <tavlio-service program>
set -euo pipefail
source_dir=$1
service=$2
work=$(mktemp -d)
holder=""
cleanup() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

tree=$work/tree
started=$work/started
mkdir -p "$tree/scripts" "$tree/build/tests/service" "$tree/build/src/Mac" "$work/fixtures"
cp "$source_dir/scripts/run.sh" "$tree/scripts/run.sh"
stand_in() {  # <path in the tree> [exit status]
  printf '#!/bin/sh\necho %s >>"%s"\nexit %s\n' "$1" "$started" "${2:-0}" >"$tree/$1"
  chmod +x "$tree/$1"
}
for step in scripts/install-deps.sh scripts/build.sh scripts/register-scheme.sh build/src/Mac/tavlio; do
  stand_in "$step"
done
# The double's stand-in ends at once, as the real one does when it cannot listen.
stand_in build/tests/service/tavlio-service 1

# A port of this test's own: a real double (serving no routes) on a free port, which it names
# once it listens.
echo '{"routes": []}' >"$work/fixtures/manifest.json"
"$service" --port 0 --quiet "$work/fixtures" >"$work/holder.log" 2>&1 &
holder=$!
port=""
for _ in $(seq 1 300); do
  port=$(sed -n 's|.* on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/holder.log")
  [ -n "$port" ] && break
  kill -0 "$holder" 2>/dev/null || { cat "$work/holder.log"; fail "the port holder stopped"; }
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/holder.log"; fail "the port holder named no port"; }

# run.sh <port> <expected status> <expected steps, space-separated> <text its message must hold>
expect_run() {
  local demo_port=$1 status=$2 steps=$3 message=$4 actual=0
  rm -f "$started"
  env -u BUILD_DIR -u BUILD_TYPE -u TAVLIO_REGISTER_SCHEME TAVLIO_DEMO_PORT="$demo_port" timeout 60 bash "$tree/scripts/run.sh" \
    >"$work/run.log" 2>&1 || actual=$?
  [ "$actual" = "$status" ] || { cat "$work/run.log"; fail "port '$demo_port': run.sh exited $actual, not $status"; }
  grep -qF "$message" "$work/run.log" || { cat "$work/run.log"; fail "port '$demo_port': no '$message' in its message"; }
  local ran=""
  [ -e "$started" ] && ran=$(tr '\n' ' ' <"$started" | sed 's/ $//')
  [ "$ran" = "$steps" ] || fail "port '$demo_port': run.sh started '$ran', not '$steps'"
}

# The port taken: nothing starts, the message names the port.
expect_run "$port" 1 "" "Port $port on 127.0.0.1 is taken"
# Given free, the port is taken before the double listens: the double ends, and no app opens.
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=""
expect_run "$port" 1 "scripts/install-deps.sh scripts/build.sh scripts/register-scheme.sh build/tests/service/tavlio-service" \
  "stopped before it listened on 127.0.0.1:$port"
# No port number: refused before anything starts.
expect_run "80 80" 2 "" "TAVLIO_DEMO_PORT must be a port number"
expect_run 70000 2 "" "TAVLIO_DEMO_PORT must be a port number"
echo "PASS: run.sh stops before it starts anything when its port is taken"
