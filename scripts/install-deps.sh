#!/usr/bin/env bash
# Installs the Debian packages the station, its tests and its benchmarks need; quick when all are there.
set -euo pipefail
packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libqt6svg6
    libcups2-dev libssl-dev libx11-dev cups cups-client
    libgtest-dev libgmock-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    fonts-liberation2 fonts-urw-base35
    xvfb xauth xdotool openbox wmctrl x11-utils imagemagick socat poppler-utils ntpsec-ntpdate x11vnc
    xdg-utils xclip
    libgmime-3.0-dev msmtp msmtp-mta python3-aiosmtpd
    mawk
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
