#!/usr/bin/env bash
# Makes the build tree's app the current user's handler of "tavlio:" links: a user-level
# desktop entry and the default handler for x-scheme-handler/tavlio. The browser's way back
# from "Continue with Apple" then reaches the app that scripts/run.sh started (a second launch
# hands the link to the running one and exits).
#   bash scripts/register-scheme.sh           register $BUILD_DIR/src/Mac/tavlio (BUILD_DIR=build)
#   bash scripts/register-scheme.sh --remove  undo: remove the entry, its launcher and the association
#
# The entry starts a small launcher kept in the user's data folder, not the build tree's
# program itself: openers read Exec differently. xdg-open without a desktop (xdg-utils 1.1.3)
# takes Exec's first word literally, quotes and all, and splits the rest at blanks, so it can
# run only a bare path; gio and the desktops follow the Desktop Entry quoting rules. A launcher
# at a path without blanks or quoting characters reads the same to all of them, wherever the
# build tree lies.
set -euo pipefail
cd "$(dirname "$0")/.."
id=app.tavlio.Tavlio-build.desktop
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
applications=$data_home/applications
mimeapps=${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list
entry=$applications/$id
launcher_dir=$data_home/app.tavlio.Tavlio-build
launcher=$launcher_dir/tavlio-build

if [ "${1:-}" = "--remove" ]; then
  rm -f "$entry" "$launcher"
  rmdir "$launcher_dir" 2>/dev/null || true
  if [ -f "$mimeapps" ]; then sed -i "\\|^x-scheme-handler/tavlio=$id;\\?\$|d" "$mimeapps"; fi
  update-desktop-database -q "$applications" 2>/dev/null || true
  echo "tavlio: links are no longer opened by the build tree's app."
  exit 0
fi

app=$(realpath "${BUILD_DIR:-build}/src/Mac/tavlio")
[ -x "$app" ] || { echo "No app at $app: build it first (bash scripts/run.sh does)." >&2; exit 1; }

# The program's path as one word of a shell command: in single quotes, a quote inside as '\''.
quoted_app="'${app//\'/\'\\\'\'}'"
mkdir -p "$launcher_dir" "$applications"
printf '#!/bin/sh\n# Opens tavlio: links in the build tree'"'"'s app (written by scripts/register-scheme.sh).\nexec %s "$@"\n' \
  "$quoted_app" >"$launcher.new"
chmod 755 "$launcher.new"
mv -f "$launcher.new" "$launcher"

# Exec: the launcher's path bare when nothing in it needs quoting (what every opener runs);
# else quoted by the Desktop Entry rules, which gio and the desktops follow but xdg-open
# without a desktop does not.
if [[ "$launcher" =~ ^[A-Za-z0-9/._+,:@=-]+$ ]]; then
  exec_line="$launcher %u"
else
  # Inside the quotes \ " ` $ take a backslash; the key file then doubles every backslash;
  # a literal % is %%.
  escaped=$(printf '%s' "$launcher" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
  exec_line="\"$escaped\" %u"
  echo "warning: $launcher holds characters that xdg-open without a desktop cannot run; gio and desktops can." >&2
fi

cat >"$entry" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tavlio (build tree)
Comment=Receives tavlio: links for the app started by scripts/run.sh
Exec=$exec_line
Terminal=false
NoDisplay=true
MimeType=x-scheme-handler/tavlio;
ENTRY
update-desktop-database -q "$applications" 2>/dev/null || true
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default "$id" x-scheme-handler/tavlio
else
  # What xdg-mime writes: the default handler in the user's mimeapps.list.
  mkdir -p "$(dirname "$mimeapps")"
  [ -f "$mimeapps" ] || printf '[Default Applications]\n' >"$mimeapps"
  sed -i "\\|^x-scheme-handler/tavlio=|d" "$mimeapps"
  sed -i "/^\\[Default Applications\\]/a x-scheme-handler/tavlio=$id" "$mimeapps"
fi
echo "tavlio: links now open $app (undo: bash scripts/register-scheme.sh --remove)."
