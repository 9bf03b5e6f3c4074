#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite, with warnings as errors; then runs the tests that
# start threads once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test -DSORVEL_WERROR=ON

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVEL_TSAN=ON \
      -DSORVEL_WERROR=ON -DSORVEL_BUILD_BENCH=OFF
cmake --build build-tsan --target copying_tests
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -R '^(ReadAhead|CopyNewFile|CopyRun)'

ctest --test-dir build --output-on-failure -j "$(nproc)"
