#!/bin/bash
# Measures what SGR 5 and the blinking cursor show in xterm, kitty, tmux
# (inside xterm) and foot, and how the editor's own blink looks in xterm, from
# screenshots 20 a second for 3 s (see blink_watch.py).
#
#   run_all.sh [--tandrix PATH] [OUTDIR]
#
# X11 terminals run under Xvfb; foot runs in a headless sway, which will not
# run as root: as root, set BLINK_USER to an unprivileged user's name (foot is
# left out without it). Missing Debian packages are installed when run as root.
set -u
here=$(cd "$(dirname "$0")" && pwd)
watch="$here/blink_watch.py"
tandrix=""
if [ "${1:-}" = "--tandrix" ]; then tandrix=$(realpath "$2"); shift 2; fi
out=${1:-$(mktemp -d -t terminal-blink.XXXXXX)}
mkdir -p "$out" && chmod 777 "$out"
out=$(realpath "$out")

need() {  # command package
    command -v "$1" >/dev/null && return 0
    [ "$(id -u)" = 0 ] && apt-get install -y "$2" >/dev/null && return 0
    echo "missing $1 (Debian package $2)" >&2
    return 1
}
for p in Xvfb:xvfb xterm:xterm kitty:kitty tmux:tmux xwd:x11-apps xdotool:xdotool convert:imagemagick \
         sway:sway foot:foot grim:grim wtype:wtype; do
    need "${p%%:*}" "${p#*:}" || exit 1
done

display=:$((50 + RANDOM % 40))
Xvfb "$display" -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; [ -n "${sway:-}" ] && kill $sway 2>/dev/null' EXIT
export DISPLAY=$display
sleep 1

xterm_cmd=(xterm -geometry 40x12+0+0 -fa Mono -fs 12 -bg black -fg grey -e)
kitty_cmd=(kitty --config NONE -o font_size=12 -o remember_window_size=no -o initial_window_width=40c
           -o initial_window_height=12c -o background=#000000 -o foreground=#bebebe)
printf 'set -g default-terminal tmux-256color\nset -as terminal-features "xterm*:RGB"\nset -g status off\n' \
    >"$out/tmux.conf"
tmux_sock="blinkwatch$$"

# x_run NAME SETTLE KEYS_AT CMD...: starts CMD, focuses its window, optionally
# types "a" at the KEYS_AT times (seconds from the capture's start), captures.
x_run() {
    local name=$1 settle=$2 keys=$3
    shift 3
    rm -f "$out/$name.log"
    LIBGL_ALWAYS_SOFTWARE=1 "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$settle"
    local win
    win=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1)
    [ -z "$win" ] && win=$(xdotool search --onlyvisible --name . 2>/dev/null | tail -1)
    [ -n "$win" ] && xdotool windowfocus "$win"
    sleep 0.3
    if [ -n "$keys" ]; then
        python3 -c '
import subprocess, sys, time
start = time.monotonic()
for t in sys.argv[1].split(","):
    time.sleep(max(0.0, start + float(t) - time.monotonic()))
    subprocess.run(["xdotool", "key", "a"])
    with open(sys.argv[2], "a") as f:
        f.write(f"{time.monotonic():.4f}\n")
' "$keys" "$out/$name.log" &
    fi
    python3 "$watch" capture --out "$out/$name" >/dev/null
    kill $pid 2>/dev/null
    tmux -L "$tmux_sock" kill-server 2>/dev/null
    sleep 0.5
    python3 "$watch" analyse "$out/$name" --pokes "$out/$name.log" ${CELLS:+--cells "$CELLS"} \
        ${GRID:+--grid "$GRID"} >"$out/$name.txt"
}
probe() { echo python3 "$watch" probe --log "$out/$1.log" --poke-at="$2" "${@:3}"; }

