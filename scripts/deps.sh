#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need. Idempotent: only what is
# missing is installed, so a machine that already has everything touches no network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev lld
  libsdl2-dev libepoxy-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 mesa-utils
  libopenal-dev libglm-dev libstb-dev nlohmann-json3-dev libcurl4-openssl-dev
  libcpp-httplib-dev zlib1g-dev libsqlite3-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfontconfig-dev fonts-dejavu-core libimgui-dev
  espeak-ng libvorbis-dev libogg-dev
  mono-mcs mono-runtime
  libssl-dev libqrencode-dev ca-certificates libpq-dev postgresql chromium curl
  hyperfine xvfb
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "deps: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
