#!/usr/bin/env bash
# Installs what is missing, then builds and tests the two builds that must pass, one after the
# other. This is what CI runs on a clean machine.
#   sanitizer  build-test (BUILD_DIR): Debug with AddressSanitizer and UndefinedBehaviorSanitizer;
#              freed memory is scribbled, so a read of it fails even inside a library the
#              sanitizer does not instrument (the C++ library's tree walks, Qt).
#   release    build (RELEASE_BUILD_DIR): RelWithDebInfo, the tree scripts/run.sh builds the app
#              in, with its tests, which run on glibc's allocator.
# Both with warnings as errors.
# TEST_BUILDS names the builds to run ("sanitizer", "release", or both, the default). Each build is
# built and tested even when the other failed to build or failed a test; the script fails when
# either did, naming it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The main-road test drives the app through its automation socket, which only the uninstalled
# tavlio-test-driven carries; the app itself is built the same either way.
export TEST_AUTOMATION=ON
export QT_QPA_PLATFORM=offscreen
# Freed memory keeps its first 4 KiB scribbled in the sanitizer's quarantine: a stale pointer read
# from it leads nowhere sensible. The release build ignores these. A caller's own options come
# after these, so they win where they name the same option and leave the others in force.
export ASAN_OPTIONS="detect_leaks=0:max_free_fill_size=4096:free_fill_byte=190${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Most tests spend their time waiting (for timers, the sound server, the service double or the app
# under test), not computing, so a small machine runs more tests than it has cores: at least four
# at once. On more cores, one a core: more only makes each test slower. TEST_JOBS sets the number.
jobs=$(nproc)
test_jobs=${TEST_JOBS:-$((jobs < 4 ? 4 : jobs))}

failed=()
run_build() {
  local name=$1 dir=$2 type=$3 sanitize=$4
  echo "== $name build ($dir, $type) =="
  # A build that fails (a compile error) is named with the others at the end; the next build and
  # its tests still run.
  if ! BUILD_DIR=$dir BUILD_TYPE=$type SANITIZE=$sanitize bash scripts/build.sh; then
    failed+=("$name (did not build)")
  elif ! (cd "$dir" && ctest --output-on-failure --parallel "$test_jobs" --timeout 300); then
    failed+=("$name")
  fi
}

builds=${TEST_BUILDS:-sanitizer release}
for build in $builds; do
  case $build in
    sanitizer) run_build sanitizer "${BUILD_DIR:-build-test}" Debug 1 ;;
    release) run_build release "${RELEASE_BUILD_DIR:-build}" RelWithDebInfo 0 ;;
    *) echo "TEST_BUILDS names \"sanitizer\" and \"release\", not \"$build\"." >&2; exit 2 ;;
  esac
done
if ((${#failed[@]})); then
  list=$(printf ', %s' "${failed[@]}")
  echo "Failed: ${list:2}." >&2
  exit 1
fi
echo "Every test passed in: $builds."
