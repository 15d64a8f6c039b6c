#!/usr/bin/env bash
# Times tabulor-cli beside its peers on the same generated table and prints the ratios
# (ours / peer: below 1 means we are faster). Peers: sqlite3, and GDAL's ogr2ogr where it is
# installed; a peer that is missing is left out of the table.
#
#   bash bench/peers.sh                     # 1,000,000 records, five pairs per operation
#   PEERS_RECORDS="1000000 10000000" PEERS_PAIRS=3 bash bench/peers.sh
#   PEERS_ONLY='CSV' bash bench/peers.sh      # only the rows whose name matches (bash regex)
#
# Each operation runs PEERS_PAIRS times as a pair (ours, then the peer's, then the floor: what
# reading the input once from the page cache takes, cat for a table and wc -l for a CSV file);
# the figures are the medians of the wall times, "x floor" ours over the floor, and "peak" our
# largest resident size among the runs. The data
# goes to $BENCH_DATA (default /tmp/tabulor-bench), r<records>/ per size; PEERS_CLEAN=1 removes
# each size's files when it is done (10,000,000 records take about 3.5 GB with the copies).
set -euo pipefail
cd "$(dirname "$0")/.."
root="${BENCH_DATA:-/tmp/tabulor-bench}"
pairs="${PEERS_PAIRS:-5}"
sizes="${PEERS_RECORDS:-1000000}"
gen="$(cd .. && pwd)/shared/bench/gen_dbf.py"
[[ -f "$gen" ]] || gen="${BENCH_GENERATOR:?set BENCH_GENERATOR to gen_dbf.py}"

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULOR_GUI=OFF >/dev/null
cmake --build build-bench --target tabulor-cli >/dev/null
cli="$PWD/build-bench/cli/tabulor-cli"
have_sqlite=0; command -v sqlite3 >/dev/null && have_sqlite=1
have_ogr=0; command -v ogr2ogr >/dev/null && have_ogr=1
[[ $have_sqlite == 1 ]] || echo "(sqlite3 not installed: its column stays empty; apt-get install sqlite3)"
[[ $have_ogr == 1 ]] || echo "(ogr2ogr not installed: GDAL rows are left out; apt-get install gdal-bin)"

timing="$(mktemp)"
trap 'rm -f "$timing"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run to the millisecond (GNU time's %e has only hundredths): prints "seconds peak-KiB".
timed_ms() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -o "$timing" -f "%M" "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" -v m="$(tail -n 1 "$timing")" 'BEGIN { printf "%.3f %d\n", (b - a) / 1e9, m }'
}

