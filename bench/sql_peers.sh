#!/usr/bin/env bash
# Times the export of the bench table into SQL databases beside the databases' own loaders of
# the same data as CSV, in one run, interleaved:
#   ours: tabulor-cli export TABLE.DBF out.sqlite       peer: sqlite3 out.sqlite ".import --csv"
#   ours: tabulor-cli export TABLE.DBF postgresql://…   peer: psql -c "\copy … FROM CSV"
# The PostgreSQL server is one of this script's own (initdb in a temporary folder, a Unix
# socket there only), left out when the postgresql package is missing.
#
#   bash bench/sql_peers.sh                  # 1,000,000 records, five pairs
#   SQL_RECORDS=100000 SQL_PAIRS=3 bash bench/sql_peers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
records="${SQL_RECORDS:-1000000}"
pairs="${SQL_PAIRS:-5}"
gen="$(cd .. && pwd)/shared/bench/gen_dbf.py"
[[ -f "$gen" ]] || gen="${BENCH_GENERATOR:?set BENCH_GENERATOR to gen_dbf.py}"
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed (apt-get install sqlite3)"; exit 1; }

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULOR_GUI=OFF >/dev/null
cmake --build build-bench --target tabulor-cli >/dev/null
cli="$PWD/build-bench/cli/tabulor-cli"
work="$(mktemp -d)"
chmod 755 "$work"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | tail -n 1 || true)
cleanup() {
    [[ -n "$pgbin" && -d "$work/pg" ]] && as_pg "$pgbin/pg_ctl" -D "$work/pg" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
as_pg() { if [[ $(id -u) -eq 0 ]]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }

python3 "$gen" "$records" "$work/BENCH.DBF" --csv "$work/bench.csv" >/dev/null
# The CSV's first line names the columns: the peers' loaders make the table from it.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
secs() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }'; }
row() { printf "%-40s %9s %9s %7s\n" "$@"; }

row "operation ($records records)" "ours s" "peer s" "ratio"
o=(); p=()
for ((i = 0; i < pairs; i++)); do
    rm -f "$work/o.sqlite" "$work/p.sqlite"
    o+=("$(secs "$cli" export "$work/BENCH.DBF" "$work/o.sqlite")")
    p+=("$(secs sqlite3 "$work/p.sqlite" ".import --csv $work/bench.csv bench")")
done
om=$(printf '%s\n' "${o[@]}" | median); pm=$(printf '%s\n' "${p[@]}" | median)
row "export to SQLite / sqlite3 .import CSV" "$om" "$pm" "$(awk -v a="$om" -v b="$pm" 'BEGIN { printf "%.2f", a / b }')"

if [[ -n "$pgbin" ]] && command -v psql >/dev/null; then
    mkdir "$work/sock"
    [[ $(id -u) -eq 0 ]] && chown 65534:65534 "$work" "$work/sock"
    as_pg "$pgbin/initdb" -D "$work/pg" -A trust -U bench -E UTF8 --no-locale >/dev/null
    as_pg "$pgbin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w -o "-k $work/sock -c listen_addresses=''" start >/dev/null
    uri="postgresql:///postgres?host=$work/sock&user=bench"
    cols=$(head -n 1 "$work/bench.csv" | sed 's/,/ text, /g; s/$/ text/')
    o=(); p=()
    for ((i = 0; i < pairs; i++)); do
        o+=("$(secs "$cli" export "$work/BENCH.DBF" "$uri&table=ours" --yes)")
        psql -X -q "$uri" -c "SET client_min_messages = warning" -c "DROP TABLE IF EXISTS peer" -c "CREATE TABLE peer ($cols)" >/dev/null
        p+=("$(secs psql -X -q "$uri" -c "\\copy peer FROM '$work/bench.csv' CSV HEADER")")
    done
    om=$(printf '%s\n' "${o[@]}" | median); pm=$(printf '%s\n' "${p[@]}" | median)
    row "export to PostgreSQL / psql \\copy CSV" "$om" "$pm" "$(awk -v a="$om" -v b="$pm" 'BEGIN { printf "%.2f", a / b }')"
else
    echo "(PostgreSQL is not installed: its row is left out; apt-get install postgresql)"
fi
