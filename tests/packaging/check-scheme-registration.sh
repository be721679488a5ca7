#!/usr/bin/env bash
# Registers a build tree's app as the handler of "tavlio:" links (scripts/register-scheme.sh)
# into a temporary home, the build tree's path holding a blank, and opens a link the ways a
# browser hands it on: xdg-open with no desktop running (xdg-utils' own lookup) and gio. Each
# must start the registered program with the link, whole. The program is a stand-in that
# writes down what it was given. Then the same with a data folder whose path holds a blank
# (gio; xdg-open without a desktop cannot run such a path), and the removal.
# Usage: check-scheme-registration.sh <source directory>
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No desktop: xdg-open takes its generic way, which looks up the scheme's handler itself.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER WAYLAND_DISPLAY
export DISPLAY=:0  # only read: the generic way asks handlers only when a display is named
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

build="$work/build tree"
mkdir -p "$build/src/Mac"
received=$work/received
cat >"$build/src/Mac/tavlio" <<STUB
#!/bin/sh
for argument in "\$@"; do printf '%s\n' "\$argument"; done >>"$received"
STUB
chmod +x "$build/src/Mac/tavlio"

fail() { echo "FAIL: $*"; exit 1; }

# Opens link with the given opener and waits for the program to write it down.
expect_opened() {
  local link=$1; shift
  rm -f "$received"
  timeout 30 "$@" "$link" || fail "$* '$link' exited with $?"
  for _ in $(seq 1 100); do [ -s "$received" ] && break; sleep 0.1; done
  [ -s "$received" ] || fail "$* '$link' did not start the registered program"
  [ "$(cat "$received")" = "$link" ] || fail "$* handed over '$(cat "$received")' instead of '$link'"
}

register() { BUILD_DIR=$build bash "$source_dir/scripts/register-scheme.sh" >/dev/null; }

export XDG_DATA_HOME=$work/data
register
entry=$XDG_DATA_HOME/applications/app.tavlio.Tavlio-build.desktop
desktop-file-validate "$entry" || fail "the entry does not validate"
[ "$(xdg-mime query default x-scheme-handler/tavlio)" = app.tavlio.Tavlio-build.desktop ] ||
  fail "the entry is not the default handler of tavlio: links"
link='tavlio://auth/apple/callback?state=A1-B2&code=c%2Fd'
expect_opened "$link" xdg-open
expect_opened "$link&via=gio" gio open

# A data folder with a blank: the entry quotes the launcher, as desktops read it.
export XDG_DATA_HOME="$work/data home"
register
desktop-file-validate "$XDG_DATA_HOME/applications/app.tavlio.Tavlio-build.desktop" ||
  fail "the quoting entry does not validate"
expect_opened "$link&via=gio-quoted" gio open

bash "$source_dir/scripts/register-scheme.sh" --remove >/dev/null
[ ! -e "$XDG_DATA_HOME/applications/app.tavlio.Tavlio-build.desktop" ] || fail "--remove left the entry"
[ ! -e "$XDG_DATA_HOME/app.tavlio.Tavlio-build" ] || fail "--remove left the launcher"
! grep -q '^x-scheme-handler/tavlio=' "$XDG_CONFIG_HOME/mimeapps.list" || fail "--remove left the association"
echo "PASS: xdg-open and gio start the registered program with the link"
