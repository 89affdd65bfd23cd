"""vwks.read against the command's JSON: every page, row and cell of the
samples and of generated sheets, from a path and from bytes."""

import math
import os
import subprocess
import threading
import time

import pytest

import vwks
from conftest import run_tool, tool_json


def column_letters(column):
    name = ""
    column += 1
    while column:
        column, rest = divmod(column - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def cells_of_json(document):
    out = {}
    for table in document["tables"]:
        for row in table["rows"]:
            for cell in row["cells"]:
                formula = cell["formula"]["text"] if cell["formula"] else None
                style = document["styles"][cell["style"]]
                out[(table["index"], cell["address"])] = (
                    row["sheet_row"], cell["value"], cell["text"], formula, style["format"]["kind"],
                    style["format"]["decimals"])
            # Runs of cells that hold nothing but their style.
            for first, last, index in row["blanks"]:
                style = document["styles"][index]
                for column in range(first, last + 1):
                    address = column_letters(document["origin"]["column"] + column) + str(row["sheet_row"])
                    out[(table["index"], address)] = (
                        row["sheet_row"], None, "", None, style["format"]["kind"], style["format"]["decimals"])
    return out


def cells_of_book(book):
    out = {}
    for page in book.pages:
        for row in page.rows:
            for cell in row.cells:
                out[(page.index, cell.address)] = (
                    cell.row, cell.value, cell.text, cell.formula, cell.format, cell.decimals)
    return out


def same_number(a, b):
    if isinstance(a, float) and isinstance(b, (int, float)):
        return a == b or (math.isnan(a) and math.isnan(b))
    return a == b


def test_every_sheet_reads_as_the_command_converts_it(sheets):
    for name, path in sheets.items():
        book = vwks.read(path)
        document = tool_json(path)
        assert book.version == document["version"], name
        assert book.format_id == document["format_id"], name
        assert [p.name for p in book.pages] == [t["name"] for t in document["tables"]], name
        assert [(r.name, r.a1) for r in book.named_ranges] == \
            [(r["name"], r["a1"]) for r in document["named_ranges"]], name
        ps = document["page_setup"]
        setup = {"orientation": ps["orientation"], "width": ps["width"], "height": ps["height"],
                 "margin_left": ps["margins"]["left"], "text_right": ps["margins"]["right_edge"],
                 "margin_top": ps["margins"]["top"], "margin_bottom": ps["margins"]["bottom"],
                 "header": document["header"], "footer": document["footer"]}
        assert all(page.setup == setup for page in book.pages), name
        want, got = cells_of_json(document), cells_of_book(book)
        assert got.keys() == want.keys(), name
        for key, row in want.items():
            assert all(same_number(g, w) for g, w in zip(got[key], row)), (name, key, got[key], row)
        # The package's own JSON is the command's.
        assert book.write("json") == run_tool("convert", path, "--to", "json").stdout, name


def test_options_are_the_commands(sheets):
    path = sheets["sample-v1"]
    costs = vwks.read(path, range="COSTS")
    assert costs.pages[0].cell("B3").value == 12.5
    assert costs.pages[0].cell("A3").text == ""
    assert vwks.read(path, range=1).pages[0].rows[0].number == 3
    assert cells_of_book(vwks.read(path, range="costs")) == cells_of_json(tool_json(path, "--range", "COSTS"))
    plain = vwks.read(path, formulas=False)
    assert not plain.formulas
    assert all(c.formula is None for r in plain.pages[0].rows for c in r.cells)
    assert cells_of_book(plain) == cells_of_json(tool_json(path, "--no-formulas"))
    narrow = vwks.read(sheets["numbers"], columns=32)
    assert cells_of_book(narrow) == cells_of_json(tool_json(sheets["numbers"], "--columns", "32"))


def test_cells_by_address(sheets):
    page = vwks.read(sheets["sample-v1"]).pages[0]
    cases = [
        # address, value, text, iso, format
        ("A3", None, "Paper", None, "general"),
        ("b3", 12.5, "12.50", None, "fixed"),
        ("E3", 36525.0, "1-Jan-00", "2000-01-01", "date"),
        ("E5", 0.75, "6:00:00 pm", "18:00:00", "time"),
        ("Z99", None, "", None, "general"),
    ]
    for address, value, text, iso, fmt in cases:
        cell = page.cell(address)
        assert (cell.address, cell.value, cell.text, cell.iso, cell.format) == \
            (address.upper(), value, text, iso, fmt)
    assert page.cell("D7").formula is not None
    with pytest.raises(vwks.UsageError):
        page.cell("7D")


def test_bytes_read_as_the_file_does(sheets):
    for name in ("sample-v1", "sample-v2", "styles"):
        path = sheets[name]
        from_path = vwks.read(path)
        data = path.read_bytes()
        for source in (data, bytearray(data), memoryview(data)):
            from_bytes = vwks.read(source)
            assert cells_of_book(from_bytes) == cells_of_book(from_path), name
            assert [p.name for p in from_bytes.pages] == [p.name for p in from_path.pages]


def test_threads_reading_at_once_each_get_their_own_book(sheets):
    names = sorted(sheets)
    expected = {name: vwks.read(sheets[name]).write("json") for name in names}
    results, failures = {}, []

    def work(index):
        try:
            for round in range(3):
                name = names[(index + round) % len(names)]
                results[(index, round)] = (name, vwks.read(sheets[name]).write("json"))
        except Exception as e:  # reported below, not lost in the thread
            failures.append(e)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not failures
    assert len(results) == 24
    for name, json in results.values():
        assert json == expected[name], name


def test_warnings_are_the_commands(sheets):
    for name, options, args in [("wide", {"columns": 32}, ["--columns", "32"]), ("sample-v1", {}, [])]:
        book = vwks.read(sheets[name], **options)
        said = run_tool("convert", sheets[name], "--to", "csv", *args).stderr.decode()
        assert ["vwks: %s: warning: %s" % (sheets[name], w) for w in book.warnings] == said.splitlines(), name
    assert vwks.read(sheets["wide"], columns=32).warnings


def test_a_read_lets_other_threads_run(tmp_path):
    subprocess.run([os.environ["VWKS_MAKE_SHEETS"], str(tmp_path), "--large"], check=True)
    span, ticks = [], []

    def reader():
        span.append(time.perf_counter())
        vwks.read(tmp_path / "large.wks")
        span.append(time.perf_counter())

    thread = threading.Thread(target=reader)
    thread.start()
    while thread.is_alive():
        ticks.append(time.perf_counter())
        sum(range(200))
    thread.join()
    start, end = span
    middle = (start + (end - start) * 0.2, end - (end - start) * 0.2)
    # With the GIL held for the whole conversion this thread could not have
    # run at all in the middle of it.
    assert sum(middle[0] < t < middle[1] for t in ticks) > 10, (end - start, len(ticks))
