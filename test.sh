#!/usr/bin/env bash
# Installs what the tests need (Debian packages), builds, and runs every test:
# once in a normal build (unit, scenario and end-to-end tests in tmux) and once
# under AddressSanitizer and UBSan. Fails loudly on the first problem.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

packages=(cmake g++ make libgtest-dev libgmock-dev zlib1g-dev libpng-dev tmux groff-base mandoc man-db lintian dpkg-dev file cups cups-client)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs="$(nproc)"

echo "== layers (every include runs down the layer order)"
cmake -DSOURCE_DIR="$here" -P cmake/check_layers.cmake

# Every build here treats a compiler warning as an error, tests included.
echo "== build (tests)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDRIX_BENCH=OFF -DTANDRIX_WERROR=ON
cmake --build build-test -j"$jobs"
echo "== tests"
ctest --test-dir build-test --output-on-failure -j"$jobs" --timeout 300

echo "== build (AddressSanitizer + UBSan)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTANDRIX_SANITIZE=ON -DTANDRIX_BENCH=OFF -DTANDRIX_WERROR=ON
cmake --build build-asan -j"$jobs"
echo "== tests under the sanitizers"
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE e2e

tests/install/run_install_test.sh
# Clang's warnings too, where Clang is installed (the script does not need it).
if command -v clang++ >/dev/null 2>&1; then
  echo "== build (Clang)"
  cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDRIX_BENCH=OFF \
        -DTANDRIX_WERROR=ON
  cmake --build build-clang -j"$jobs"
  echo "== tests (Clang)"
  ctest --test-dir build-clang --output-on-failure -j"$jobs" --timeout 300 -LE e2e
fi

echo "== all tests passed"
