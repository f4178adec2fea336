#!/usr/bin/env bash
# Takes the window's screenshots under Xvfb: docs/window.png and docs/fit.png for the README,
# and readout.png and rubber_band.png of the plot area beside them in the build folder's
# screenshots/.
# Usage: scripts/screenshots.sh [build folder]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" -j 6 --target gui_screenshots
shots="$build/screenshots"
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
  "$build/tests/gui/gui_screenshots" "$shots"
mkdir -p "$root/docs"
cp "$shots/window.png" "$root/docs/window.png"
cp "$shots/fit.png" "$root/docs/fit.png"
echo "docs/window.png and docs/fit.png updated"
