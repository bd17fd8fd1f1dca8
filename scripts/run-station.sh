#!/usr/bin/env bash
# Installs what is missing, builds the station and starts it in a demo program directory (sample
# employees, tester simulator on) unless a program directory is given. Without a display it is served
# over VNC on 127.0.0.1:5900.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DESD_TESTS=OFF -DESD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target esdlog

dir=${1:-$root/demo}
if [ ! -e "$dir/KESTROVA.INI" ] && [ -z "${1:-}" ]; then
    mkdir -p "$dir"
    cp -n "$root"/src/resources/demo/* "$dir"/
fi
cd "$dir"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM="vnc:size=1280x800:port=5900:addr=127.0.0.1"
    echo "No display: the station is served over VNC. Connect a VNC viewer to 127.0.0.1:5900."
fi
exec "$root/build/esdlog"
