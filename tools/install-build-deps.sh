#!/usr/bin/env bash
# Installs the Debian packages the game needs to build and test, when any is missing.
# Used by ./play and ./check; safe to run again (it does nothing when everything is there).
# It says what it installs and one line per stage; the package tool's own output goes to
# build/install-build-deps.log, shown when a stage fails.
# With --web also what the browser page needs (./play --web and ./check).
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libpulse-dev libpng-dev googletest libgtest-dev libbenchmark-dev
  # the font the build converts the console font from
  xfonts-terminus
  # for the tests of the installed game and its Debian package
  desktop-file-utils appstream groff-base man-db lintian dpkg-dev file binutils devscripts
  # for the test that records a session in the window under a virtual display
  xvfb xdotool
  # for the tests of full screen and resizes under a window manager, and of the window's icon
  # and class (xwininfo, xprop)
  openbox x11-utils
  # for the test of the window on a Wayland compositor
  weston
  # for the tests of the text console on terminals of other sizes
  tmux
  # for the fuzz targets (libFuzzer, AddressSanitizer, UBSan)
  clang libclang-rt-14-dev
  # the hall of fame server: HTTP, JSON, SHA-256, its two databases and its replays' sandbox
  libcpp-httplib-dev nlohmann-json3-dev libssl-dev libsqlite3-dev libpq-dev libseccomp-dev
  # for its tests on private PostgreSQL clusters (bench/hall/ also wants wrk and nginx-light,
  # which it asks for itself)
  postgresql-15)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# For the tests of the sound output through a private PulseAudio server. A desktop whose sound
# server is PipeWire's keeps it: installing PulseAudio would replace it, so those tests are skipped.
if installed pulseaudio || ! installed pipewire-pulse; then
  packages+=(pulseaudio pulseaudio-utils)
fi
# For the same tests through a private PipeWire and its server for PulseAudio clients. Only the
# servers: pipewire-audio-client-libraries and pipewire-alsa would take PulseAudio's and ALSA's
# places on this machine, so they are left out.
packages+=(pipewire pipewire-pulse wireplumber dbus)
if [ "${1:-}" = --web ]; then
  # the browser page: Emscripten (its optimizer needs acorn) and the browser its test drives
  packages+=(emscripten node-acorn chromium)
fi

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

cannot_install() {
  echo "Missing packages: ${missing[*]}; $1, so install them as root: apt-get install ${missing[*]}" >&2
  exit 1
}
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
  # sudo may ask for a password: that happens here, on the terminal, before any output is logged.
  if ! sudo -n true 2>/dev/null; then
    [ -t 0 ] || cannot_install "sudo needs a password and there is no terminal to ask for it"
    echo "Installing the missing packages needs root: sudo asks for your password." >&2
    sudo -v || cannot_install "sudo did not give root"
  fi
else
  cannot_install "this is not root and there is no sudo"
fi

log_folder="$(cd "$(dirname "$0")/.." && pwd)/build"
mkdir -p "$log_folder"
log=$log_folder/install-build-deps.log
: >"$log"
echo "Installing ${#missing[@]} missing packages: ${missing[*]} (log: $log)" >&2

stage() {  # stage WHAT COMMAND...: one line, the command's output in the log
  local what=$1
  shift
  echo "  $what..." >&2
  if ! "$@" >>"$log" 2>&1 </dev/null; then
    tail -n 40 "$log" >&2
    echo "Installing the packages failed while $what; the whole log is in $log." >&2
    exit 1
  fi
}
stage "updating the package lists" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
stage "downloading and installing the packages" "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
# Installed, pipewire-pulse enables its socket for every user's session, where at the next login it
# would take the place of the desktop's PulseAudio; the tests start it by hand, so it is disabled
# again where PulseAudio is installed.
if [[ " ${missing[*]} " == *" pipewire-pulse "* ]] && installed pulseaudio && command -v systemctl >/dev/null; then
  "${as_root[@]}" systemctl --global disable pipewire-pulse.socket pipewire-pulse.service >>"$log" 2>&1 || true
fi
echo "  done." >&2
