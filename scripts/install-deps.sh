#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the game.
# Idempotent: packages already present are skipped; the package lists are
# refreshed only when something has to be installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  libgtk-3-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
  libsdl2-mixer-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox xclip imagemagick x11-utils dbus locales
  desktop-file-utils python3
  fonts-dejavu-core fonts-dejavu-extra fonts-adf-gillius fonts-urw-base35
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
