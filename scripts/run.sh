#!/usr/bin/env bash
# Installs what Zavelo needs, builds it and starts it on the data root ~/ZaveloData.
# Without a display it runs under a virtual X server (xvfb-run) and says so, with how to stop
# it. Without a session bus it runs on a bus of its own, so the bus and the keyring daemon
# that the keychain starts on it end with the application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh release

command=("build/release/bin/Zavelo" "$@")
# The diagram views' web engine refuses to start as root with its sandbox on.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  command=(xvfb-run -a "${command[@]}")
  # Nothing shows on screen then: say so, and how to stop it.
  cat >&2 <<'NOTE'
No display found (DISPLAY and WAYLAND_DISPLAY are not set): Zavelo runs on a hidden
virtual X server (xvfb-run), so its window does not appear on any screen.
To stop it, run in another terminal:  pkill -TERM -x Zavelo   (it saves and quits)
or press Ctrl+C here. To see the window, start this script from a desktop session.
NOTE
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  command=(dbus-run-session -- "${command[@]}")
fi
exec "${command[@]}"
