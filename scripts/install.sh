#!/usr/bin/env bash
# Installs the built application for this user: the application folder
# ~/.local/opt/Zavelo.app (the program, its installer, Info.json, desktop entry, metainfo
# and icon), with the desktop entry and the icon registered under ~/.local/share.
# Safe to run again: the folder is replaced and the registrations are overwritten.
# Builds the release tree first (scripts/build.sh release); ZAVELO_INSTALL_BUILD names
# another, already built tree instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZAVELO_INSTALL_BUILD:-}"
if [ -z "$build" ]; then
  bash scripts/build.sh release
  build=build/release
fi
app="${HOME}/.local/opt/Zavelo.app"
share="${XDG_DATA_HOME:-${HOME}/.local/share}"

# A fresh folder next to the old one, then swapped in, so a failed install leaves the old one.
mkdir -p "$(dirname "$app")"
staging="$(mktemp -d "$(dirname "$app")/.Zavelo-install-XXXXXX")"
trap 'rm -rf "$staging"' EXIT
cmake --install "$build" --prefix "$staging/Zavelo.app" >/dev/null
rm -rf "$app"
mv "$staging/Zavelo.app" "$app"
# The desktop entry names the program where it finally lives.
cmake -DCMAKE_INSTALL_PREFIX="$app" -DZAVELO_DESKTOP_SOURCE="$PWD/updater/desktop" \
  -P updater/desktop/InstallDesktopFiles.cmake >/dev/null

mkdir -p "$share/applications" "$share/icons/hicolor/scalable/apps"
cp "$app/share/applications/com.corvane.Zavelo.desktop" "$share/applications/"
cp "$app/share/icons/hicolor/scalable/apps/com.corvane.Zavelo.svg" "$share/icons/hicolor/scalable/apps/"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$share/applications" || true
fi
echo "Installed $app"
