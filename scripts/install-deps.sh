#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
#   --dry-run   print what would be installed, install nothing
# As root it runs apt-get itself; otherwise through sudo when there is one; otherwise it names
# the packages to install and fails.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libsndfile1-dev libffi-dev
          nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
          libjack-jackd2-dev jackd2 libcli11-dev libcairo2-dev libfontconfig-dev libfftw3-dev
          clang libclang-rt-14-dev)  # the fuzz targets (make fuzz): libFuzzer comes with clang
dry_run=0
for arg in "$@"; do
  case "$arg" in
    --dry-run) dry_run=1 ;;
    *) echo "install-deps.sh: unknown option $arg (use --dry-run)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ $dry_run -eq 1 ] && echo "nothing to install"
  exit 0
fi
if [ $dry_run -eq 1 ]; then
  echo "would install: ${missing[*]}"
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "install-deps.sh: not root and no sudo; as root, run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
