#!/bin/sh
# Installs the Debian packages that building, running and testing Vistrel need, when any is missing.
# Runs apt-get as root, or through sudo for an ordinary user.
set -e
PKGS="cmake ninja-build g++ pkg-config qt6-base-dev zlib1g-dev libminizip-dev libgtest-dev libgmock-dev \
libbenchmark-dev fonts-liberation2 libeigen3-dev qt6-translations-l10n xvfb xauth poppler-utils imagemagick \
x11-apps openbox clang libclang-rt-14-dev locales"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing missing packages:$missing"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing
