#!/bin/sh
# Makes the window icon resources/iconify_icon.png from its drawing,
# resources/iconify_icon.svg. The PNG is committed; run this after changing
# the SVG. Needs rsvg-convert (Debian: librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "make_icon.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
  exit 1
fi
rsvg-convert --width 128 --height 128 --format png \
  --output "$here/resources/iconify_icon.png" "$here/resources/iconify_icon.svg"
