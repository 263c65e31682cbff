#!/usr/bin/env bash
# Installs every package Zavelo needs to build, run and test on Debian 12.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qt6-webengine-dev qt6-webchannel-dev
  libqt6svg6 libqt6opengl6-dev qt6-image-formats-plugins
  qt6-l10n-tools qt6-translations-l10n
  libyaml-dev libsecret-1-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest
  gnome-keyring dbus dbus-x11 libsecret-tools
  xvfb xauth fonts-noto-cjk fonts-noto-color-emoji xdg-utils
  zip unzip desktop-file-utils appstream
  libheif-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  gstreamer1.0-plugins-bad ffmpeg libpocketsphinx-dev libsphinxbase-dev
  pocketsphinx-en-us espeak-ng sox pulseaudio pulseaudio-utils
  clang libclang-rt-14-dev lld llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
