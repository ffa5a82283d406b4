#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    # libraries
    libicu-dev nlohmann-json3-dev libjpeg62-turbo-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # traditional and simplified Chinese: the converter and its dictionaries
    libopencc-dev libopencc-data
    # EPUB export: writing the archive, checking the books
    libzip-dev epubcheck default-jre-headless
    # the poetry dataset package: reading its .tgz, checking its sha512
    libarchive-dev libssl-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev liblz4-dev
    # running the windows headless and reading Chinese on screen
    xvfb xauth fonts-noto-cjk
    # fetching the poetry dataset (tools/prepare-collection.sh)
    nodejs npm
    # the Debian package and the validators of what we write for others
    dpkg-dev desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
    # NodeSource's nodejs package carries npm itself (and conflicts with
    # Debian's npm): a working npm command is enough.
    if [[ $p == npm ]] && command -v npm >/dev/null; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=""
if [[ $(id -u) -ne 0 ]]; then
    sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
