#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix, the manual
# page checked by groff and mandoc, the installed program run in tmux from
# another directory (it must find TANDRIX.FON, and TANDRIX.HLP when the build
# made one, through ../share/tandrix), then the Debian package: built with
# cpack, checked with lintian, and installed with dpkg as root.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$repo"
build="$repo/build-install"
work="$(mktemp -d)"
socket="tandrix-install-test-$$"
installed_by_test=0

cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  if [ "$installed_by_test" -eq 1 ]; then dpkg -r tandrix >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ---- tmux helpers ---------------------------------------------------------------------
pane() { tmux -L "$socket" capture-pane -p -t install; }
wait_for() {  # text, [tenths of a second]
  local tries="${2:-100}"
  for _ in $(seq "$tries"); do
    if pane | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "--- screen:"; pane; echo "---"
  return 1
}
wait_for_gone() {
  for _ in $(seq 100); do
    if ! pane | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# Starts `program` in tmux from an empty directory with an empty support
# directory (so that only the program's own places can supply the fonts and help).
start_editor() {
  local program="$1"
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work/elsewhere" "$work/support"
  mkdir -p "$work/elsewhere" "$work/support"
  tmux -L "$socket" -f /dev/null new-session -d -s install -x 80 -y 25 \
    "cd '$work/elsewhere' && HOME='$work' '$program' -n -m 1M -p '$work/support'; echo EDITOR-EXIT=\$?; sleep 30"
  wait_for "(1) Untitled" || fail "$program did not start"
}
# The free bytes the status line shows.
free_bytes() { pane | grep -o 'Free:[0-9]*' | head -n 1 | cut -d: -f2; }
quit_editor() {
  tmux -L "$socket" send-keys -t install C-x
  wait_for "EDITOR-EXIT=0" || fail "the editor did not exit with 0"
}

# Runs the installed `program` and a copy of it that has no share/tandrix
# beside it; checks that the installed one loaded TANDRIX.FON (and TANDRIX.HLP
# when `with_help` is 1) from its ../share/tandrix.
check_installed_program() {
  local program="$1" with_help="$2"
  mkdir -p "$work/bare/bin"
  cp "$program" "$work/bare/bin/tandrix"

  start_editor "$work/bare/bin/tandrix"
  local bare_free; bare_free="$(free_bytes)"
  quit_editor

  start_editor "$program"
  local free; free="$(free_bytes)"
  [ -n "$free" ] && [ -n "$bare_free" ] || fail "no Free count on the status line"
  # The type font keeps one glyph set of 10,240 bytes in the text memory.
  [ $((bare_free - free)) -ge 10240 ] ||
    fail "$program did not load TANDRIX.FON from ../share/tandrix (Free $free, without the files $bare_free)"
  echo "ok: $program found TANDRIX.FON through ../share/tandrix (Free $free against $bare_free without it)"
  tmux -L "$socket" send-keys -t install C-l
  sleep 0.5
  if pane | grep -qF "TANDRIX.FON not available."; then fail "large type says TANDRIX.FON is not available"; fi
  # Back to normal type (or out of the box that says large type is not built yet).
  if pane | grep -qF "<<  OK  >>"; then tmux -L "$socket" send-keys -t install Enter; else tmux -L "$socket" send-keys -t install C-l; fi
  sleep 0.5
  if [ "$with_help" -eq 1 ]; then
    tmux -L "$socket" send-keys -t install F1
    wait_for "Help Index" || fail "F1 did not show the help index"
    if pane | grep -qF "TANDRIX.HLP not available."; then fail "help says TANDRIX.HLP is not available"; fi
    echo "ok: F1 shows the help index from ../share/tandrix/TANDRIX.HLP"
    tmux -L "$socket" send-keys -t install Escape
    wait_for_gone "Help Index" || fail "Esc did not close the help"
  else
    echo "note: the build made no TANDRIX.HLP; the help check is left out"
  fi
  quit_editor
}

# ---- build and install into a temporary prefix ------------------------------------
echo "== install test: build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTANDRIX_TESTS=OFF -DTANDRIX_BENCH=OFF >/dev/null
jobs="$(nproc)"
[ "$jobs" -le 8 ] || jobs=8  # a shared machine: at most eight compilers
cmake --build "$build" -j"$jobs" >/dev/null
with_help=0
if [ -f "$build/TANDRIX.HLP" ]; then with_help=1; fi

echo "== install test: cmake --install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(bin/tandrix share/tandrix/TANDRIX.FON share/man/man1/tandrix.1
          share/doc/tandrix/copyright share/doc/tandrix/changelog share/doc/tandrix/FONT.md)
