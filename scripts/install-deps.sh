#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev clang-format
  libglm-dev libbullet-dev librecast-dev libenet-dev libmsgpack-cxx-dev
  libsqlite3-dev libsodium-dev nlohmann-json3-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The server's metrics endpoint.
  libcpp-httplib-dev
  # The window: SDL2, GL ES / EGL headers, the GUI library's font atlas, PNG, the UI font; Xvfb and Mesa's
  # software drivers let the window tests run on machines without a screen.
  libsdl2-dev libgles-dev libegl-dev libimgui-dev libstb-dev libpng-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl-mesa0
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

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: as root, install them with:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
