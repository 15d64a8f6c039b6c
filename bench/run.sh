#!/usr/bin/env bash
# Builds the benchmark programs, makes the million-record table when it is missing, and
# prints the figures. The data goes to $BENCH_DATA (default /tmp/tabulor-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
data="${BENCH_DATA:-/tmp/tabulor-bench}"
records="${BENCH_RECORDS:-1000000}"
gen="$(cd .. && pwd)/shared/bench/gen_dbf.py"
[[ -f "$gen" ]] || gen="${BENCH_GENERATOR:?set BENCH_GENERATOR to gen_dbf.py}"
# Index files keep at most 15 characters of the table's name: keep it short.
data="$data/r$records"
mkdir -p "$data"
table="$data/people.dbf"
csv="$data/people.csv"
if [[ ! -f "$table" ]]; then
    python3 "$gen" "$records" "$table" --csv "$csv"
fi
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULOR_GUI=OFF >/dev/null
cmake --build build-bench >/dev/null
echo "== dBase"
build-bench/bench/dbf-bench "$table" "$data"
echo "== tabulor-cli (whole process)"
for cmd in "dump $table" "export $table $data/cli-export.dbf"; do
    start=$EPOCHREALTIME
    build-bench/cli/tabulor-cli $cmd >/dev/null
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" -v n="tabulor-cli ${cmd%% *}" 'BEGIN { printf "%-40s %8.3f s\n", n, b - a }'
done
rm -f "$data/cli-export.dbf"
for b in build-bench/bench/*-bench; do
    [[ "$b" == build-bench/bench/dbf-bench ]] && continue
    echo "== $(basename "$b")"
    "$b" "$table" "$csv"
done
echo "== grid-bench (window library, headless host)"
cmake -S . -B build-bench-gui -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench-gui --target grid-bench tablewin-bench dialogs-bench print-bench >/dev/null
build-bench-gui/bench/grid-bench "$records"
echo "== tablewin-bench (table window, headless host; XDB with three indexes made beside the table)"
build-bench-gui/bench/tablewin-bench "$table"
echo "== dialogs-bench (analyze and import of the database dialogs)"
build-bench-gui/bench/dialogs-bench "$table" "$csv" "$data"
echo "== print-bench (the table into a text file; its first 10,000 records onto the PDF file printer)"
build-bench-gui/bench/print-bench "$table" "$data"
