#!/usr/bin/env bash
# Configures and builds one build tree. BUILD_DIR (default build), BUILD_TYPE (default
# RelWithDebInfo); SANITIZE=1 adds AddressSanitizer and UndefinedBehaviorSanitizer; TARGETS limits
# the build to the named targets. TEST_AUTOMATION=ON (a new sanitizer tree's default; scripts/test.sh
# asks for it in both its trees) also builds tavlio-test-driven, the app with the main-road test's
# automation socket, which is never installed; OFF leaves it and the main-road test out.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
SANITIZE=${SANITIZE:-0}
# Unset, a tree keeps what it was configured with: scripts/run.sh's demo build then leaves the
# test driver that scripts/test.sh asked for in the same tree, rather than configuring it anew.
automation=()
if [ -n "${TEST_AUTOMATION:-}" ]; then
  automation=(-DTAVLIO_TEST_AUTOMATION="$TEST_AUTOMATION")
elif [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  automation=(-DTAVLIO_TEST_AUTOMATION=$([ "$SANITIZE" = 1 ] && echo ON || echo OFF))
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTAVLIO_WERROR=ON \
  -DTAVLIO_SANITIZE=$([ "$SANITIZE" = 1 ] && echo ON || echo OFF) "${automation[@]}"
# TARGETS (space-separated) builds only those, e.g. what the demo needs.
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
