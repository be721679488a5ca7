#!/usr/bin/env bash
# Configures and builds one build tree. BUILD_DIR (default build), BUILD_TYPE (default
# RelWithDebInfo); SANITIZE=1 adds AddressSanitizer and UndefinedBehaviorSanitizer; TARGETS limits
# the build to the named targets. TEST_AUTOMATION=ON (the default of a sanitizer build, the test
# build) also builds tavlio-test-driven, the app with the main-road test's automation socket,
# which is never installed; OFF leaves it and the main-road test out.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
SANITIZE=${SANITIZE:-0}
TEST_AUTOMATION=${TEST_AUTOMATION:-$([ "$SANITIZE" = 1 ] && echo ON || echo OFF)}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTAVLIO_WERROR=ON \
  -DTAVLIO_SANITIZE=$([ "$SANITIZE" = 1 ] && echo ON || echo OFF) -DTAVLIO_TEST_AUTOMATION="$TEST_AUTOMATION"
# TARGETS (space-separated) builds only those, e.g. what the demo needs.
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
