#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every
# unit test, checks the authored data, then runs the browser end-to-end tests.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/scripts/setup.sh"

lifesim_install_debian
lifesim_build_client "$root"
# Line tables are all a sanitizer report needs; full debug info costs a sixth of the build. The
# benchmarks are measured in a release build (README), so this build leaves them out. Each folder
# compiles as one unit: a clean build then parses the shared headers once per folder.
lifesim_build_cpp "$root" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DLIFESIM_SANITIZE=ON -DLIFESIM_BENCH=OFF -DLIFESIM_UNITY=ON

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== unit tests"
(cd "$root/build-asan" && ctest --output-on-failure -j"$(nproc)" --timeout 300)

echo "== authored data"
"$root/build-asan/lifesim" --check-data --content "$root/data"

echo "== browser end-to-end"
(cd "$root/web" && LIFESIM_BIN="$root/build-asan/lifesim" LIFESIM_CONTENT="$root/data" npm run --silent e2e)
(cd "$root/web" && npm run --silent test)
