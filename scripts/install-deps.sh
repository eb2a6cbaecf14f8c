#!/usr/bin/env bash
# Installs every package that building, running and testing knot needs (Debian 12).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev libqt6printsupport6 qt6-qpa-plugins libgl-dev
  libasound2-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  python3 python3-dbf python3-dbfread
  faketime xvfb xdotool x11-utils imagemagick strace
  mscompress desktop-file-utils poppler-utils
  libical-dev tzdata python3-icalendar python3-recurring-ical-events calcurse remind python3-vobject
  clang libclang-rt-14-dev
  libxcb-xfixes0-dev
  dpkg-dev lintian appstream man-db bash-completion file gdb
  at-spi2-core python3-pyatspi dbus dunst
  radicale vdirsyncer curl
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
