#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent: packages already present are skipped, so a second run does nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-multimedia-dev
  qt6-networkauth-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
  qtkeychain-qt6-dev qcoro-qt6-dev
  # The Secret Service behind qtkeychain: libsecret is loaded at run time (the qtkeychain
  # package does not depend on it); gnome-keyring and a D-Bus session serve the keychain test.
  libsecret-1-0 gnome-keyring dbus-daemon
  libsimdjson-dev libmimalloc-dev libboost1.81-dev libicu-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtmultimedia qt6-qpa-plugins
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good tzdata
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev fonts-noto-cjk
  libqrencode-dev lld
  # The installed desktop entry and AppStream description are validated by a test; the demo
  # registers the build tree's app for tavlio: links with xdg-mime, and a test opens a link
  # through xdg-open and gio.
  desktop-file-utils appstream xdg-utils libglib2.0-bin
  # Recorded answers: the demo's clips are made at build time (ffmpeg, espeak-ng); the playback
  # tests and benchmark play them to a private PulseAudio server's null sink and listen on its
  # monitor (pactl, parecord) for the level (sox).
  ffmpeg espeak-ng pulseaudio pulseaudio-utils sox
  # The TLS tests make their certificate authority with the openssl tool.
  openssl
  # The codec's fuzz target: clang with libFuzzer and the sanitizers' runtimes.
  clang-14 libclang-rt-14-dev
)
# Node.js with its npm is expected on the machine (the build fetches pinned icon and font
# packages with it); Debian's npm is not installed, as it conflicts with the Node.js there.

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All ${#PACKAGES[@]} packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
