#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service double with the demo fixtures,
# and runs the app against it. Extra arguments go to the app (for example --smoke-test).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export BUILD_DIR=${BUILD_DIR:-build} BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
bash scripts/build.sh
PORT=${TAVLIO_DEMO_PORT:-8080}
"$BUILD_DIR/tests/service/tavlio-service" --port "$PORT" --quiet tests/fixtures/service &
SERVICE=$!
trap 'kill $SERVICE 2>/dev/null || true' EXIT
sleep 0.5
"$BUILD_DIR/src/tavlio" --local-server "http://127.0.0.1:$PORT" "$@"
