#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a Linux desktop finds it: the
# program (without the test driver's automation socket), its desktop entry (validated, with the
# "tavlio:" scheme), its AppStream description (validated) and its icon; then starts the
# installed program, and hands a "tavlio:" link to a second launch, as the desktop does when a
# browser opens one: it must reach the running instance and exit, a malformed one too; a link
# too long to hand over fails the launch aloud.
# Usage: check-install.sh <build directory>
set -euo pipefail
build=$1
work=$(mktemp -d)
first=""
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; wait "$first" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

app=$prefix/bin/tavlio
entry=$prefix/share/applications/app.tavlio.Tavlio.desktop
metainfo=$prefix/share/metainfo/app.tavlio.Tavlio.metainfo.xml
icon=$prefix/share/icons/hicolor/scalable/apps/app.tavlio.Tavlio.svg
for file in "$app" "$entry" "$metainfo" "$icon"; do
  [ -s "$file" ] || { echo "FAIL: not installed: $file"; exit 1; }
done
[ -x "$app" ] || { echo "FAIL: $app is not executable"; exit 1; }

# The test driver's way in (a local socket named by an environment variable) is never part of
# what is installed, whatever the build was configured with.
if grep -q 'TAVLIO_AUTOMATION_SOCKET' "$app"; then
  echo "FAIL: the installed program carries the test automation socket (its variable's name)"; exit 1
fi
if nm -C "$app" | grep 'Automation::' >/dev/null; then
  echo "FAIL: the installed program carries the test automation socket (its code)"; exit 1
fi

desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"
grep -qx 'MimeType=x-scheme-handler/tavlio;' "$entry" || { echo "FAIL: no tavlio: scheme in $entry"; exit 1; }
grep -qx 'Exec=tavlio %u' "$entry" || { echo "FAIL: the entry does not start the installed program with the link"; exit 1; }
grep -qx 'Icon=app.tavlio.Tavlio' "$entry" || { echo "FAIL: the entry names another icon"; exit 1; }
grep -q '<launchable type="desktop-id">app.tavlio.Tavlio.desktop</launchable>' "$metainfo" ||
  { echo "FAIL: the AppStream description launches another entry"; exit 1; }

# The installed program, in a home of its own inside the work folder.
mkdir -p -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export QT_QPA_PLATFORM=offscreen TAVLIO_SECRET_STORE=memory TAVLIO_RUNTIME=previews
"$app" --smoke-test

"$app" >"$work/first.log" 2>&1 &
first=$!
for _ in $(seq 1 300); do
  [ -S "$XDG_RUNTIME_DIR/tavlio.socket" ] && break
  kill -0 "$first" 2>/dev/null || { cat "$work/first.log"; echo "FAIL: the installed app stopped"; exit 1; }
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/tavlio.socket" ] || { cat "$work/first.log"; echo "FAIL: the running app does not listen"; exit 1; }
# As the desktop entry's "Exec=tavlio %u" starts it for a link.
if ! timeout 60 "$app" "tavlio://auth/apple/callback?state=check-install"; then
  echo "FAIL: a second launch with a tavlio: link did not hand it over"
  exit 1
fi
# Any argument that starts with "tavlio:" is a link and reaches the running app, however
# malformed (a bad escape, a space, a line break): the second launch hands it over and ends, never
# becoming a second app; the running app refuses it, saying so without its query.
malformed=("tavlio://auth/apple/callback?state=check-install&id_token=hidden-value%zz"
  "tavlio://auth/apple/callback?state=check-install&id_token=hidden value"
  $'tavlio://auth/apple/callback?state=check-install&id_token=hidden\nvalue')
for link in "${malformed[@]}"; do
  if ! timeout 20 "$app" "$link" >"$work/second.log" 2>&1; then
    cat "$work/second.log"
    echo "FAIL: a second launch with a malformed tavlio: link did not hand it over and end"
    exit 1
  fi
done
refusals() { grep -c '^⚠️ Refused a tavlio: link' "$work/first.log" || true; }
for _ in $(seq 1 100); do [ "$(refusals)" -ge ${#malformed[@]} ] && break; sleep 0.1; done
[ "$(refusals)" -ge ${#malformed[@]} ] ||
  { cat "$work/first.log"; echo "FAIL: the running app did not refuse the malformed links aloud"; exit 1; }
if grep -q 'hidden' "$work/first.log"; then
  cat "$work/first.log"; echo "FAIL: the running app printed a link's query"; exit 1
fi
# A link the socket cannot carry (over 64 KiB) is not delivered: the launch says so and fails.
long="tavlio://auth/apple/callback?state=$(head -c 70000 /dev/zero | tr '\0' a)"
if timeout 20 "$app" "$long" >"$work/long.log" 2>&1; then
  echo "FAIL: a launch whose link could not be delivered exited 0"; exit 1
fi
grep -q '64 KiB' "$work/long.log" || { cat "$work/long.log"; echo "FAIL: the launch did not say why"; exit 1; }
kill -0 "$first" 2>/dev/null || { cat "$work/first.log"; echo "FAIL: the running app stopped"; exit 1; }
echo "PASS: installed under $prefix and validated"
