# Sourced first by every script: the working directory, the cache, and how to build.
# shellcheck shell=bash

set -euo pipefail
shopt -s inherit_errexit

cache=$(realpath -m "${KEYVANE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/keyvane}")
mkdir -p "$cache"
export KEYVANE_CACHE=$cache
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

source scripts/lib/debian.sh
source scripts/lib/windows-deps.sh
source scripts/lib/wine.sh

say() { printf '==> %s\n' "$*" >&2; }

die() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# quietly COMMAND...: shows the command's output only if it fails.
quietly() {
  local log status
  log=$(mktemp)
  # Not `... || status=$?`, which would switch errexit off inside a function.
  set +e
  (
    set -e
    "$@"
  ) >"$log" 2>&1
  status=$?
  set -e
  ((status == 0)) || tail -n 100 "$log" >&2
  rm -f "$log"
  return "$status"
}

# cached FOLDER FUNCTION: has FUNCTION fill FOLDER, unless an earlier run finished doing so.
cached() {
  (
    flock 9
    [[ -e $1/.complete ]] && exit
    rm -rf "$1"
    mkdir -p "$1"
    "$2" 9>&-
    touch "$1/.complete"
  ) 9>"$1.lock"
}

# configure PRESET [CMAKE OPTION...]
configure() {
  need_packages cmake ninja-build pkg-config g++ protobuf-compiler libprotobuf-dev libnspr4-dev \
    libgtest-dev libgmock-dev
  case $1 in
    windows | package) need_windows_deps ;;
    fuzz) need_packages clang libclang-rt-dev ;;
  esac
  quietly cmake --preset "$@"
}

# compile PRESET [TARGET...]: builds the targets, or everything.
compile() {
  local preset=$1
  shift
  say "Building ${*:-everything} in build/$preset"
  quietly cmake --build "build/$preset" --target "${@:-all}"
}

# build PRESET [TARGET...]
build() {
  configure "$1"
  compile "$@"
}

# Goes before a sanitized program. Debian 12's sanitizers crash at start-up under the wide address
# randomisation of recent kernels, so it is turned off where that is allowed.
sanitized=(setarch -R)
"${sanitized[@]}" true 2>/dev/null || sanitized=()

[[ $(dpkg --print-architecture) == amd64 ]] || die "these scripts need Debian 12 on x86-64"
