#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb) with a window manager (openbox), as on a plant's
# desktop, and serves that display over VNC with x11vnc, listening on 127.0.0.1:PORT only, without a password.
# The command runs on X11 as at a plant, and x11vnc sends each viewer the pixels in the format that viewer asks
# for. Prints "DISPLAY=:N" and "VNC_PORT=PORT" once the display, the window manager and the server are up, the
# server being x11vnc itself and not another program that listens on PORT; all end with the command.
#   scripts/vnc-serve.sh PORT COMMAND [ARGS...]      (VNC_SIZE sets the screen, default 1280x800)
set -euo pipefail
port=$1
shift
refuse() {
    echo "Cannot serve VNC on 127.0.0.1:$port: $1. Choose a free port with VNC_PORT." >&2
    exit 1
}
if ! [[ $port =~ ^[1-9][0-9]{0,4}$ ]] || ((port > 65535)); then
    refuse "not a port number"
fi
size=${VNC_SIZE:-1280x800}
for tool in Xvfb x11vnc openbox xprop; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done

xvfb_pid=
wm_pid=
vnc_pid=
command_pid=
# The command ends as it does at a signal; a server that lingers is killed, so that none outlives the display.
cleanup() {
    if [ -n "$command_pid" ]; then
        kill "$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    for pid in $vnc_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 30); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# A display number whose lock and socket are both absent; should another server take it first, the next. The
# display is ours once its lock names our Xvfb: a socket alone may be another server's, started at the same time.
ours() { [ -e "/tmp/.X11-unix/X$1" ] && [ "$(tr -d ' ' <"/tmp/.X$1-lock" 2>/dev/null)" = "$xvfb_pid" ]; }
display=
for n in $(seq 20 99); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        ours "$n" && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && ours "$n"; then
        display=":$n"
        break
    fi
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
[ -n "$display" ] || { echo "no free X display for Xvfb" >&2; exit 1; }

# The window manager gives the keyboard to the window clicked and frames the windows that have a title bar.
# It manages the screen once it has set the root window's _NET_SUPPORTING_WM_CHECK.
DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
managed=
for _ in $(seq 100); do
    kill -0 "$wm_pid" 2>/dev/null || break
    if DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        managed=1
        break
    fi
    sleep 0.1
done
[ -n "$managed" ] || { echo "openbox does not manage the display $display" >&2; exit 1; }

# IPv4 loopback only: without -rfbportv6 -1 the server also listens on every IPv6 address.
x11vnc -display "$display" -rfbport "$port" -rfbportv6 -1 -listen 127.0.0.1 -localhost -noipv6 -nopw -forever \
    -shared -quiet >/dev/null 2>&1 &
vnc_pid=$!
# The inodes of the sockets that listen on PORT, IPv4 and IPv6, as the kernel lists them.
listeners() {
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
        awk -v port="$(printf ':%04X' "$port")" '$4 == "0A" && substr($2, length($2) - 4) == port { print $10 }'
}
# Whether one of them is x11vnc's own: a viewer that reaches another program there would see another station.
serving() {
    local fd link inode inodes
    mapfile -t inodes < <(listeners)
    for fd in "/proc/$vnc_pid/fd/"*; do
        link=$(readlink "$fd" 2>/dev/null) || continue
        for inode in "${inodes[@]}"; do
            [ "$link" = "socket:[$inode]" ] && return 0
        done
    done
    return 1
}
up=
for _ in $(seq 100); do
    kill -0 "$vnc_pid" 2>/dev/null || break
    if serving; then
        up=1
        break
    fi
    sleep 0.1
done
if [ -z "$up" ]; then
    [ -n "$(listeners)" ] && refuse "another program listens there"
    refuse "x11vnc does not listen there"
fi

echo "DISPLAY=$display"
echo "VNC_PORT=$port"
export DISPLAY=$display
export QT_QPA_PLATFORM=xcb
"$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
