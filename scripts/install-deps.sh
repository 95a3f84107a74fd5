#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the game.
# Idempotent: packages already present are skipped (one dpkg-query call finds
# them, so a machine that has everything is done in a few milliseconds); the
# package lists are refreshed only when something has to be installed.
#
#   scripts/install-deps.sh        what the build and `make test` need
#   scripts/install-deps.sh tsan   that and clang with its sanitizer runtimes
#                                  (`make test-tsan`)
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  libgtk-3-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
  libsdl2-mixer-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox xclip imagemagick x11-utils dbus locales bindfs
  desktop-file-utils python3
  fonts-dejavu-core fonts-dejavu-extra fonts-adf-gillius fonts-urw-base35
)

for extra in "$@"; do
  case "$extra" in
    tsan) PACKAGES+=(clang libclang-rt-dev) ;;
    *) echo "install-deps.sh: unknown package group '$extra'" >&2; exit 2 ;;
  esac
done

# dpkg-query fails for packages it has never heard of; those are missing too.
installed=" $(dpkg-query -W -f='${db:Status-Abbrev}${Package} ' "${PACKAGES[@]}" 2>/dev/null || true) "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" ii $p "* ]] || missing+=("$p")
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