# Writes 3.3 and 4.0 s after the probe starts fall about 1.0 and 1.7 s into
# the capture for a terminal that settles in 2 s (kitty: 4 s, so 5.3 and 6.0).
x_run xterm_default 2 "" "${xterm_cmd[@]}" $(probe xterm_default 3.3,4.0,4.45)
x_run xterm_osc12 2 "" "${xterm_cmd[@]}" $(probe xterm_osc12 3.3,4.0,4.45 --osc12)
x_run xterm_blue 2 "" "${xterm_cmd[@]}" $(probe xterm_blue "" --osc12 --scheme blue)
x_run xterm_keys 2 0.95,1.75,2.2 "${xterm_cmd[@]}" $(probe xterm_keys "" --osc12)
x_run kitty_default 4 "" "${kitty_cmd[@]}" $(probe kitty_default 5.3,6.0,6.45)
x_run kitty_osc12 4 "" "${kitty_cmd[@]}" $(probe kitty_osc12 5.3,6.0,6.45 --osc12)
x_run kitty_keys 4 0.95,1.75,2.2 "${kitty_cmd[@]}" $(probe kitty_keys "" --osc12)
x_run tmux_default 2 "" xterm -tn xterm-256color "${xterm_cmd[@]:1}" tmux -f "$out/tmux.conf" -L "$tmux_sock" \
    new-session $(probe tmux_default 3.3,4.0,4.45)
x_run tmux_osc12 2 "" xterm -tn xterm-256color "${xterm_cmd[@]:1}" tmux -f "$out/tmux.conf" -L "$tmux_sock" \
    new-session $(probe tmux_osc12 3.3,4.0,4.45 --osc12)
if [ -n "$tandrix" ]; then
    # The editor's own blink, for comparison: its cursor rests on row 1, column 1.
    mkdir -p "$out/home" && printf 'Hello blink\r\nsecond line\r\n' >"$out/text.txt"
    HOME="$out/home" CELLS="editing cursor:1:1" GRID=3,3,12,23 \
        x_run tandrix_xterm 3 "" xterm -geometry 80x25+0+0 -fa Mono -fs 12 -bg black -fg grey -e "$tandrix" \
        "$out/text.txt"
fi

# foot in a headless sway; a virtual keyboard (wtype holding Shift) gives the
# window keyboard focus, without which foot draws a hollow cursor.
wl_user=$(id -un)
if [ "$(id -u)" = 0 ]; then wl_user=${BLINK_USER:-}; fi
if [ -z "$wl_user" ]; then
    echo "foot left out: set BLINK_USER to an unprivileged user to run sway" >&2
else
    run=$(mktemp -d -t blink-run.XXXXXX)
    chown "$wl_user" "$run" && chmod 700 "$run"
    printf 'output HEADLESS-1 resolution 640x400 bg #000000 solid_color\ndefault_border none\n' >"$out/sway.conf"
    as_user() { runuser -u "$wl_user" -- env XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY=wayland-1 "$@"; }
    [ "$(id -u)" != 0 ] && as_user() { env XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY=wayland-1 "$@"; }
    # sway's own process id, so that the end of the run ends it (runuser passes no signal on)
    as_user env -u WAYLAND_DISPLAY -u DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sh -c 'echo $$ >"$1"; exec sway -c "$2"' sh "$out/sway.pid" "$out/sway.conf" >/dev/null 2>&1 &
    sleep 2
    sway=$(cat "$out/sway.pid")
    wl_run() {  # NAME PROBE-ARGS...
        local name=$1
        shift
        as_user wtype -M shift -s 12000 -m shift >/dev/null 2>&1 &
        as_user foot -o font=monospace:size=12 -o colors.background=000000 -o colors.foreground=bebebe \
            $(probe "$name" 3.3,4.0,4.45 --seconds 6 "$@") >/dev/null 2>&1 &
        local pid=$!
        sleep 2
        as_user python3 "$watch" capture --wayland --out "$out/$name" >/dev/null
        # the probe ends itself, and foot with it, before the next window opens
        wait $pid
        python3 "$watch" analyse "$out/$name" --pokes "$out/$name.log" >"$out/$name.txt"
    }
    wl_run foot_default
    wl_run foot_osc12 --osc12
    wl_run foot_blue --osc12 --scheme blue
fi
echo "results in $out"
for f in "$out"/*.txt; do echo "== $(basename "$f" .txt)"; cat "$f"; done
