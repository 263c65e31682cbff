#!/usr/bin/env bash
# Runs a command against a private PulseAudio server: a null sink whose monitor feeds a
# virtual source, the default input, so that what `paplay` plays is what a recorder hears.
# Needs no sound card, login session or systemd (root in a container works).
#   scripts/with-audio-server.sh <command> [arguments...]
# The command sees ZAVELO_TEST_AUDIO_SERVER=1 and PULSE_SERVER; the recorder tests that
# need sound run only then.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [arguments...]" >&2
  exit 2
fi

scratch="$(mktemp -d)"
mkdir -m 700 "$scratch/runtime" "$scratch/state"
socket="$scratch/runtime/native"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# -n: none of the user's configuration; the modules are named here.
XDG_RUNTIME_DIR="$scratch/runtime" PULSE_STATE_PATH="$scratch/state" PULSE_RUNTIME_PATH="$scratch/runtime" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --log-target=stderr \
  --log-level=error \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
  --load="module-null-sink sink_name=zavelo_speaker" \
  --load="module-virtual-source source_name=zavelo_microphone master=zavelo_speaker.monitor" \
  2>"$scratch/server.log" &
server_pid=$!

export PULSE_SERVER="unix:$socket"
ready=0
for _ in $(seq 50); do
  if pactl info >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "with-audio-server: pulseaudio did not start:" >&2
  cat "$scratch/server.log" >&2
  exit 1
fi
pactl set-default-sink zavelo_speaker
pactl set-default-source zavelo_microphone

export ZAVELO_TEST_AUDIO_SERVER=1
status=0
"$@" || status=$?
exit "$status"
