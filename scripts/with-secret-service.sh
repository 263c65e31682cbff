#!/usr/bin/env bash
# Runs a command against a private Secret Service: a session bus of its own and a
# gnome-keyring unlocked with an empty password whose keyrings live in a throwaway folder,
# so tests never read or write the user's own keyring. Needs no login session, systemd or
# running bus (root in a container works).
#   scripts/with-secret-service.sh <command> [arguments...]
# The command sees ZAVELO_TEST_SECRET_SERVICE=1; the key store tests run only then.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command> [arguments...]" >&2
  exit 2
fi

if [ "${ZAVELO_SECRET_SERVICE_BUS:-}" != "private" ]; then
  export ZAVELO_SECRET_SERVICE_BUS=private
  exec dbus-run-session -- bash "$0" "$@"
fi
unset ZAVELO_SECRET_SERVICE_BUS

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/data" "$scratch/runtime"

# An empty line is the empty password: it creates and unlocks the "login" keyring,
# which becomes the default collection. The daemon leaves with the session bus.
printf '\n' | XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" \
  gnome-keyring-daemon --unlock --components=secrets >/dev/null

ready=0
for _ in $(seq 50); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "with-secret-service: gnome-keyring-daemon did not take the Secret Service name" >&2
  exit 1
fi

export ZAVELO_TEST_SECRET_SERVICE=1
status=0
"$@" || status=$?
exit "$status"
