#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build, the same
# unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded fuzz run of
# the dBase reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$PWD/.ccache}"
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULOR_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build -j "$jobs" --timeout 600

echo "== tests under ASan + UBSan"
# The suppressions path is quoted for the sanitizer's option parser: the checkout may live in a
# path with spaces.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABULOR_SANITIZE=ON -DTABULOR_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp'" \
    ctest --test-dir build-asan -j "$jobs" --timeout 900 -LE bench

echo "== fuzz (bounded)"
if command -v clang++ >/dev/null; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DTABULOR_FUZZ=ON -DTABULOR_GUI=OFF >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzz_dbf fuzz_tables
    mkdir -p build-fuzz/corpus build-fuzz/corpus-tables
    ./build-fuzz/fuzz/fuzz_dbf -max_total_time="${FUZZ_SECONDS:-60}" -max_len=8192 -timeout=10 \
        build-fuzz/corpus fuzz/corpus/dbf
    ./build-fuzz/fuzz/fuzz_tables -max_total_time="${FUZZ_TABLE_SECONDS:-30}" -max_len=8192 -timeout=10 \
        build-fuzz/corpus-tables fuzz/corpus/tables
else
    echo "clang++ not found: fuzz run skipped"
fi
echo "== all tests passed"
