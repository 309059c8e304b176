#!/usr/bin/env bash
# Installs what is missing, builds lifesim and starts it; arguments go to the program
# (for example ./run.sh --port 9000).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
source "$root/scripts/setup.sh"

lifesim_install_debian
lifesim_build_client "$root"
lifesim_build_cpp "$root" "$root/build" -DCMAKE_BUILD_TYPE=Release -DLIFESIM_TESTS=OFF -DLIFESIM_BENCH=OFF -DLIFESIM_UNITY=ON
exec "$root/build/lifesim" --content "$root/data" --client "$root/web/dist" "$@"
