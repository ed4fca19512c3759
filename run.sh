#!/usr/bin/env bash
# Builds the editor if needed (a Release build in build/) and starts it with the
# given arguments: ./run.sh [switches] [FILE1 [FILE2]]
# (again when the sources, the help texts or the build files changed)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -x "$here/build/tandrix" ] || [ -n "$(find "$here/src" "$here/data" "$here/tools" "$here/cmake" "$here/CMakeLists.txt" -newer "$here/build/tandrix" -print -quit 2>/dev/null)" ]; then
  echo "Building Tandrix Editor (about half a minute the first time)..." >&2
  cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DTANDRIX_TESTS=OFF -DTANDRIX_BENCH=OFF >/dev/null
  cmake --build "$here/build" -j"$(nproc)" --target tandrix >/dev/null
  # A change that needs no new link (a README under src/) is not looked at again.
  touch "$here/build/tandrix"
fi
exec "$here/build/tandrix" "$@"
