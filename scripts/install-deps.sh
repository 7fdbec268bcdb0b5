#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libminizip-dev libphysfs-dev libjpeg-dev libpng-dev libtiff-dev
  libopenjp2-7-dev libtinyxml2-dev libcairo2-dev fonts-dejavu-core libgsf-1-dev
  gnumeric poppler-utils
  libfontconfig-dev libfreetype-dev libpixman-1-dev
  unixodbc-dev odbcinst libsqliteodbc libgif-dev
  libcurl4-openssl-dev libssl-dev
  duktape-dev  # its source (/usr/share/duktape) is compiled into the platform layer
  clang libclang-rt-dev
  python3-xlrd
  libxcb1-dev libxkbcommon-dev libxkbcommon-x11-dev libxcb-xkb-dev libxcb-xtest0-dev
  xvfb xauth
  time  # GNU time: the host tests read a run's peak memory through it
)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