# run NAME PREPARE OURS PEER [FLOOR]: PREPARE (may be ":") runs before each of the two,
# untimed. FLOOR is what the machine needs at least for the same input (reading the file once
# from the page cache: cat for a table, wc -l for a CSV file), timed in the same pairs.
run() {
    local name="$1" prep="$2" ours="$3" peer="$4" floor="${5:-}"
    [[ -z "${PEERS_ONLY:-}" || "$name" =~ $PEERS_ONLY ]] || return 0
    local o=() p=() f=() peak=0 t
    for ((i = 0; i < pairs; i++)); do
        eval "$prep"
        t=$(timed_ms bash -c "$ours")
        o+=("${t% *}")
        (( ${t#* } > peak )) && peak=${t#* }
        if [[ -n "$peer" ]]; then
            eval "$prep"
            t=$(timed_ms bash -c "$peer")
            p+=("${t% *}")
        fi
        if [[ -n "$floor" ]]; then
            t=$(timed_ms bash -c "$floor")
            f+=("${t% *}")
        fi
    done
    local om pm fm ratio fratio
    om=$(printf '%s\n' "${o[@]}" | median)
    if [[ -n "$peer" ]]; then pm=$(printf '%s\n' "${p[@]}" | median); else pm="-"; fi
    if [[ -n "$floor" ]]; then fm=$(printf '%s\n' "${f[@]}" | median); else fm="-"; fi
    ratio=$(awk -v a="$om" -v b="$pm" 'BEGIN { if (b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }')
    fratio=$(awk -v a="$om" -v b="$fm" 'BEGIN { if (b == "-" || b + 0 == 0) print "-"; else printf "%.1f", a / b }')
    printf "%-44s %8s %8s %6s %8s %7s %9.0f\n" "$name" "$om" "$pm" "$ratio" "$fm" "$fratio" "$((peak / 1024))"
}

for records in $sizes; do
    data="$root/r$records"
    mkdir -p "$data"
    table="$data/people.dbf"
    csv="$data/people.csv"
    [[ -f "$table" && -f "$csv" ]] || python3 "$gen" "$records" "$table" --csv "$csv"
    rm -f "$data"/people.X?? "$data"/people.xdb "$data"/PEOPLE.XDB
    db="$data/people.sqlite"
    if [[ $have_sqlite == 1 && ! -f "$db" ]]; then
        sqlite3 "$db" ".import --csv '$csv' people"
    fi
    sq() { [[ $have_sqlite == 1 ]] && echo "sqlite3 '$1' \"$2\"" || true; }
    echo
    echo "== $records records ($(du -h "$table" | cut -f1) table), medians of $pairs pairs, seconds (noisy: shared machine)"
    echo "   load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; ratio = ours / peer, x floor = ours / floor"
    printf "%-44s %8s %8s %6s %8s %7s %9s\n" "operation" "ours" "peer" "ratio" "floor" "x floor" "peak MiB"
    # The CSV (and so sqlite3's table) holds the records without the deleted mark: ours leaves
    # the marked ones out too, so that both count the same 4,697 records (of a million).
    q="--where CITY begins San --where AMOUNT '>=' 100 --where AMOUNT '<=' 200 --not-deleted"
    sqlq="SELECT count(*) FROM people WHERE CITY LIKE 'San%' AND CAST(AMOUNT AS REAL) BETWEEN 100 AND 200"

    readfloor="cat '$table'"
    csvfloor="wc -l '$csv'"
    run "read every record (dump / SELECT *)" ":" "$cli dump '$table'" "$(sq "$db" "SELECT * FROM people")" "$readfloor"
    run "export to CSV (sqlite3 .mode csv)" "rm -f '$data/out.csv'" "$cli export '$table' '$data/out.csv'" \
        "$( [[ $have_sqlite == 1 ]] && echo "sqlite3 -csv '$db' 'SELECT * FROM people' > '$data/out.csv'")" "$readfloor"
    if [[ $have_ogr == 1 ]]; then
        run "export to CSV (ogr2ogr)" "rm -f '$data/out.csv'" "$cli export '$table' '$data/out.csv'" \
            "ogr2ogr -f CSV '$data/out.csv' '$table'"
    fi
    rm -f "$data/out.csv"
    run "query, no index (CITY San*, AMOUNT 100-200)" ":" "$cli query '$table' $q" "$(sq "$db" "$sqlq")" "$readfloor"
    run "duplicates NAME + CITY (GROUP BY)" ":" "$cli dupes '$table' NAME CITY" \
        "$(sq "$db" "SELECT NAME, CITY, count(*) FROM people GROUP BY lower(NAME), lower(CITY) HAVING count(*) > 1")" \
        "$readfloor"
    run "open a CSV (info / .import)" "rm -f '$data/import.sqlite'" "$cli info '$csv'" \
        "$( [[ $have_sqlite == 1 ]] && echo "sqlite3 '$data/import.sqlite' \".import --csv '$csv' people\"")" "$csvfloor"
    rm -f "$data/import.sqlite"
    run "sort a CSV by NAME (ORDER BY)" ":" "$cli sort '$csv' NAME" "$(sq "$db" "SELECT * FROM people ORDER BY NAME")" "$csvfloor"
    run "sort a CSV by NAME (GNU sort, one thread)" ":" "$cli sort '$csv' NAME" \
        "LC_ALL=C sort --parallel=1 -S 1G -t, -k2,2 '$csv'" "$csvfloor"
    run "index build NAME (CREATE INDEX)" "rm -f '$data'/people.X01; sqlite3 '$db' 'DROP INDEX IF EXISTS byname' 2>/dev/null || true" \
        "$cli index '$table' NAME" "$(sq "$db" "CREATE INDEX byname ON people(NAME)")" "$readfloor"
    # Both query fields indexed and named by a descriptor; sqlite3 gets the same two indexes.
    "$cli" index "$table" CITY >/dev/null
    "$cli" index "$table" AMOUNT >/dev/null
    printf '[XDataBase]\ndBase="people.dbf"\nIndex="CITY","people.X02"\nIndex="AMOUNT","people.X03"\n' >"$data/people.xdb"
    if [[ $have_sqlite == 1 ]]; then
        sqlite3 "$db" "CREATE INDEX IF NOT EXISTS bycity ON people(CITY); CREATE INDEX IF NOT EXISTS byamount ON people(AMOUNT)"
    fi
    run "query, both indexes saved (XDB)" ":" "$cli query '$data/people.xdb' $q" "$(sq "$db" "$sqlq")" "$readfloor"
    if [[ $have_sqlite == 1 ]]; then
        sqlite3 "$db" "DROP INDEX IF EXISTS bycity; DROP INDEX IF EXISTS byamount; DROP INDEX IF EXISTS byname"
    fi
    rm -f "$data"/people.X?? "$data/people.xdb"
    # Changing commands work on copies, made before each run and not timed.
    run "fixup Upper Case NAME (UPDATE upper)" "cp '$table' '$data/work.dbf'; [[ $have_sqlite == 1 ]] && cp '$db' '$data/work.sqlite' || true" \
        "$cli fixup '$data/work.dbf' --set NAME 'Upper Case'" "$(sq "$data/work.sqlite" "UPDATE people SET NAME = upper(NAME)")"
    run "rebuild (DELETE + VACUUM)" "cp '$table' '$data/work.dbf'; [[ $have_sqlite == 1 ]] && cp '$db' '$data/work.sqlite' || true" \
        "$cli rebuild '$data/work.dbf'" "$(sq "$data/work.sqlite" "DELETE FROM people WHERE CAST(ID AS INTEGER) % 50 = 0; VACUUM")"
    rm -f "$data"/work.* "$data"/WORK.* "$data"/'$_xtemp.dbf'
    if [[ "${PEERS_CLEAN:-0}" == 1 ]]; then rm -rf "$data"; fi
done
