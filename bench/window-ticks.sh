#!/usr/bin/env bash
# The processor time the window costs where nothing draws with a GPU: the built application
# under xvfb-run (Mesa's software OpenGL, as a virtual machine or a remote desktop has it), its
# window 1200x800, in a fresh home. For each journal (empty; one memo; one memo holding a
# diagram) it prints, in ticks (1/100 s of user plus system time from /proc/PID/stat), what the
# application used over 10 s idle (from 15 s after its start) and while 108 letters were typed
# into the composer (as fast as xdotool sends them, then 60 ms apart, each until 2 s after the
# last key), and the same for the application with its child processes (the diagram renderer).
# It also says whether the window's process had loaded an OpenGL driver at start and at the end.
#   bash bench/window-ticks.sh [path/to/bin/Zavelo]     (default: build/release/bin/Zavelo)
# With WINDOW_TICKS_SHOTS set to a folder, a picture of each window after the typing is saved
# there. Needs xvfb-run and xdotool (Debian's xvfb and xdotool), and ImageMagick for pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
app=$(realpath "${1:-build/release/bin/Zavelo}")
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "window-ticks: $tool is missing" >&2; exit 2; }
done

letters=$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3 4)abcd
today=$(date +%F)
memo() {
  printf -- '---\nschema_version: 2\nid: memo_0123456789abcdef0123456789abcdef\ncreated_at: %sT09:30:00+08:00\ntime: 09:30\n---\n\n%s\n' "$today" "$1"
}
diagram=$'今天的计划：\n```mermaid\nflowchart TD\n  起床[早上起床] --> 跑步[公园五公里]\n```'

run() {
  local journal=$1 body=$2 home
  home=$(mktemp -d)
  mkdir -p "$home/ZaveloData"
  if [ -n "$body" ]; then
    mkdir -p "$home/ZaveloData/$today"
    memo "$body" >"$home/ZaveloData/$today/001.md"
  fi
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    xvfb-run -a -s "-screen 0 1440x900x24" bash -s "$app" "$journal" "$letters" "${WINDOW_TICKS_SHOTS:-}" <<'RUN'
app=$1 journal=$2 letters=$3 shots=$4
# utime + stime of one process, in ticks; with `all`, also of its children it has waited for.
ticks() { awk -v all="${2:-}" '{ sub(/^.*\) /, ""); print $12 + $13 + (all ? $14 + $15 : 0) }' "/proc/$1/stat" 2>/dev/null || echo 0; }
descendants() { local child; for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done; }
family() {
  local total process
  total=$(ticks "$1" all)
  for process in $(descendants "$1"); do total=$((total + $(ticks "$process" all))); done
  echo "$total"
}
gl() { grep -qE 'swrast_dri|libgallium|llvmpipe' "/proc/$1/maps" && echo yes || echo no; }
"$app" >/dev/null 2>&1 & pid=$!
win=$(timeout 60 xdotool search --sync --onlyvisible --class Zavelo | head -n 1)
[ -n "$win" ] || { echo "$journal: no window within 60 s"; kill $pid; exit 1; }
xdotool windowsize "$win" 1200 800
sleep 15
glStart=$(gl $pid)
a0=$(ticks $pid) f0=$(family $pid); sleep 10; a1=$(ticks $pid) f1=$(family $pid)
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool type --delay 12 "$letters"; sleep 2
a2=$(ticks $pid) f2=$(family $pid)
xdotool key ctrl+a BackSpace; sleep 2
a3=$(ticks $pid) f3=$(family $pid)
xdotool type --delay 60 "$letters"; sleep 2
a4=$(ticks $pid) f4=$(family $pid)
[ -z "$shots" ] || import -window root "$shots/${journal// /-}.png"
echo "$journal: idle 10 s $((a1 - a0)) ($((f1 - f0)) with children); typing $((a2 - a1)) ($((f2 - f1))); typing 60 ms apart $((a4 - a3)) ($((f4 - f3))); OpenGL driver loaded at start: $glStart, at the end: $(gl $pid)"
kill -TERM $pid; wait $pid 2>/dev/null || true
RUN
  rm -rf "$home"
}

run "empty journal" ""
run "one memo" "早上好，今天天气不错。"
run "a diagram on screen" "$diagram"
