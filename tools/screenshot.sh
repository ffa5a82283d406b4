#!/usr/bin/env bash
# Takes a screenshot of the workbench on a virtual screen.
#
#   tools/screenshot.sh [OUTPUT.png] [WIDTHxHEIGHT]
#
# Starts build/bin/Quillmere5 (or $QUILLMERE_BIN) under Xvfb on the collection
# in $QUILLMERE_HOME, or, when that is unset, in the build's program folder
# (build/bin), waits until its window is painted and saves the whole screen
# as a PNG (default docs/workbench.png, screen 1920x1080). The program is then
# ended without closing its window, so nothing is written to the settings.
#
# SCREENSHOT_STEPS, when set, is a shell command run once the window is
# painted and before the picture is taken, on the same virtual screen: it can
# drive the program as a user does, for example
#   SCREENSHOT_STEPS='xdotool mousemove 1560 20 click 1; sleep 0.5;
#                     xdotool type 明月; xdotool key Return; sleep 3'
# (xdotool: package xdotool).
set -euo pipefail
cd "$(dirname "$0")/.."

output=${1:-docs/workbench.png}
screen=${2:-1920x1080}
binary=${QUILLMERE_BIN:-build/bin/Quillmere5}
if [[ ! -x $binary ]]; then
    echo "screenshot: $binary not found; build first (cmake --build build)" >&2
    exit 1
fi
for tool in xvfb-run import xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "screenshot: $tool is missing (packages xvfb, imagemagick, x11-utils)" >&2
        exit 1
    fi
done

runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
export OUTPUT=$(realpath -m "$output") BINARY=$(realpath "$binary")
export SCREENSHOT_STEPS=${SCREENSHOT_STEPS:-}
mkdir -p "$(dirname "$OUTPUT")"

xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" bash -c '
    set -euo pipefail
    "$BINARY" >"$XDG_RUNTIME_DIR/log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
        if xwininfo -root -tree | grep -q "\"Quillmere"; then
            break
        fi
        if ! kill -0 $pid 2>/dev/null; then
            cat "$XDG_RUNTIME_DIR/log" >&2
            exit 1
        fi
        sleep 0.1
    done
    sleep 1.5   # the first paint and the end of the first listing
    if [[ -n $SCREENSHOT_STEPS ]]; then
        bash -c "$SCREENSHOT_STEPS"
    fi
    import -window root "$OUTPUT"
    kill $pid
    wait $pid 2>/dev/null || true
'
echo "screenshot: $output"
