#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# when they are missing, and generates the locales the caller names. Uses
# sudo when not run as root.
#
#   ZV_EXTRA_PACKAGES="a b"        more packages
#   ZV_LOCALES="ja_JP.UTF-8"       locales to generate when missing (package locales)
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
  # the statistics window's charts (Qt Charts needs the OpenGL module's CMake files)
  qt6-charts-dev libqt6opengl6-dev
  # the readings of a text of one's own: MeCab and its IPADIC dictionary
  libmecab-dev mecab-ipadic-utf8
  # fonts are matched by their family names through fontconfig
  libfontconfig-dev
  # the offscreen and remote-framebuffer screens the tests run the program on
  qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  # the benchmarks' measurements in a real window: damage and synthetic keys
  libxcb-damage0-dev libxcb-xtest0-dev
  # the Debian package: cpack reads the program's library needs with these
  dpkg-dev file
  # the faces the program asks for by name (IPA P Gothic, the dialogs' and
  # menus' face, comes with IPA Gothic)
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-liberation2
  # the toolkit's own texts (the file dialog, standard buttons) in Japanese
  qt6-translations-l10n
)
if [ "${ZV_EXTRA_PACKAGES:-}" != "" ]; then
  read -r -a extra <<<"$ZV_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi
locales=()
if [ "${ZV_LOCALES:-}" != "" ]; then
  read -r -a locales <<<"$ZV_LOCALES"
  packages+=(locales)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# "ja_JP.UTF-8" is listed by locale -a as "ja_JP.utf8".
locale_present() {
  local wanted
  wanted=$(printf '%s' "$1" | tr 'A-Z' 'a-z' | sed 's/utf-8$/utf8/')
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$wanted"
}
missing_locales=()
for l in "${locales[@]}"; do
  if ! locale_present "$l"; then missing_locales+=("$l"); fi
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "zorvanta: these Debian packages or locales are missing (install them or their equivalents): ${missing[*]} ${missing_locales[*]}" >&2
  exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "zorvanta: these Debian packages or locales are missing and there is no sudo to install them: ${missing[*]} ${missing_locales[*]}" >&2
    exit 1
  fi
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "zorvanta: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
for l in "${missing_locales[@]}"; do
  echo "zorvanta: generating the locale $l" >&2
  # Debian's locale-gen builds the locales named in /etc/locale.gen.
  if ! grep -q "^${l} " /etc/locale.gen 2>/dev/null; then
    echo "${l} ${l##*.}" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
done
