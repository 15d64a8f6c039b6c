#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed.
#   scripts/deps.sh build   packages to build and run
#   scripts/deps.sh test    also what the tests need (Xvfb and xdotool, clang for the fuzz run)
# As root the missing packages are installed with apt-get; otherwise the apt-get line is
# printed and the script fails.
set -euo pipefail

# xdg-utils: xdg-open shows the order form of the about box in the user's editor.
# libsqlite3-dev, libpq-dev: export to and import from SQLite files and PostgreSQL servers.
# libcups2-dev: the printers, their paper sizes and print jobs come from CUPS.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libsdl2-dev libcairo2-dev libfontconfig-dev
          libfreetype-dev fonts-liberation ccache xdg-utils libcups2-dev libsqlite3-dev libpq-dev)
if [[ "${1:-build}" == "test" ]]; then
    # clang with its runtime libraries (libFuzzer), which apt would only recommend.
    # xdotool types and clicks into the sdl host under Xvfb (real X input for the keyboard tests).
    # locales-all gives the settings tests a locale with a decimal comma and a US date order.
    # clang-format checks that the tree keeps its formatting.
    # python3-dbfread: another program's dBase reader reads back what tabulor-cli writes.
    # poppler-utils (pdfinfo, pdftotext, pdftoppm) reads the printed PDF files back; cups with
    # printer-driver-cups-pdf gives a test its own CUPS scheduler with a PDF queue.
    # desktop-file-utils: desktop-file-validate checks the menu entries the installer writes.
    # sqlite3 and postgresql: the SQL exports are read back by the databases' own programs (the
    # tests start a PostgreSQL server of their own on a Unix socket in a temporary folder).
    packages+=(xvfb xauth xdotool clang libclang-rt-14-dev locales-all clang-format python3 python3-dbfread
               poppler-utils cups printer-driver-cups-pdf desktop-file-utils sqlite3 postgresql)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$line
