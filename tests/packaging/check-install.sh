#!/usr/bin/env bash
# Installs the build into a temporary prefix whose path holds a blank and checks it as a Linux
# desktop finds it: the program (without the test driver's automation socket), its desktop entry
# (validated, with the "tavlio:" scheme, starting the program by its full path), its AppStream
# description (validated) and its icon; then starts the installed program through its entry
# with gio, as the menu does, with the prefix's bin folder not on PATH. Beside it runs the
# program of another service (--local-server, as the demo runs); a second launch of either
# service finds its running instance. A "tavlio:" link given to another launch, as the desktop
# does when a browser opens one, is offered to both; with no sign-in waiting, each refuses it (a
# malformed one aloud) and the launch says so and fails, never becoming a second app; a link too
# long to hand over fails the launch aloud. With no app running, a launch with a link is the app.
# Usage: check-install.sh <build directory>
set -euo pipefail
build=$1
work=$(mktemp -d)
first="" demo=""
# Ends an app this test started; the one gio started is not this shell's child, so it is watched.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
}
cleanup() {
  stop "$first"
  stop "$demo"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix="$work/pre fix"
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
# The program by its full path, quoted as the Desktop Entry rules quote a path with a blank.
grep -qxF "Exec=\"$app\" %u" "$entry" ||
  { grep '^Exec=' "$entry"; fail "the entry does not start the installed program by its full path with the link"; }
grep -qxF "$prefix/share/applications/app.tavlio.Tavlio.desktop" "$build/install_manifest.txt" ||
  fail "the entry is not in install_manifest.txt, which the uninstall reads"
# Staged with DESTDIR, the entry names the program where it will be, not where it is staged.
DESTDIR=$work/stage cmake --install "$build" --prefix /opt/tavlio >/dev/null
grep -qx 'Exec=/opt/tavlio/bin/tavlio %u' "$work/stage/opt/tavlio/share/applications/app.tavlio.Tavlio.desktop" ||
  fail "the staged entry does not name the program at its installed place"
rm -rf "$work/stage"
grep -qx 'Icon=app.tavlio.Tavlio' "$entry" || { echo "FAIL: the entry names another icon"; exit 1; }
grep -q '<launchable type="desktop-id">app.tavlio.Tavlio.desktop</launchable>' "$metainfo" ||
  { echo "FAIL: the AppStream description launches another entry"; exit 1; }

# The installed program, in a home of its own inside the work folder.
mkdir -p -m 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export QT_QPA_PLATFORM=offscreen TAVLIO_SECRET_STORE=memory TAVLIO_RUNTIME=previews
"$app" --smoke-test
# A link with no app running starts the app, as any launch does, and says the link went unused.
"$app" "tavlio://auth/apple/callback?state=check-install" --smoke-test >"$work/alone.log" 2>&1 ||
  { cat "$work/alone.log"; fail "a link given with no app running did not start the app"; }
grep -q 'No Tavlio is running' "$work/alone.log" && grep -q '(runtime previews' "$work/alone.log" ||
  { cat "$work/alone.log"; fail "a link given with no app running did not say it went unused and start the app"; }

# The sockets the user's running instances listen at, one name a line.
sockets() { find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'tavlio*.socket' -printf '%f\n' | sort; }
# Waits until an instance listens at a socket besides those given; prints its name. Given the
# instance's pid, stops waiting when it ends.
new_socket() {  # <pid or ""> <log> <sockets before>
  local socket
  for _ in $(seq 1 300); do
    socket=$(comm -13 <(printf '%s\n' "$3" | sed '/^$/d') <(sockets) | head -n 1)
    [ -n "$socket" ] && { echo "$socket"; return; }
    [ -z "$1" ] || kill -0 "$1" 2>/dev/null || { cat "$2"; fail "the installed app stopped"; }
    sleep 0.1
  done
  cat "$2"
  fail "the running app does not listen at a socket of its own"
}

# As the desktop's menu starts it: gio runs the entry's Exec, with the prefix's bin folder not on
# PATH (Debian adds ~/.local/bin only at the next login).
PATH=/usr/bin:/bin gio launch "$entry" >"$work/first.log" 2>&1 ||
  { cat "$work/first.log"; fail "gio could not start the installed program from its entry"; }
hosted_socket=$(new_socket "" "$work/first.log" "")
# Not this shell's child: found by its program, which only this test's prefix holds.
for process in /proc/[0-9]*; do
  [ "$(readlink "$process/exe" 2>/dev/null)" = "$app" ] && first=${process#/proc/} && break
done
[ -n "$first" ] || { cat "$work/first.log"; fail "gio launch did not start the installed program"; }

# Another service's instance beside it, as the demo runs beside the installed app: it listens at
# a socket of its own rather than taking itself for a second launch of the first.
"$app" --local-server http://127.0.0.1:9 >"$work/demo.log" 2>&1 &
demo=$!
demo_socket=$(new_socket "$demo" "$work/demo.log" "$hosted_socket")
! grep -q 'Another instance is running' "$work/demo.log" ||
  { cat "$work/demo.log"; fail "the other service's app took the installed app for its own first instance"; }
# A second launch of either service still finds its first.
for service in "" "--local-server http://127.0.0.1:9"; do
  # shellcheck disable=SC2086
  "$app" $service --smoke-test >"$work/again.log" 2>&1 || true
  grep -q 'Another instance is running' "$work/again.log" ||
    { cat "$work/again.log"; fail "a second launch ($service) did not find its running instance"; }
done
[ "$(sockets)" = "$(printf '%s\n' "$demo_socket" "$hosted_socket" | sort)" ] ||
  fail "the running instances listen at $(sockets | tr '\n' ' '), not one socket each"

# What each running app printed, once each has printed what it is waited for.
expect_in_both() {  # <grep pattern> <count> <what failed>
  local log
  for log in "$work/first.log" "$work/demo.log"; do
    for _ in $(seq 1 100); do [ "$(grep -c "$1" "$log" || true)" -ge "$2" ] && break; sleep 0.1; done
    [ "$(grep -c "$1" "$log" || true)" -ge "$2" ] || { cat "$log"; fail "$3 ($log)"; }
  done
}

# As the desktop entry's Exec starts it for a link. No sign-in waits in either app: each is offered
# the link and answers that it did not take it; the launch says so and fails, never becoming an app.
if timeout 60 "$app" "tavlio://auth/apple/callback?state=check-install" >"$work/link.log" 2>&1; then
  cat "$work/link.log"; fail "a launch with a link that no sign-in waits for exited 0"
fi
grep -q 'No running Tavlio took the link' "$work/link.log" ||
  { cat "$work/link.log"; fail "the launch did not say that no running app took its link"; }
expect_in_both 'Ignored a sign-in callback: no sign-in is waiting for one' 1 "a running app was not offered the link"
# Any argument that starts with "tavlio:" is a link and reaches the running apps, however
# malformed (a bad escape, a space, a line break): each refuses it, saying so without its query,
# and the launch ends, never becoming an app.
malformed=("tavlio://auth/apple/callback?state=check-install&id_token=hidden-value%zz"
  "tavlio://auth/apple/callback?state=check-install&id_token=hidden value"
  $'tavlio://auth/apple/callback?state=check-install&id_token=hidden\nvalue')
for link in "${malformed[@]}"; do
  status=0
  timeout 20 "$app" "$link" >"$work/second.log" 2>&1 || status=$?
  if [ "$status" != 1 ] || ! grep -q 'No running Tavlio took the link' "$work/second.log"; then
    cat "$work/second.log"
    fail "a launch with a malformed tavlio: link did not end saying that no running app took it (status $status)"
  fi
done
expect_in_both '^⚠️ Refused a tavlio: link' ${#malformed[@]} "a running app did not refuse the malformed links aloud"
if grep -q 'hidden' "$work/first.log" "$work/demo.log"; then
  cat "$work/first.log" "$work/demo.log"; fail "a running app printed a link's query"
fi
# A link the socket cannot carry (over 64 KiB) is not delivered: the launch says so and fails.
long="tavlio://auth/apple/callback?state=$(head -c 70000 /dev/zero | tr '\0' a)"
if timeout 20 "$app" "$long" >"$work/long.log" 2>&1; then
  fail "a launch whose link could not be delivered exited 0"
fi
grep -q '64 KiB' "$work/long.log" || { cat "$work/long.log"; fail "the launch did not say why"; }
kill -0 "$first" 2>/dev/null || { cat "$work/first.log"; fail "the running app stopped"; }
kill -0 "$demo" 2>/dev/null || { cat "$work/demo.log"; fail "the other service's running app stopped"; }
[ "$(sockets)" = "$(printf '%s\n' "$demo_socket" "$hosted_socket" | sort)" ] ||
  fail "a launch with a link began to listen as an app: $(sockets | tr '\n' ' ')"
echo "PASS: installed under $prefix and validated"
