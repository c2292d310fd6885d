#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# when they are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the check that the X display opens, before the toolkit would abort on it
  libxcb1-dev
  # sound through ALSA (without it the program builds silent)
  libasound2-dev
  # the records database
  libsqlite3-dev
  # the offscreen and remote-framebuffer screens the tests run the program on
  qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  # the Debian package: cpack reads the program's library needs with these
  dpkg-dev file
  # the faces the program asks for by name
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-liberation2
)
if [ "${ZV_EXTRA_PACKAGES:-}" != "" ]; then
  read -r -a extra <<<"$ZV_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "zorvanta: these Debian packages are missing (install them or their equivalents): ${missing[*]}" >&2
  exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "zorvanta: these Debian packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "zorvanta: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
