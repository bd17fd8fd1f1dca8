#!/usr/bin/env bash
# Installs what is missing, builds the station and starts it in a demo program directory (sample
# employees, tester simulator on, a label printer of its own whose labels land in demo/labels) unless a
# program directory is given. Without a display it runs on Xvfb, served over VNC (x11vnc) on 127.0.0.1:VNC_PORT
# (default 5900).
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
# The help texts, also for a demo made before they came with it.
[ -z "${1:-}" ] && cp -n "$root"/src/resources/demo/{HELP,NETWORK,HelpAutoGen,HelpVacation}.TXT "$dir"/
cd "$dir"
# The demo has no tester: a pseudo-terminal pair stands in for its port, so that start-up finds COM1.
if [ -z "${1:-}" ] && [ ! -e COM1 ] && command -v socat >/dev/null; then
    socat pty,raw,echo=0,link=COM1 pty,raw,echo=0,link=TESTER-SIDE &
    socat_pid=$!
    trap 'kill $socat_pid 2>/dev/null; rm -f COM1 TESTER-SIDE' EXIT
    for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e COM1 ] && break; sleep 0.2; done
fi
# Without a display the station runs on an X display of its own (Xvfb), served by x11vnc.
serve=()
port=${VNC_PORT:-5900}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    serve=("$root/scripts/vnc-serve.sh" "$port")
fi
station=("$root/build/esdlog")
# The demo prints its pass labels on a printer of its own, whose jobs land as files in the demo folder.
[ -z "${1:-}" ] && station=("$root/scripts/demo-printer.sh" "$dir" -- "${station[@]}")
if [ ${#serve[@]} -eq 0 ]; then
    "${station[@]}"
    exit
fi
# The viewer is told where to connect once the server there is this station's own, which vnc-serve.sh says by
# printing the port. Ctrl-C ends the station through vnc-serve.sh, and what it prints meanwhile still shows.
announce() {
    trap '' INT
    local line
    while IFS= read -r line; do
        printf '%s\n' "$line"
        if [ "$line" = "VNC_PORT=$port" ]; then
            echo "No display: the station is served over VNC. Connect a VNC viewer to 127.0.0.1:$port."
            break
        fi
    done
    exec cat
}
"${serve[@]}" "${station[@]}" | announce
