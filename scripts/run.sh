#!/usr/bin/env bash
# Installs what is missing, builds, and starts tabulor on the bundled sample database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
# The bundled sample is opened from a copy in build/sample, so that what is changed in the
# window never changes the files the repository ships (the copy is made once and kept).
# `bash scripts/run.sh build/sample/CUSTOMER.XDB` shows it with its two indexes; any other
# table may be named the same way.
mkdir -p build/sample
for f in resources/sample/CUSTOMER.*; do
    [[ -e "build/sample/$(basename "$f")" ]] || cp "$f" build/sample/
done
sample="${1:-build/sample/CUSTOMER.DBF}"
if [[ -x build/shell/tabulor ]]; then
    exec build/shell/tabulor "$sample"
fi
# Without the window library (no GUI build), the sample is shown through the command-line tool.
build/cli/tabulor-cli info "$sample"
echo
build/cli/tabulor-cli dump "$sample" --fields --date-type 16 | head -n 15 || true
