#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Quibrex window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing "${BUILD_PACKAGES[@]}"
build_tree
exec "$BUILD_DIR/quibrex"
