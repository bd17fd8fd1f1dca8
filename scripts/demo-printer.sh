#!/usr/bin/env bash
# Runs a command with a printer of its own: a private CUPS server (its socket, spool and logs in a temporary
# folder) whose default queue takes plain text (the pass labels) and PDF (the reports, as Qt prints them) and
# writes each job, unchanged, to DIR/labels/label-YYYYMMDD-HHMMSS-JOB.txt or DIR/prints/print-YYYYMMDD-HHMMSS-JOB.pdf
# (when it was printed and the job's number), never over a file that is there. Only the command sees it, through
# CUPS_SERVER; no system printer setting is changed. Needs root (the queue's backend runs as root, so that DIR
# may lie where only root may enter); without root, or without cupsd, the command runs without it.
#   scripts/demo-printer.sh DIR -- COMMAND [ARGS...]
set -euo pipefail
dir=$(cd "$1" && pwd)
shift
[ "${1:-}" = "--" ] && shift

cupsd=/usr/sbin/cupsd
lpadmin=/usr/sbin/lpadmin
if [ "$(id -u)" -ne 0 ] || [ ! -x "$cupsd" ] || [ ! -x "$lpadmin" ]; then
    echo "The demo's label printer needs root and cupsd (package cups): running without it." >&2
    exec "$@"
fi

work=$(mktemp -d /tmp/esdlog-printer.XXXXXX)
chmod 755 "$work"
cupsd_pid=
cleanup() {
    if [ -n "$cupsd_pid" ]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work"/etc "$work"/log "$work"/spool/tmp "$work"/cache "$work"/state "$work"/lib/backend \
    "$dir/labels" "$dir/prints"
# The server's programs are the system's, but for the backend: ours alone.
for sub in /usr/lib/cups/*; do
    [ "$(basename "$sub")" = backend ] || ln -s "$sub" "$work/lib/$(basename "$sub")"
done
socket="$work/cups.sock"

cat >"$work/cupsd.conf" <<EOF
LogLevel warn
Listen $socket
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
cat >"$work/cups-files.conf" <<EOF
ServerBin $work/lib
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/printcap
User lp
Group lp
SystemGroup root
EOF
# Each job lands as the printer would receive it, in a file of its own. A backend that others may not run
# runs as root, so it reaches DIR wherever it lies. Every demo run starts a new server, whose job numbers begin
# at 1 again: a file is named by the time it was printed and its job number, and never replaces a file that is
# there (a link, unlike a rename, refuses a name that exists), so what an earlier run printed stays. A job's file
# appears whole.
cat >"$work/lib/backend/demo" <<EOF
#!/bin/sh
[ \$# -eq 0 ] && { echo 'direct demo "Unknown" "Demo printer"'; exit 0; }
umask 022
case "\$CONTENT_TYPE" in
application/pdf) folder='$dir/prints' kind=print ext=pdf ;;
*) folder='$dir/labels' kind=label ext=txt ;;
esac
part="\$folder/.\$kind-\$\$.part"
if [ -n "\$6" ]; then cat "\$6" >"\$part"; else cat >"\$part"; fi || { rm -f "\$part"; exit 1; }
job=\$(printf '%04d' "\$1")
# A name taken already (the same job number within the same second): the next second's name sorts after it.
for _ in 1 2 3 4 5 6 7 8 9 10; do
    out="\$folder/\$kind-\$(date +%Y%m%d-%H%M%S)-\$job.\$ext"
    ln "\$part" "\$out" 2>/dev/null && { rm -f "\$part"; exit 0; }
    sleep 1
done
echo "ERROR: no free name for \$kind \$1 in \$folder" >&2
rm -f "\$part"
exit 1
EOF
chmod 700 "$work/lib/backend/demo"
cat >"$work/label.ppd" <<EOF
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LABEL.PPD"
*Manufacturer: "esdlog"
*Product: "(Demo label printer)"
*ModelName: "Demo label printer"
*ShortNickName: "Demo label printer"
*NickName: "Demo label printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "text/plain 0 -"
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*DefaultPageRegion: Letter
*PageRegion Letter: ""
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF

"$cupsd" -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER="$socket"
unset LPDEST PRINTER
for _ in $(seq 50); do
    [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.2
done
# lpadmin warns that drivers are deprecated; only a failure is worth showing.
"$lpadmin" -p DemoLabel -E -v demo:/ -P "$work/label.ppd" 2>"$work/lpadmin.err" &&
    "$lpadmin" -d DemoLabel 2>>"$work/lpadmin.err" || {
    cat "$work/lpadmin.err" "$work/log/error_log" >&2 2>/dev/null
    echo "The demo's label printer could not be set up: running without it." >&2
    kill "$cupsd_pid" 2>/dev/null || true
    unset CUPS_SERVER
}
echo "Labels printed by the demo land in $dir/labels/, reports in $dir/prints/." >&2

status=0
"$@" || status=$?
# The last label is written before the server goes.
for _ in $(seq 50); do
    [ -z "$(lpstat -o 2>/dev/null)" ] && break
    sleep 0.2
done
exit "$status"
