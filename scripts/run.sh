#!/usr/bin/env bash
# Installs what is missing, builds, starts the local service double with the demo data,
# and runs the app against it. Extra arguments go to the app (for example --smoke-test).
# The double listens on 127.0.0.1:8080 (TAVLIO_DEMO_PORT chooses another port).
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${TAVLIO_DEMO_PORT:-8080}
if ! [[ $PORT =~ ^[0-9]{1,5}$ ]] || ((10#$PORT < 1 || 10#$PORT > 65535)); then
  echo "TAVLIO_DEMO_PORT must be a port number from 1 to 65535, not '$PORT'." >&2
  exit 2
fi
PORT=$((10#$PORT))
# Whether anything answers on the double's address.
port_answers() { (: <>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }
port_taken() {
  echo "Port $PORT on 127.0.0.1 is taken, so the demo's service double cannot listen there:" \
    "another scripts/run.sh (or another program) is using it. Stop it first, or choose another" \
    "port with TAVLIO_DEMO_PORT (its demo keeps a sign-in of its own)." >&2
  exit 1
}
# Before anything starts: another run's double would answer this run's app, and a second app
# would open for nothing.
if port_answers; then port_taken; fi
bash scripts/install-deps.sh
export BUILD_DIR=${BUILD_DIR:-build} BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
# Only what the demo needs: the app, the service double and its demo data, not the test suites.
TARGETS="tavlio tavlio-service lessons_feed_fixture account_snapshot_fixture answer_clips_fixture demo_feed_fixture" bash scripts/build.sh
# The browser's way back from "Continue with Apple" is a tavlio: link: the build tree's app
# becomes this user's handler of them (TAVLIO_REGISTER_SCHEME=0 skips it; undo with
# bash scripts/register-scheme.sh --remove).
if [ "${TAVLIO_REGISTER_SCHEME:-1}" != 0 ]; then bash scripts/register-scheme.sh; fi
# The demo data: the account snapshot and the lessons feed the build generates. The double keeps
# who signed in beside them, so a sign-in kept in the keyring outlives a restart of the demo.
"$BUILD_DIR/tests/service/tavlio-service" --port "$PORT" --quiet --state "$BUILD_DIR/fixtures/identity-state.json" \
  "$BUILD_DIR/fixtures" &
SERVICE=$!
trap 'kill $SERVICE 2>/dev/null || true' EXIT
# The app starts once the double answers, and not when it ended instead (it says why; another
# program may have taken the port since the check above).
double_ended() {
  echo "The demo's service double stopped before it listened on 127.0.0.1:$PORT; the app was not started." >&2
  exit 1
}
until port_answers; do
  kill -0 "$SERVICE" 2>/dev/null || double_ended
  sleep 0.1
done
kill -0 "$SERVICE" 2>/dev/null || double_ended
# Sign-in goes to the double's identity side too (its key and Google client are the double's own).
DOUBLE="http://127.0.0.1:$PORT"
export TAVLIO_IDENTITY_API_KEY=identity-test-key TAVLIO_IDENTITY_URL="$DOUBLE/identity/v1" \
  TAVLIO_IDENTITY_TOKEN_URL="$DOUBLE/identity/v1/token" TAVLIO_GOOGLE_CLIENT_ID=google-client.apps.example \
  TAVLIO_GOOGLE_AUTHORIZE_URL="$DOUBLE/google/o/oauth2/auth" TAVLIO_GOOGLE_TOKEN_URL="$DOUBLE/google/token" \
  TAVLIO_APPLE_AUTHORIZE_URL="$DOUBLE/apple/auth/authorize" TAVLIO_APPLE_CALLBACK_URL="$DOUBLE/auth/apple/callback"
"$BUILD_DIR/src/Mac/tavlio" --local-server "$DOUBLE" "$@"
