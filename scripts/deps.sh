#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when any is missing: as root with
# apt-get, otherwise through sudo when it is there; without either it names the command to
# run and fails.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-dev libgtest-dev libgmock-dev googletest
      rapidjson-dev nlohmann-json3-dev libflatbuffers-dev nodejs)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "install them as root, then run this again:" >&2
    echo "  $install" >&2
    exit 1
  fi
  # Asks for a password only where someone can type it.
  as_root=(sudo DEBIAN_FRONTEND=noninteractive)
  [ -t 0 ] || as_root=(sudo -n DEBIAN_FRONTEND=noninteractive)
fi
echo "installing: ${missing[*]}${as_root:+ (with sudo)}"
export DEBIAN_FRONTEND=noninteractive
if ! { "${as_root[@]}" apt-get update -qq &&
       "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
  echo "could not install: ${missing[*]}; install them as root, then run this again:" >&2
  echo "  $install" >&2
  exit 1
fi
