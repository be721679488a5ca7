#!/usr/bin/env bash
# Makes the build tree's app the current user's handler of "tavlio:" links: a user-level
# desktop entry and the default handler for x-scheme-handler/tavlio. The browser's way back
# from "Continue with Apple" then reaches the app that scripts/run.sh started (a second launch
# hands the link to the running one and exits).
#   bash scripts/register-scheme.sh           register $BUILD_DIR/src/Mac/tavlio (BUILD_DIR=build)
#   bash scripts/register-scheme.sh --remove  undo: remove the entry and the association
set -euo pipefail
cd "$(dirname "$0")/.."
id=app.tavlio.Tavlio-build.desktop
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mimeapps=${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list
entry=$applications/$id

if [ "${1:-}" = "--remove" ]; then
  rm -f "$entry"
  if [ -f "$mimeapps" ]; then sed -i "\\|^x-scheme-handler/tavlio=$id;\\?\$|d" "$mimeapps"; fi
  update-desktop-database -q "$applications" 2>/dev/null || true
  echo "tavlio: links are no longer opened by the build tree's app."
  exit 0
fi

app=$(realpath "${BUILD_DIR:-build}/src/Mac/tavlio")
[ -x "$app" ] || { echo "No app at $app: build it first (bash scripts/run.sh does)." >&2; exit 1; }
mkdir -p "$applications"
cat >"$entry" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tavlio (build tree)
Comment=Receives tavlio: links for the app started by scripts/run.sh
Exec="$app" %u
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
