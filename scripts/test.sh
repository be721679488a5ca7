#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and both sanitizers, and runs
# every test. This is what CI runs on a clean machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export BUILD_DIR=${BUILD_DIR:-build-test} BUILD_TYPE=${BUILD_TYPE:-Debug} SANITIZE=${SANITIZE:-1}
# The main-road test drives the app through its automation socket, which only the uninstalled
# tavlio-test-driven carries.
export TEST_AUTOMATION=ON
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Most tests spend their time waiting (for timers, the sound server, the service double or the app
# under test), not computing, so a small machine runs more tests than it has cores: at least four
# at once. On more cores, one a core: more only makes each test slower. TEST_JOBS sets the number.
jobs=$(nproc)
cd "$BUILD_DIR" && ctest --output-on-failure --parallel "${TEST_JOBS:-$((jobs < 4 ? 4 : jobs))}" --timeout 300
