#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail
PKGS=(
  cmake g++ make ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev librsvg2-dev librsvg2-bin libfontconfig-dev fonts-dejavu-core
  libbox2d-dev libopenal-dev libsqlite3-dev sqlite3 libcurl4-openssl-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openssl python3 clang-14 libclang-rt-14-dev
  libssl-dev libcpp-httplib-dev ca-certificates
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
