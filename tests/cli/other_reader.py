#!/usr/bin/python3
"""Another program's reader over what tabulor-cli writes to real dBase files.

For each table of tests/realfiles (copied first): an update of one field, an "Upper Case"
fixup, an export to a new dBase file and a rebuild, each read back with dbfread (a dBase
reader written by others): the file opens, and every stored byte that the command was not
asked to change is what it was.

    other_reader.py TABULOR_CLI REALFILES_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import dbfread
except ImportError:
    print("dbfread is not installed (package python3-dbfread): skipped")
    sys.exit(77)


def read(path):
    """(live records, deleted records) as lists of {field: raw bytes}."""
    table = dbfread.DBF(path, raw=True, ignore_missing_memofile=True, load=True)
    return [dict(r) for r in table.records], [dict(r) for r in table.deleted], table.fields


def parses(path):
    """Whether the reader turns every value into its type without an error."""
    try:
        table = dbfread.DBF(path, ignore_missing_memofile=True, char_decode_errors="replace")
        for _ in table:
            pass
        return True
    except Exception:  # any failure of the reader counts as not parsing
        return False


def cli(tool, *args):
    run = subprocess.run([tool, *args], capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"tabulor-cli {' '.join(args)} exited {run.returncode}: {run.stderr}")
    return run.stdout


def first_record_deleted(path):
    with open(path, "rb") as f:
        head = f.read(32)
        header_length = int.from_bytes(head[8:10], "little")
        f.seek(header_length)
        return f.read(1) == b"*"


def upper_ascii(raw):
    return bytes(c - 32 if 97 <= c <= 122 else c for c in raw)


def check_table(tool, source, work):
    problems = []
    name = os.path.basename(source)
    path = os.path.join(work, name)
    shutil.copy(source, path)
    for memo in (".FPT", ".fpt", ".DBT", ".dbt"):
        side = os.path.splitext(source)[0] + memo
        if os.path.exists(side):
            shutil.copy(side, os.path.splitext(path)[0] + memo)
    parsed_before = parses(path)
    live, deleted, fields = read(path)
    text = [f for f in fields if f.type == "C" and f.length >= 2]
    if not text:
        return [f"{name}: no character field to change"]
    field = text[0]

    def expect(what, got, want):
        if got != want:
            problems.append(f"{name}: {what}: the reader sees other bytes than expected")

    # An update of one field of record 1.
    new_value = b"Zq".ljust(field.length, b" ")
    cli(tool, "update", path, "--record", "1", f"{field.name}=Zq")
    want_live, want_deleted = [dict(r) for r in live], [dict(r) for r in deleted]
    (want_deleted if first_record_deleted(path) else want_live)[0][field.name] = new_value
    live, deleted, _ = read(path)
    expect("update of one field", (live, deleted), (want_live, want_deleted))

    # "Upper Case" over the field: live records change only there, deleted ones not at all.
    cli(tool, "fixup", path, "--yes", "--set", field.name, "Upper Case")
    for r in want_live:
        if all(c < 128 for c in r[field.name]):
            r[field.name] = upper_ascii(r[field.name])
    live, deleted, _ = read(path)
    for r, w in zip(live, want_live):
        if any(c >= 128 for c in w[field.name]):
            w[field.name] = r[field.name]  # letters of the table's code page: not judged here
    expect("Upper Case fixup", (live, deleted), (want_live, want_deleted))

    # An export to a new dBase file keeps every record, its deleted mark and its bytes.
    out = os.path.join(work, "OUT_" + name.upper())
    cli(tool, "export", path, out)
    expect("export to dBase", read(out)[:2], (want_live, want_deleted))
    if parsed_before and not parses(out):
        problems.append(f"{name}: the reader cannot parse the exported file")

    # A rebuild removes the deleted records and keeps the others as they are.
    cli(tool, "rebuild", path)
    expect("rebuild", read(path)[:2], (want_live, []))
    if parsed_before and not parses(path):
        problems.append(f"{name}: the reader cannot parse the rebuilt file")
    return problems


def main():
    tool, realfiles = sys.argv[1], sys.argv[2]
    tables = []
    for folder, _, files in os.walk(realfiles):
        tables += [os.path.join(folder, f) for f in sorted(files) if f.lower().endswith(".dbf")]
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        for i, source in enumerate(sorted(tables)):
            work = os.path.join(tmp, str(i))
            os.mkdir(work)
            try:
                problems += check_table(tool, source, work)
            except AssertionError as e:
                problems.append(f"{os.path.basename(source)}: {e}")
    for p in problems:
        print(p)
    print(f"{len(tables)} tables read back by dbfread, {len(problems)} problems")
    return 1 if problems or not tables else 0


if __name__ == "__main__":
    sys.exit(main())
