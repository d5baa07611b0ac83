#!/usr/bin/env bash
# Installs the Debian packages the build and the test suites need, only when missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev nlohmann-json3-dev
  googletest libgtest-dev
  nodejs npm
  xvfb xauth dbus dbus-x11 webkit2gtk-driver chromium x11-utils libxtst6
  python3 python3-gi gir1.2-gtk-3.0
  fonts-noto-cjk imagemagick poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm may come from elsewhere than Debian; a working pair on PATH is enough.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then sudo=sudo; else sudo=; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
