#!/usr/bin/env bash
# Installs what is missing, builds, and starts tabulor (on the bundled sample database once the
# table window exists; until then with no file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
sample=resources/sample/CUSTOMER.DBF
if [[ -x build/shell/tabulor ]]; then
    # The table window comes next; with it this line becomes: exec build/shell/tabulor "$sample"
    exec build/shell/tabulor
fi
# Without the windowing parts, show the sample through the command-line tool.
build/cli/tabulor-cli info "$sample"
echo
build/cli/tabulor-cli dump "$sample" --fields --date-type 16 | head -n 15 || true
