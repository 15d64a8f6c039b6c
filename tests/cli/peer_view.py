#!/usr/bin/python3
"""What another program's reader (dbfread) sees of small files, beside tabulor-cli dump.

Four things other programs write or read differently from a plain dBase III file of this
program's own: a memo file whose last block is short (no padding after the end mark), numbers
left blank, the deleted records of an imported table, and the header's date of last update.
For each, the fixture is written byte by byte here; tabulor-cli and dbfread must agree.

    peer_view.py TABULOR_CLI
"""
import datetime
import os
import struct
import subprocess
import sys
import tempfile

try:
    import dbfread
except ImportError:
    print("dbfread is not installed (package python3-dbfread): skipped")
    sys.exit(77)


def dbf(path, fields, rows, version=3):
    """A dBase file made on 2 January 1999; rows are (deleted, [raw values])."""
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(f[2] for f in fields)
    out = struct.pack("<BBBBIHH20x", version, 99, 1, 2, len(rows), header_length, record_length)
    for name, letter, length, decimals in fields:
        out += struct.pack("<11sc4xBB14x", name.encode(), letter.encode(), length, decimals)
    out += b"\r"
    for deleted, values in rows:
        out += b"*" if deleted else b" "
        for (_, _, length, _), v in zip(fields, values):
            out += v.encode("latin-1").ljust(length)[:length]
    with open(path, "wb") as f:
        f.write(out)


def cli(tool, *args):
    run = subprocess.run([tool, *args], capture_output=True, text=True)
    return run.returncode, run.stdout, run.stderr


def dump_values(tool, path):
    """tabulor-cli dump as lists of values (record number and mark left out)."""
    status, out, err = cli(tool, "dump", path)
    rows = [line.split("\t")[2:] for line in out.splitlines()]
    return status, rows, err


def shown(value):
    """A value dbfread gives, as the dump prints it."""
    if value is None:
        return ""
    if isinstance(value, float):
        return f"{value:.2f}"
    return str(value)


def main():
    tool = sys.argv[1]
    problems = []

    def expect(what, got, want):
        if got != want:
            problems.append(f"{what}: got {got!r}, want {want!r}")

    with tempfile.TemporaryDirectory() as tmp:
        # 1. A short last memo block: one 512-byte header block, then "short" and the end mark.
        table = os.path.join(tmp, "M.DBF")
        dbf(table, [("NAME", "C", 4, 0), ("NOTE", "M", 10, 0)], [(False, ["one", "         1"])], 0x83)
        with open(os.path.join(tmp, "M.DBT"), "wb") as f:
            f.write(struct.pack("<I", 2) + bytes(508) + b"short\x1a\x1a")
        theirs = [[r["NAME"], r["NOTE"]] for r in dbfread.DBF(table)]
        status, ours, err = dump_values(tool, table)
        expect("short memo: dbfread", theirs, [["one", "short"]])
        expect("short memo: dump", (status, ours, err), (0, theirs, ""))

        # 2. Blank numbers: dbfread says None where the file holds spaces, and so does dump.
        table = os.path.join(tmp, "B.DBF")
        fields = [("NAME", "C", 4, 0), ("QTY", "N", 5, 0), ("PRICE", "N", 8, 2)]
        dbf(table, fields, [(False, ["Ann", "    7", "    1.50"]), (False, ["Bob", "", ""]),
                            (False, ["Cy", "    0", "    0.00"])])
        cli(tool, "update", table, "--record", "1", "NAME=Al")
        theirs = [[r["NAME"], shown(r["QTY"]), shown(r["PRICE"])] for r in dbfread.DBF(table)]
        expect("blank numbers: dbfread", [r[1:] for r in theirs], [["7", "1.50"], ["", ""], ["0", "0.00"]])
        status, ours, err = dump_values(tool, table)
        expect("blank numbers: dump", (status, ours, err), (0, theirs, ""))
        copy = os.path.join(tmp, "COPY.DBF")
        cli(tool, "export", table, copy)
        expect("blank numbers: exported copy", [dict(r) for r in dbfread.DBF(copy)],
               [dict(r) for r in dbfread.DBF(table)])

        # 3. An import of a table with deleted records: they come marked deleted.
        source = os.path.join(tmp, "FROM.DBF")
        target = os.path.join(tmp, "TO.DBF")
        fields = [("NAME", "C", 6, 0)]
        dbf(source, fields, [(False, ["a"]), (True, ["gone"]), (False, ["b"])])
        dbf(target, fields, [(False, ["old"])])
        status, out, err = cli(tool, "import", target, source)
        expect("import: output", (status, out, err), (0, "3\n1 of them marked deleted\n", ""))
        table = dbfread.DBF(target, load=True)
        expect("import: live records", [r["NAME"] for r in table.records], ["old", "a", "b"])
        expect("import: deleted records", [r["NAME"] for r in table.deleted], ["gone"])

        # 4. The header's date of last update is the day of the write.
        before = datetime.date.today()
        cli(tool, "append", target, "NAME=new")
        stamped = dbfread.DBF(target).date
        if stamped not in (before, datetime.date.today()):
            problems.append(f"header date after an append: {stamped}, not today")

    for p in problems:
        print(p)
    print(f"4 kinds of file read by dbfread beside tabulor-cli, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
