#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Korvex need,
# only those that are missing. Runs apt-get through sudo when not root.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang lld ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools libqt6sql6-sqlite libgl-dev qt6-websockets-dev
  libpugixml-dev zlib1g-dev libpcre2-dev libjpeg62-turbo-dev
  libclang-rt-14-dev libfuzzer-14-dev libtsan2
  fonts-liberation2 fonts-dejavu-core xvfb xauth poppler-utils
  libxml2-utils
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
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
