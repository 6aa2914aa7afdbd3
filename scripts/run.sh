#!/bin/sh
# Builds Vistrel and starts it; the arguments are passed to the program (a project file, -D..., -N).
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh --target vistrel
if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ] && [ -z "$QT_QPA_PLATFORM" ]; then
  echo "Vistrel is a desktop program and needs a display (X11 or Wayland)." >&2
  echo "Run it in a desktop session, or under Xvfb: xvfb-run sh scripts/run.sh" >&2
  exit 1
fi
BUILD="${VISTREL_BUILD_DIR:-build}"
# The build's starter device database is the all-users one (a per-user database that exists wins).
XDG_DATA_DIRS="$(pwd)/$BUILD/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
export XDG_DATA_DIRS
exec "$BUILD/vistrel" "$@"
