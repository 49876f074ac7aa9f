#!/usr/bin/env bash
# Installs the Debian packages Kestrel needs (only those missing), then configures
# and builds the chosen preset. Usage: scripts/bootstrap.sh [release|debug-asan] [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."

PRESET="${1:-release}"
BUILD=1
for a in "$@"; do [[ "$a" == "--no-build" ]] && BUILD=0; done

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev libbox2d-dev nlohmann-json3-dev libfmt-dev libspdlog-dev libcli11-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core libstb-dev
  libenet-dev libcpp-httplib-dev libsqlite3-dev libsodium-dev libpq-dev postgresql redis-server
  clang libclang-rt-14-dev xvfb xauth python3
  imagemagick  # scripts/record-gif.sh
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  SUDO=""
  if [[ "$(id -u)" != 0 ]]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "bootstrap: all packages present"
fi

if ((BUILD)); then
  cmake --preset "$PRESET"
  cmake --build --preset "$PRESET"
fi
