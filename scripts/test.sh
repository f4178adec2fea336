#!/usr/bin/env bash
# Installs what is missing, builds everything (program, tests, benchmarks) and runs every test:
# the core tests, and the window tests both offscreen and under Xvfb. Fails if any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing "${BUILD_PACKAGES[@]}" "${X_TEST_PACKAGES[@]}"
build_tree

# Qt wants a private runtime folder; a fresh machine running as root has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  chmod 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

if ! ctest --test-dir "$BUILD_DIR" -N | grep -q '_xvfb'; then
  echo "error: the window tests under Xvfb are not registered (is xvfb-run installed?)" >&2
  exit 1
fi

log="$(mktemp)"
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" 2>&1 | tee "$log" || status=$?
echo
echo "== ctest summary =="
grep -E 'tests passed|tests failed|Total Test time|^\s+[0-9]+ - .*\((Failed|Timeout|Not Run|SEGFAULT|Subprocess)' "$log" || true
rm -f "$log"
exit "$status"
