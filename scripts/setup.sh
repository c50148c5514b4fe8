#!/usr/bin/env bash
# Installs every Debian package the build, the asset pipeline and the tests need, when missing, and any
# further packages named as arguments (scripts/fuzz.sh adds clang this way).
# Runs apt-get update at most once per call, and only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang-format
  libsdl2-dev libsdl2-mixer-dev libsqlite3-dev libcurl4-openssl-dev
  libtinyxml2-dev nlohmann-json3-dev libpng-dev
  libcairo2-dev libpango1.0-dev libfreetype-dev libmp3lame-dev libstb-dev fonts-noto-cjk pngquant
  libgtest-dev libgmock-dev libbenchmark-dev
  default-jdk-headless python3 xvfb xauth x11-utils desktop-file-utils appstream jwm strace
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # Several builds may share one machine: wait for another install to finish instead of failing.
  lock=(-o DPkg::Lock::Timeout=900)
  $SUDO apt-get "${lock[@]}" update -q
  $SUDO apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
