#!/usr/bin/env bash
# The built program keeps a developer server's sign-in apart from the hosted service's, and what
# a design-time preview writes apart from both. A sign-in of the hosted service is kept in the
# data folder (its profile; its token would be in the keychain item of the same service): the
# program started against a local server (--local-server, as scripts/run.sh starts the demo)
# must not take it up, and keeps what it writes in folders of its own; started for the hosted
# service it takes it up as before.
# Usage: check-service-scope.sh <tavlio program>
set -euo pipefail
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export QT_QPA_PLATFORM=offscreen TAVLIO_SECRET_STORE=memory
fail() { echo "FAIL: $*"; exit 1; }

hosted=$XDG_DATA_HOME/Tavlio/Tavlio
mkdir -p "$hosted"
printf '{"uid":"hosted-user-7","email":"hosted@example.com","providerIds":["google.com"]}' >"$hosted/identity-user.json"

# The window stays for a moment (--screenshot), long enough for the kept sign-in to be read.
# What the program printed is judged, not how it exited (a sanitizer's report at exit).
run() { timeout 120 "$app" "$@" --screenshot "$work/window.png" >"$work/run.log" 2>&1 || true; cat "$work/run.log"; }

demo=$(run --local-server http://127.0.0.1:9)
grep -q "Auth user changed: nil" <<<"$demo" || { echo "$demo"; fail "the demo's run did not start signed out"; }
! grep -q "hosted-user-7" <<<"$demo" || { echo "$demo"; fail "the demo's run took up the hosted service's sign-in"; }
[ -d "$XDG_DATA_HOME/Tavlio/Tavlio-http-127.0.0.1-9" ] || fail "the demo's run has no data folder of its own"
[ "$(ls "$hosted")" = identity-user.json ] || fail "the demo's run wrote into the hosted service's folder: $(ls "$hosted")"

# A design-time preview writes what a run writes (the sample lessons it saw): into a scope of its
# own, never into the hosted service's defaults. A named preview of the shelves, then the
# previews' window itself, which opens on the sample shelves.
hosted_config=$XDG_CONFIG_HOME/Tavlio/Tavlio
previews_config=$XDG_CONFIG_HOME/Tavlio/Tavlio-previews
mkdir -p "$hosted_config"
printf '{"authedGivenName":"Hosted"}' >"$hosted_config/defaults.json"
cp "$hosted_config/defaults.json" "$work/hosted-defaults.json"
for preview in "--preview=Loaded" ""; do
  rm -rf "$previews_config"
  previews_run=$(TAVLIO_RUNTIME=previews run $preview)
  cmp -s "$hosted_config/defaults.json" "$work/hosted-defaults.json" ||
    { echo "$previews_run"; fail "the previews' run ${preview:-of the window} wrote into the hosted service's defaults: $(cat "$hosted_config/defaults.json")"; }
  grep -q '"seenFeedLessonIds"' "$previews_config/defaults.json" 2>/dev/null ||
    { echo "$previews_run"; fail "the previews' run ${preview:-of the window} kept no samples it saw in a scope of its own"; }
done

hosted_run=$(run)
grep -q "Auth user changed: hosted-user-7" <<<"$hosted_run" || { echo "$hosted_run"; fail "the hosted service's run lost its sign-in"; }
echo "PASS: the demo's and the previews' runs keep their own folders; the hosted service's run keeps its sign-in"
