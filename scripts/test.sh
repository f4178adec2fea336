#!/usr/bin/env bash
# Installs what is missing, builds everything (program, tests, benchmarks) and runs every test:
# the core tests, and the window tests both offscreen and under Xvfb. Fails if any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh

install_missing "${BUILD_PACKAGES[@]}" "${X_TEST_PACKAGES[@]}"
build_tree

provide_runtime_dir
trap '[ -z "$PRIVATE_RUNTIME_DIR" ] || rm -rf "$PRIVATE_RUNTIME_DIR"' EXIT

# The list is read whole before it is searched: a grep that stops at its first match would
# end ctest by SIGPIPE, which pipefail reports as a missing registration.
registered="$(ctest --test-dir "$BUILD_DIR" -N)"
if ! grep -q '_xvfb' <<<"$registered"; then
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
