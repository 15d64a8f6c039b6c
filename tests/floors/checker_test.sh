#!/usr/bin/env bash
# The floor checker itself: on a small tree of its own it passes includes that go down and
# fails each one that goes up, named, relative or in angle brackets, and an engine file that
# reaches a window header through a header of another room.
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform,util,engine,xlib,docbase,tablewin,shell,setup}
printf '#include "platform/win/kernel.h"\n#include "platform/win/types.h"\n#include "util/strings.h"\n#include <vector>\n#include "util/c1.h"\n#include <util/fine.h>\n' >"$tree/engine/a.cpp"
# util may use the window headers; the engine may include util's headers that do not.
printf '#include "platform/win.h"\n' >"$tree/util/ui.h"
printf '#include "../util/ui.h"\n' >"$tree/util/uses.h"
printf '#include "platform/win/kernel.h"\n' >"$tree/util/fine.h"
printf '#include "c2.h"\n' >"$tree/util/c1.h"
printf '#include "c1.h"\n#include "fine.h"\n' >"$tree/util/c2.h"
printf '#include "docbase/host.h"\n#include "engine/x.h"\n#include "xlib/w.h"\n' >"$tree/tablewin/t.cpp"
printf '#include "tablewin/t.h"\n#include "docbase/host.h"\n' >"$tree/shell/f.cpp"
printf '#include "win/w.h"\n#include "../platform/win.h"\n' >"$tree/platform/p.cpp"
# Above the engine a table is read through its accessors; a field of what a call returned, or
# a member of another struct that shares a room's name, is no read of the table's members.
mkdir -p "$tree/cli"
printf 'int n = db.StoredHeader().recordLength + h.fields(1);\ns.dbf = true;\n// db.recordCount in a comment\n' >"$tree/cli/ok.cpp"
bash "$checker" "$tree" >/dev/null || { echo "FAIL: a tree whose includes go down was refused"; exit 1; }
fails=0
for wrong in 'engine/b.cpp:xlib/w.h' 'engine/c.cpp:tablewin/t.h' 'engine/d.cpp:docbase/host.h' 'xlib/e.cpp:shell/f.h' \
    'xlib/f.cpp:docbase/host.h' 'platform/g.cpp:util/strings.h' 'platform/h.cpp:../engine/x.h' \
    'setup/i.cpp:engine/x.h' 'setup/j.cpp:tablewin/t.h' 'tablewin/k.cpp:shell/frame.h' 'docbase/l.cpp:shell/app.h' \
    'docbase/m.cpp:../shell/app.h' 'engine/n.cpp:platform/win.h' 'engine/o.cpp:platform/win/user.h' \
    'engine/p.h:../platform/win/gdi.h' 'engine/q.cpp:<platform/win.h>' 'engine/r.cpp:<xlib/w.h>' \
    'engine/s.cpp:util/ui.h' 'engine/t.h:../util/uses.h' 'engine/u.cpp:<util/ui.h>' 'setup/v.cpp:<engine/x.h>'; do
    file=${wrong%%:*} include=${wrong#*:}
    if [[ $include == '<'* ]]; then
        printf '#include %s\n' "$include" >"$tree/$file"
    else
        printf '#include "%s"\n' "$include" >"$tree/$file"
    fi
    if bash "$checker" "$tree" 2>/dev/null >/dev/null; then
        echo "FAIL: $file including \"$include\" was let through"
        fails=1
    fi
    rm "$tree/$file"
done
for wrong in 'cli/a.cpp:return db.recordCount;' 'tablewin/b.cpp:db_->dbf.raw[0] = 1;' 'reports/c.cpp:x = t->fields[2].width;' \
    'diary/d.cpp:db.indexes.slots = 0;' 'shell/e.cpp:db->memory.records = 0;' 'docbase/f.h:auto w = db.work[0];'; do
    file=${wrong%%:*} code=${wrong#*:}
    mkdir -p "$tree/${file%/*}"
    printf '%s\n' "$code" >"$tree/$file"
    if bash "$checker" "$tree" 2>/dev/null >/dev/null; then
        echo "FAIL: $file reading a table's member ($code) was let through"
        fails=1
    fi
    rm "$tree/$file"
done
exit $fails
