#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted as .clang-format says (the test command
# runs it; `clang-format -i FILE` mends a file it names).
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find platform util engine xlib docbase shell tablewin reports diary setup resources cli tests bench fuzz \
        \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
fi
bad=()
for f in "${files[@]}"; do
    [[ -f "$f" ]] || continue
    "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [[ ${#bad[@]} -gt 0 ]]; then
    echo "Not formatted by .clang-format (run clang-format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "${#files[@]} files formatted"
