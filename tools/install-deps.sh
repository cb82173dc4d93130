#!/usr/bin/env bash
# Installs the Debian 12 packages Vantrel needs to build, run and test.
# Only what is missing is installed, so a second run is quick.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-httpserver-dev qt6-websockets-dev qt6-5compat-dev qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-mysql qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus dbus-daemon dbus-x11
  libxlsxwriter-dev zlib1g-dev libqrencode-dev libsodium-dev fonts-dejavu-core
  mariadb-server mariadb-client
  poppler-utils zbar-tools xvfb xauth imagemagick gzip curl xdotool unzip python3
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
