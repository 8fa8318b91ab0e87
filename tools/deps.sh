#!/bin/sh
# Installs the Debian packages that building and testing MIQOR needs
# (only the missing ones), with sudo when not root.
set -e
PKGS="build-essential cmake ninja-build pkg-config qt6-base-dev libcups2-dev qt6-base-dev-tools libgl-dev
 googletest libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk libmpfr-dev libgmp-dev
 python3 lua5.4 dc hyperfine libxbyak-dev valgrind xvfb xauth qt6-translations-l10n
 qt6-serialport-dev socat dpkg-dev poppler-utils
 qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
 libqt6sql6-sqlite libqt6sql6-psql libshp-dev
 postgresql-15 qtkeychain-qt6-dev libfreexl-dev pxlib-dev mdbtools-dev libqt6sql6-odbc unixodbc-dev odbc-postgresql libsqliteodbc python3-xlwt
 xdg-utils dbus clang-format"
missing=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