if [ "$with_help" -eq 1 ]; then expected+=(share/tandrix/TANDRIX.HLP); fi
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "cmake --install did not install $f"
done
[ -x "$prefix/bin/tandrix" ] || fail "the installed program is not executable"
"$prefix/bin/tandrix" --version | grep -q "Tandrix Editor" || fail "tandrix --version"
echo "ok: installed ${expected[*]}"

echo "== install test: the manual page"
warnings="$(groff -ww -z -man "$prefix/share/man/man1/tandrix.1" 2>&1)"
[ -z "$warnings" ] || fail "groff -ww warns about the manual page: $warnings"
if command -v mandoc >/dev/null; then
  mandoc -T lint -W warning "$prefix/share/man/man1/tandrix.1" || fail "mandoc -T lint"
  echo "ok: groff -ww -z and mandoc -T lint are clean"
else
  echo "ok: groff -ww -z is clean (mandoc is not installed)"
fi
MANWIDTH=80 man -l "$prefix/share/man/man1/tandrix.1" 2>/dev/null | grep -q "TANDRIX.PRN" || fail "man -l"

echo "== install test: the installed program, run from another directory"
command -v tmux >/dev/null || fail "tmux is needed"
check_installed_program "$prefix/bin/tandrix" "$with_help"

# ---- the Debian package --------------------------------------------------------------
if ! command -v dpkg >/dev/null || ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  echo "SKIP: the Debian package test needs dpkg, dpkg-deb and dpkg-shlibdeps, which this system lacks"
  exit 0
fi
echo "== install test: cpack -G DEB"
rm -f "$build"/tandrix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tandrix_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "cpack made no tandrix_VERSION_ARCH.deb"
echo "ok: $(basename "$deb")"
fields="$(dpkg-deb -f "$deb" Package Version Architecture Section Depends Description)"
echo "$fields" | sed 's/^/    /'
echo "$fields" | grep -qx "Section: editors" || fail "the package's section is not editors"
echo "$fields" | grep -q "^Depends: .*libc6 (>= " || fail "the package has no computed dependencies"

if command -v lintian >/dev/null; then
  echo "== install test: lintian"
  findings="$(lintian --tag-display-limit 0 -I "$deb" 2>&1 | grep -v "running with root privileges" || true)"
  if [ -n "$findings" ]; then echo "$findings" | sed 's/^/    /'; else echo "    (no findings)"; fi
  if echo "$findings" | grep -q "^E: "; then fail "lintian reports errors"; fi
else
  echo "note: lintian is not installed; its check is left out"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package with dpkg -i needs root"
  exit 0
fi
echo "== install test: dpkg -i"
if dpkg -s tandrix >/dev/null 2>&1; then
  echo "note: a tandrix package was installed before; it is replaced and left installed"
else
  installed_by_test=1
fi
dpkg -i "$deb" >/dev/null
listed="$(dpkg -L tandrix)"
for f in /usr/bin/tandrix /usr/share/tandrix/TANDRIX.FON /usr/share/man/man1/tandrix.1.gz \
         /usr/share/doc/tandrix/copyright /usr/share/doc/tandrix/changelog.gz; do
  echo "$listed" | grep -qx "$f" || fail "dpkg -L tandrix does not list $f"
done
if [ "$with_help" -eq 1 ]; then
  echo "$listed" | grep -qx /usr/share/tandrix/TANDRIX.HLP || fail "dpkg -L tandrix does not list TANDRIX.HLP"
fi
echo "ok: dpkg -L tandrix lists the program, the font, the manual page and the notices"
tandrix --version | grep -q "Tandrix Editor" || fail "tandrix --version after dpkg -i"
if command -v man >/dev/null; then
  MANWIDTH=80 man -P cat tandrix 2>/dev/null | grep -q "TANDRIX.PRN" || fail "man tandrix after dpkg -i"
  echo "ok: tandrix --version and man tandrix work"
else
  echo "ok: tandrix --version works (man is not installed)"
fi
check_installed_program /usr/bin/tandrix "$with_help"
echo "== install test passed"
