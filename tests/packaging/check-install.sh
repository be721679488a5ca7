#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a Linux desktop finds it: the
# program, its desktop entry (validated, with the "tavlio:" scheme), its AppStream description
# (validated) and its icon; then starts the installed program, and hands a "tavlio:" link to a
# second launch, as the desktop does when a browser opens one: it must reach the running
# instance and exit.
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
kill -0 "$first" 2>/dev/null || { cat "$work/first.log"; echo "FAIL: the running app stopped"; exit 1; }
echo "PASS: installed under $prefix and validated"
