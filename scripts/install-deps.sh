#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing QM-7104 need, and any extra
# packages named as arguments (the screenshot and CPU scripts ask for imagemagick).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
    portaudio19-dev libasound2-dev alsa-utils
    libgtest-dev libgmock-dev libbenchmark-dev
    # Fuzz targets (libFuzzer comes with clang's runtime package).
    clang libclang-rt-14-dev
    # Sound-server input, sound files and their rate conversion.
    libpulse-dev libsndfile1-dev libsamplerate0-dev
    # The spectrum analyzer's transform (single precision).
    libfftw3-dev
    # A private sound server for the end-to-end input tests; pdftotext for the printout tests.
    pulseaudio pulseaudio-utils poppler-utils
    # The same tests on PipeWire, with its PulseAudio protocol server and a session bus of its own.
    pipewire pipewire-pulse wireplumber dbus-daemon
    # The installed-tree test checks the menu entry and the software-centre description, reads
    # the man pages with groff, and builds and unpacks the Debian package.
    desktop-file-utils appstream groff-base dpkg-dev file
    # End-to-end tests take pictures of the real windows with import.
    imagemagick
    xvfb xauth x11-utils xdotool sox
    # The remote-control end-to-end test drives the program as a lab script does, via PyVISA.
    python3 python3-pyvisa python3-pyvisa-py
    # The README's netcat example is run as written (nc -N shuts its sending side).
    netcat-openbsd
    # A window manager for the end-to-end test that closes windows as a desktop closes them.
    openbox
    # The face's lettering; without them the status line falls back to a wider font.
    fonts-urw-base35 fonts-dejavu-core
    "$@"
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
