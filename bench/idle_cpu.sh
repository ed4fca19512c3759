#!/bin/sh
# Idle CPU of the editor: runs the real program idle in a detached tmux session
# for a few seconds and reports the CPU time it used (user + system, from
# /proc/<pid>/stat) as a percentage of one core. The editor must block in
# poll() between clock ticks, so this should stay well under 1%.
#
# Usage: bench/idle_cpu.sh [path/to/tandrix] [seconds]
set -eu

binary=${1:-build/tandrix}
seconds=${2:-5}
if [ ! -x "$binary" ]; then
    echo "idle_cpu: no program at $binary (give its path as the first argument)" >&2
    exit 2
fi
command -v tmux >/dev/null 2>&1 || { echo "idle_cpu: tmux is required" >&2; exit 2; }
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

socket="tandrix-idle-$$"
work=$(mktemp -d)
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

cd "$work"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "exec '$binary' -n"

# Wait for the program to be up (its pid is the pane's, through exec).
pid=
i=0
while [ $i -lt 100 ]; do
    pid=$(tmux -L "$socket" display-message -p -t 0 '#{pane_pid}' 2>/dev/null || true)
    if [ -n "$pid" ] && tmux -L "$socket" capture-pane -p -t 0 | grep -q 'File'; then
        break
    fi
    i=$((i + 1))
    sleep 0.05
done
if [ -z "$pid" ] || [ ! -r "/proc/$pid/stat" ]; then
    echo "idle_cpu: the program did not start" >&2
    exit 1
fi
sleep 0.5  # past the start-up work

# Fields 14 and 15 of /proc/<pid>/stat: user and system time in clock ticks.
# The name field may hold blanks, so count from after its closing parenthesis.
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

before=$(cpu_ticks "$pid")
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu_ticks "$pid")
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)

awk -v b="$before" -v a="$after" -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
    wall = e - s
    cpu = (a - b) / hz
    printf "idle_cpu: %.3f s of CPU in %.2f s idle = %.2f%% of a core\n", cpu, wall, 100 * cpu / wall
}'
