#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite,
# first in the normal build, then under AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own. After each run the
# tests it skipped are listed with their reasons; a skip without one fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

# run_tests BUILD_DIR: the build's tests, then its skipped ones and why.
run_tests() {
  local status=0
  ctest --test-dir "$1" --output-on-failure -j"$(nproc)" --output-junit junit.xml || status=$?
  python3 tools/skipped.py "$1/junit.xml" || status=1
  return $status
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
run_tests build

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELVANE_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
run_tests build-asan
