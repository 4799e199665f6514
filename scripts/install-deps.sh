#!/usr/bin/env bash
# Installs every Debian package Lorvane needs to build, run, test and benchmark.
# Idempotent: asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache git
  # Qt 6: core, widgets, tests, SVG icons, web view
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-webchannel-dev
  qt6-webengine-dev-tools libqt6svg6 qt6-qpa-plugins
  # fontconfig, whose configuration the window reads on a thread of its own while it starts
  libfontconfig-dev
  # audio and video (FFTW for the Rubber Band built into the programs)
  libfftw3-dev libsndfile1-dev libpulse-dev
  # MIDI pedals (the ALSA sequencer)
  libasound2-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # programs run as child processes
  ffmpeg yt-dlp curl
  # tests: GoogleTest, a display for widget tests, a font to render text, the web view tests'
  # HTTPS certificate
  libgtest-dev libgmock-dev xvfb xauth fonts-dejavu-core python3 openssl
  # a private session bus for the media-player (MPRIS) tests
  dbus-daemon
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and its sanitizer runtimes
  clang libclang-rt-14-dev
  # benchmarks and desktop integration checks
  rubberband-cli desktop-file-utils appstream
  # the icons and logo rendered from SVG; the Debian package (CPack reads the binaries with these)
  librsvg2-bin dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
