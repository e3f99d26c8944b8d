#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
# Idempotent: packages already present are skipped, so a second run does no work.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libsqlite3-dev libsqlitecpp-dev nlohmann-json3-dev libfmt-dev libboost-dev
  libcpp-httplib-dev libcurl4-openssl-dev libssl-dev libbrotli-dev
  libxlsxwriter-dev libcairo2-dev libpango1.0-dev libzip-dev libxml2-dev libicu-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # The build renders the icon's sizes through GdkPixbuf's SVG loader; the install test checks the
  # desktop entry with desktop-file-validate.
  librsvg2-common desktop-file-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts-noto-core holds the faces the pages and receipts name for Arabic, Urdu and Devanagari.
  xvfb xauth chromium-headless-shell fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji fonts-liberation2
  # The programs the tests call: the archive checkers (unzip, zipinfo), the PDF validators, the
  # database shell, and the locale sources that localedef builds a decimal-comma locale from.
  unzip qpdf poppler-utils sqlite3 locales
)
# Node.js may come bundled with npm from elsewhere; only ask apt for what is absent.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The page-test packages live inside the clone.
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -f "$here/package.json" ] && [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
fi
