#!/usr/bin/env bash
# Installs what lifesim needs on a Debian machine, only what is missing. Sourced by run.sh and
# test.sh.
set -euo pipefail

LIFESIM_DEBIAN_PACKAGES=(
  cmake g++ make pkg-config git
  nlohmann-json3-dev libcpp-httplib-dev libglm-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  chromium fonts-noto-cjk
)

lifesim_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

lifesim_install_debian() {
  local missing=()
  for p in "${LIFESIM_DEBIAN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # Node.js 20 comes with the machine image; Debian's npm would conflict with it.
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    lifesim_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive lifesim_sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# Installs the client's packages from the lock file when they changed, then builds the client.
lifesim_build_client() {
  local root=$1
  local stamp="$root/web/node_modules/.lifesim-lock"
  if [ ! -f "$stamp" ] || ! cmp -s "$root/web/package-lock.json" "$stamp"; then
    (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$root/web/package-lock.json" "$stamp"
  fi
  (cd "$root/web" && npm run --silent build)
}

# Configures and builds one CMake tree: lifesim_build_cpp ROOT BUILD_DIR [cmake options...]
lifesim_build_cpp() {
  local root=$1 dir=$2
  shift 2
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
