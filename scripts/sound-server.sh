#!/usr/bin/env bash
# A private PulseAudio sound server whose only output, made the default, is a null sink: what
# the tests that play real audio and the playback-latency benchmark run against. It runs as a
# per-user daemon (never --system, which refuses root's clients), listens only on DIR/native,
# and is stopped by its own pid.
#
#   scripts/sound-server.sh start DIR   starts it (DIR/pid, DIR/native, DIR/pulseaudio.log)
#   scripts/sound-server.sh stop DIR    stops the server that start DIR started
#
# Clients reach it with PULSE_SERVER=unix:DIR/native and PULSE_CLIENTCONFIG=DIR/client.conf;
# the null sink is "tavlio_null", its monitor "tavlio_null.monitor".
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
dir=$(realpath -m "$2")
case "$dir" in
*[[:space:]]*)
  echo "$0: the folder's path holds a blank, which a sound server's address cannot: $dir" >&2
  exit 2
  ;;
esac

running_pid() {
  [ -f "$dir/pid" ] || return 1
  local pid
  pid=$(cat "$dir/pid")
  kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

stop() {
  local pid
  if pid=$(running_pid); then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$dir/pid" "$dir/native"
}

case "$command" in
start)
  for tool in pulseaudio pactl; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
  done
  stop
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  printf 'autospawn = no\n' >"$dir/client.conf"
  export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" PULSE_CLIENTCONFIG="$dir/client.conf"
  # Detached from the caller's output, so that a test runner waiting for it does not wait for
  # the daemon.
  setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    --load="module-null-sink sink_name=tavlio_null rate=48000 channels=2" \
    </dev/null >"$dir/pulseaudio.log" 2>&1 &
  echo $! >"$dir/pid"
  export PULSE_SERVER="unix:$dir/native"
  for _ in $(seq 100); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink tavlio_null
      echo "sound server $(cat "$dir/pid") on $PULSE_SERVER, default output tavlio_null"
      exit 0
    fi
    running_pid >/dev/null || break
    sleep 0.1
  done
  echo "$0: the sound server did not start; its log:" >&2
  cat "$dir/pulseaudio.log" >&2
  stop
  exit 1
  ;;
stop) stop ;;
*) usage ;;
esac
