# Getting things from the Debian archive that this machine already uses.
# shellcheck shell=bash

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# need_packages PACKAGE...: installs those that are missing.
need_packages() {
  local package missing=()
  for package; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  say "Installing ${missing[*]}"
  quietly as_root apt-get update
  quietly as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

debian_mirror() {
  # shellcheck disable=SC2016 # apt expands it
  apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Codename: bookworm' | sed -n 1p
}

# debian_fetch deb|deb-src SUITE ARCHITECTURE APT-GET-ARGUMENT...
# Downloads into the current folder from any suite or architecture. apt checks the signatures as
# usual, but works on a state of its own, so the machine's package set-up stays as it is.
debian_fetch() {
  local type=$1 suite=$2 architecture=$3 state
  shift 3
  [[ $(debian_mirror) ]] || as_root apt-get update
  [[ $(debian_mirror) ]] || die "apt knows no Debian 12 archive on this machine"

  state=$(mktemp -d "$PWD/apt.XXXXXX")
  mkdir -p "$state"/{lists/partial,cache/archives/partial,parts}
  touch "$state/status"
  echo "$type [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "$(debian_mirror) $suite main" >"$state/sources.list"
  local apt=(apt-get -o Dir::Etc::sourcelist="$state/sources.list"
    -o Dir::Etc::sourceparts="$state/parts" -o Dir::State::lists="$state/lists"
    -o Dir::State::status="$state/status" -o Dir::Cache="$state/cache"
    -o APT::Architecture="$architecture" -o APT::Architectures="$architecture"
    -o Acquire::Languages=none -o Acquire::Retries=3)
  "${apt[@]}" update --error-on=any
  "${apt[@]}" "$@"
  rm -rf "$state"
}

# unpack_source SUITE PACKAGE TARBALL SHA256: unpacks an upstream release into ./PACKAGE.
unpack_source() {
  debian_fetch deb-src "$1" amd64 source --download-only "$2"
  [[ -e $3 ]] || die "Debian $1 no longer carries $3"
  sha256sum --check <<<"$4  $3"
  mkdir "$2"
  tar -xf "$3" -C "$2" --strip-components=1 --no-same-owner
}

# unpack_packages FOLDER SUITE ARCHITECTURE PACKAGE...: unpacks them without installing.
unpack_packages() (
  cd "$1"
  debian_fetch deb "$2" "$3" download "${@:4}"
  for deb in *.deb; do
    dpkg -x "$deb" .
    rm "$deb"
  done
)
