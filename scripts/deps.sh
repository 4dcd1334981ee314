#!/usr/bin/env bash
# Installs everything Kestrel needs to build, run and test. Idempotent, no input.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  g++ cmake ninja-build pkg-config git
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
  nlohmann-json3-dev libyaml-cpp-dev libcurl4-openssl-dev libssl-dev zlib1g-dev libsqlite3-dev
  libsecret-1-dev libsecret-tools gnome-keyring dbus dbus-x11
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  nodejs npm
  xvfb xauth chromium ca-certificates sqlite3
  libicu-dev gettext wx3.2-i18n
  librsvg2-bin fonts-dejavu-core icoutils openbox
  libssh-dev python3-pyftpdlib python3-asyncssh python3-bcrypt python3-gi gir1.2-glib-2.0 lftp openssh-client
  libqrencode-dev libpng-dev libzip-dev zbar-tools unzip
)
# nodejs and npm come with the machine; only ask apt for what is missing.
want=()
for p in "${APT_PACKAGES[@]}"; do
  case "$p" in nodejs) command -v node >/dev/null && continue ;; npm) command -v npm >/dev/null && continue ;; esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || want+=("$p")
done
if [ ${#want[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${want[@]}" </dev/null
fi

# npm packages, pinned by their lockfiles.
for dir in data/node third_party/web third_party/icons third_party/licences tests/browser tests/tarn bench/run; do
  if [ -f "$dir/package-lock.json" ]; then
    if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
      (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error </dev/null)
    fi
  fi
done
