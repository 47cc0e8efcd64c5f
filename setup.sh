#!/usr/bin/env bash
# setup.sh - installs what is missing, builds, makes the data tree, then plays or tests.
#   ./setup.sh play   build the game and start it from this folder
#   ./setup.sh test   build the Release, ASan+UBSan, TSan and fuzz builds and run every test
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
what="${1:-play}"
jobs="$(nproc)"

install_packages() {
  local missing=()
  while read -r p; do
    [ -z "$p" ] && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done < scripts/packages.txt
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# build DIR [cmake options...]
build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
}

make_data() {
  # Writes only the files of data/ that are missing; fast when the tree is whole.
  if [ -x build/release/make_data ]; then build/release/make_data data; fi
}

mkdir -p build
install_packages
release_started=$SECONDS
build build/release -DCMAKE_BUILD_TYPE=Release
release_seconds=$((SECONDS - release_started))
echo "=== Release build: $((release_seconds / 60))m $((release_seconds % 60))s"
make_data

case "$what" in
  play)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "No display: start the game from a desktop session (or: xvfb-run ./setup.sh play)." >&2
      exit 1
    fi
    exec build/release/brennavolt
    ;;
  test)
    scripts/run_tests.sh
    ;;
  *)
    echo "usage: ./setup.sh play|test" >&2
    exit 2
    ;;
esac
