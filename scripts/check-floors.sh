#!/usr/bin/env bash
# Fails when a source file includes a header of a room above its own floor. Each room (a
# top-level folder, or a folder of resources/) may include the rooms listed for it below and
# nothing else of ours; system and library headers are not looked at. Includes are resolved
# as the compiler does: "folder/file.h" (or <folder/file.h>) from the top of the tree, or
# "file.h" relative to the file. The engine's rule on the platform's headers is followed
# through every header of ours it includes, so that no engine file compiles with a window,
# GDI or control header however it reaches it.
# Usage: check-floors.sh [TREE]   (the test runs it on the repository; TREE for a copy)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

declare -A allowed=(
    [platform]="platform"
    [util]="platform util"
    [engine]="platform util engine"
    [cli]="platform util engine cli"
    [xlib]="platform util xlib"
    [docbase]="platform util engine xlib docbase"
    [tablewin]="platform util engine xlib docbase tablewin reports"
    [reports]="platform util engine xlib docbase reports"
    [diary]="platform util engine xlib docbase diary reports"
    [shell]="platform util engine xlib docbase tablewin reports diary shell resources/shell"
    [setup]="platform util xlib setup resources/setup"
    [resources/shell]="platform util xlib docbase resources/shell"
    [resources/xlib]="platform util xlib resources/xlib"
    [resources/setup]="platform util xlib resources/setup"
    [resources/sample]="platform util engine resources/sample"
)
# Of the platform, the engine stands on the kernel's services and the types only (and the
# constants of a message box's styles and answers, which its reporter passes on): never on
# the window, GDI or control headers.
engine_platform=" platform/win/kernel.h platform/win/types.h platform/win/msgbox.h "
# The rooms an include can name (a first path component that is none of them is relative).
rooms=(platform util engine cli xlib docbase tablewin reports diary shell setup resources bench tests fuzz)

# The room of a path inside the tree (into $room): its top folder, or resources/<folder>.
room_of() {
    room=${1%%/*}
    if [[ $room == resources ]]; then
        local rest=${1#resources/}
        room="resources/${rest%%/*}"
    fi
}

bad=0
re='^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*("([^"]+)"|<([^>]+)>)'
# The headers of ours each file includes, resolved (for following the engine's includes).
declare -A includes=() engine_files=()
while IFS= read -r line; do
    [[ $line =~ $re ]] || continue
    file=${BASH_REMATCH[1]} target=${BASH_REMATCH[3]}${BASH_REMATCH[4]} angled=${BASH_REMATCH[4]:+1}
    room_of "$file"
    from=$room
    first=${target%%/*}
    if [[ $target == */* && " ${rooms[*]} " == *" $first "* ]]; then
        resolved=$target
    elif [[ -n $angled ]]; then
        continue  # a system or library header
    else
        # Relative to the including file; outside the tree it is not ours.
        resolved="${file%/*}/$target"
        if [[ $target == *..* ]]; then
            resolved=$(realpath -m --relative-to="$root" "$resolved")
            [[ $resolved == ../* ]] && continue
        fi
    fi
    includes[$file]+=" $resolved"
    [[ -n ${allowed[$from]+x} ]] || continue
    [[ $from == engine ]] && engine_files[$file]=1
    room_of "$resolved"
    to=$room
    if [[ " ${allowed[$from]} " != *" $to "* ]]; then
        echo "$file: includes \"$target\" ($to is not a floor $from stands on)" >&2
        bad=1
    elif [[ $from == engine && $to == platform && $engine_platform != *" $resolved "* ]]; then
        echo "$file: includes \"$target\" (the engine takes only the platform's kernel and type headers)" >&2
        bad=1
    fi
done < <(grep -rHE --include='*.cpp' --include='*.h' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' \
    platform util engine cli xlib docbase tablewin reports diary shell setup resources 2>/dev/null || true)

# Through the headers of ours an engine file includes (of any room), the platform headers it
# reaches: per header the chain of includes to the first forbidden one ("" when none), once.
declare -A chain=()
chain_of() {
    local header=$1 next
    [[ -n ${chain[$header]+x} ]] && return
    chain[$header]=""  # in progress: a circle of headers adds nothing
    if [[ $header == platform/* && $engine_platform != *" $header "* ]]; then
        chain[$header]=$header
        return
    fi
    for next in ${includes[$header]-}; do
        chain_of "$next"
        if [[ -n ${chain[$next]} ]]; then
            chain[$header]="$header -> ${chain[$next]}"
            return
        fi
    done
}
for file in "${!engine_files[@]}"; do
    for next in ${includes[$file]-}; do
        [[ $next == platform/* ]] && continue  # a direct include, judged above
        chain_of "$next"
        if [[ -n ${chain[$next]} ]]; then
            echo "$file: reaches ${chain[$next]##* } ($file -> ${chain[$next]}; the engine takes only the platform's kernel and type headers)" >&2
            bad=1
        fi
    done
done

# Above the engine, a table is read through XDataBase's accessors: the rooms of its state
# (dbf, indexes, memory, shared) and its data members belong to the engine, so that they can
# change without the windows or the command line knowing. A member's name right after a call's
# closing parenthesis (StoredHeader().recordLength) is a field of what the call returned.
members='fieldCount|recordCount|recordLength|workBlank|dupFields|matchCount|uniqueField|nextUnique|xdbFile'
members+='|readOnlyCause|textCodePage|headerRecords|appendDeleted|appendWindow|lastExport|openingReadOnly'
members+='|waitDepth|progressSink'
access="(?<![)\\]])(\\.|->)((dbf|indexes|memory|shared)\\.|($members)\\b|(fields|work)\\[)"
while IFS= read -r hit; do
    echo "${hit%%:*}: reads the table's members instead of its accessors: ${hit#*:}" >&2
    bad=1
done < <(cd "$root" && grep -rnPH --include='*.cpp' --include='*.h' "$access" \
    cli xlib docbase tablewin reports diary shell setup 2>/dev/null | grep -vP '^[^:]+:[0-9]+:\s*//' || true)
if [[ $bad != 0 ]]; then
    echo "Includes or reads cross a floor the wrong way (see the rules in scripts/check-floors.sh)." >&2
    exit 1
fi
echo "every include stands on its floor, and above the engine tables are read through their accessors"
