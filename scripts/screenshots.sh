#!/usr/bin/env bash
# Takes the window's screenshots under Xvfb, in a settings folder of their own. For the README:
# docs/window.png, fit.png, menu.png (the File menu open), tooltip.png (C2's tooltip), help.png
# (the help page), coil.png (a real-sized coil, its frequencies in the status bar) and
# geometry.png (the geometry dialog on a real-sized coil, its tap tuned), sparkgap.png (a
# real-sized coil whose gap goes out at the first notch) and driven.png (a half bridge's burst
# stopped by its current limit). Beside them
# in the build folder's screenshots/: the plot area's readout.png and rubber_band.png, the coil's
# first 12 us zoomed (zoom.png), two cursors over one beat (cursors.png), the light background
# (light.png), and the window at a device pixel ratio of 2 (hidpi.png).
# Usage: scripts/screenshots.sh [build folder]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
source "$root/scripts/common.sh"
cmake --build "$build" -j 6 --target gui_screenshots
shots="$build/screenshots"
provide_private_settings
trap 'rm -rf "$PRIVATE_SETTINGS_DIR"' EXIT
xvfb-run -a -s "-screen 0 1920x1200x24" env QT_QPA_PLATFORM=xcb \
  "$build/tests/gui/gui_screenshots" "$shots"
rm -rf "${PRIVATE_SETTINGS_DIR:?}"/*
xvfb-run -a -s "-screen 0 2560x1600x24" env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 \
  "$build/tests/gui/gui_screenshots" "$shots" hidpi
mkdir -p "$root/docs"
cp "$shots/window.png" "$root/docs/window.png"
cp "$shots/fit.png" "$root/docs/fit.png"
for shot in menu tooltip help coil geometry sparkgap driven; do cp "$shots/$shot.png" "$root/docs/$shot.png"; done
echo "docs/window.png, fit.png, menu.png, tooltip.png, help.png, coil.png, geometry.png, sparkgap.png and driven.png updated"
