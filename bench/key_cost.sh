#!/bin/sh
# Instructions per key of bench/key_cost_bench under callgrind: typing at the
# start, Down, PgDn and a step of the cursor's blink (no key), in a CR LF ASCII
# file and a UTF-8 LF file.
#   bench/key_cost.sh BUILD/bench/key_cost_bench [--encode] [--mb N] [--keys N]
set -eu
bench=$1
shift
keys=300
mb=10
extra=
while [ $# -gt 0 ]; do
    case $1 in
    --keys) keys=$2; shift 2 ;;
    --mb) mb=$2; shift 2 ;;
    --encode) extra=--encode; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-8s %12s %12s %12s %12s\n' kind type down pgdn blink
for kind in crlf utf8-lf; do
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out/$kind.%p" \
        "$bench" --kind "$kind" --mb "$mb" --keys "$keys" $extra >/dev/null 2>"$out/$kind.log"
    line=$(printf '%-8s' "$kind")
    for group in type down pgdn blink; do
        # The dump named after the group holds only that group's keys.
        f=$(grep -l "^desc: Trigger: Client Request: $group\$" "$out/$kind".*)
        total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p; s/^summary: *\([0-9]*\).*/\1/p' "$f" | head -1)
        line="$line $(printf '%12d' $((total / keys)))"
    done
    echo "$line"
done
