# The workbooks `vwks convert -o FILE.xlsx` writes, read back with openpyxl
# and held against the JSON output of the same worksheet.
#
# Run by CTest with /usr/bin/python3 -m pytest; the environment names the
# command (VWKS), the worksheet generator (VWKS_XLSX_SHEETS) and the folder
# of the bundled samples (VWKS_SAMPLES).
import datetime
import json
import math
import os
import re
import subprocess
import zipfile

import openpyxl
import pytest

VWKS = os.environ["VWKS"]
SAMPLES = os.environ["VWKS_SAMPLES"]
EPOCH = "1798675200"  # 2026-12-31 00:00:00 UTC
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def run(*args):
    env = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
    return subprocess.run([VWKS, *args], capture_output=True, text=True, env=env)


class Converted:
    """One worksheet as JSON and as a workbook (formulas, and cached values)."""

    def __init__(self, wks, folder):
        stem = os.path.splitext(os.path.basename(wks))[0]
        self.path = os.path.join(folder, stem + ".xlsx")
        result = run("convert", wks, "-o", self.path)
        assert result.returncode == 0, result.stderr
        self.warnings = result.stderr
        as_json = run("convert", wks, "--to", "json")
        assert as_json.returncode == 0, as_json.stderr
        self.doc = json.loads(as_json.stdout)
        self.formulas = openpyxl.load_workbook(self.path)
        self.values = openpyxl.load_workbook(self.path, data_only=True)

    def cells(self):
        for t, table in enumerate(self.doc["tables"]):
            for row in table["rows"]:
                for cell in row["cells"]:
                    yield t, cell

    def sheet(self, t, values=True):
        return (self.values if values else self.formulas).worksheets[t]


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    return str(tmp_path_factory.mktemp("xlsx"))


@pytest.fixture(scope="module")
def v1(folder):
    return Converted(os.path.join(SAMPLES, "sample-v1.wks"), folder)


@pytest.fixture(scope="module")
def v2(folder):
    return Converted(os.path.join(SAMPLES, "sample-v2.wks"), folder)


@pytest.fixture(scope="module")
def generated(folder):
    made = os.path.join(folder, "made")
    os.mkdir(made)
    subprocess.run([os.environ["VWKS_XLSX_SHEETS"], made, "24"], check=True)
    return made


# ---- values against the JSON -------------------------------------------------------

def shown_time(when):
    """Hour, minute and second as the worksheet shows them: 0.43 seconds early, cut."""
    if isinstance(when, datetime.time):
        when = datetime.datetime.combine(datetime.date(2000, 1, 1), when)
    when = when + datetime.timedelta(seconds=0.432)
    return when.hour, when.minute, when.second


# Each template's format code: a date, or a clock (12 or 24 hours, seconds
# or not, an am/pm marker or not).
CLOCKS = {
    "h:mm:ss am/pm": (12, True, True), "h:mm am/pm": (12, False, True),
    '[<0.5]h:mm:ss "am";h:mm:ss "pm"': (24, True, True), '[<0.5]h:mm "am";h:mm "pm"': (24, False, True),
    "h:mm:ss": (24, True, False), "h:mm": (24, False, False),  # the nearest, for a time with a day
}


def date_text(value, code):
    """The text the worksheet shows for a workbook date under its format code."""
    if code in CLOCKS:
        hours, seconds, marker = CLOCKS[code]
        h, m, s = shown_time(value)
        text = f"{h if hours == 24 else (h + 11) % 12 + 1}:{m:02d}" + (f":{s:02d}" if seconds else "")
        return text + ((" am" if h < 12 else " pm") if marker else "")
    if not isinstance(value, datetime.datetime):
        value = datetime.datetime.combine(value, datetime.time())
    d = value + datetime.timedelta(seconds=0.432)
    return {
        "d-mmm-yy": f"{d.day}-{MONTHS[d.month - 1]}-{d.year % 100:02d}",
        "d-mmm": f"{d.day}-{MONTHS[d.month - 1]}",
        "mmm-yy": f"{MONTHS[d.month - 1]}-{d.year % 100:02d}",
        "mm/dd/yy": f"{d.month:02d}/{d.day:02d}/{d.year % 100:02d}",
        "mm/dd": f"{d.month:02d}/{d.day:02d}",
    }[code]


def row_height(ws, row):
    """A row's height in points, as the row itself carries it."""
    return ws.row_dimensions[row].height


def iso_of(value, like):
    """A workbook date as the JSON's ISO text of the same shape (date, time or both)."""
    if isinstance(value, datetime.time):
        value = datetime.datetime.combine(datetime.date(1899, 12, 31), value)
    elif not isinstance(value, datetime.datetime):
        value = datetime.datetime.combine(value, datetime.time())
    h, m, s = shown_time(value)
    day = (value + datetime.timedelta(seconds=0.432)).date().isoformat()
    clock = f"{h:02d}:{m:02d}:{s:02d}"
    if "T" in like:
        return day + "T" + clock
    return clock if ":" in like else day


def number_of(value):
    if isinstance(value, bool):
        return None
    if isinstance(value, (int, float)):
        return float(value)
    return None


def check_values(conv):
    """Every cell's value read back equals the JSON's; dates show the same day."""
    rounded = 0
    for t, cell in conv.cells():
        got = conv.sheet(t)[cell["address"]]
        expect = cell["value"]
        style = conv.doc["styles"][cell["style"]]
        kind = style["format"]["kind"]
        where = f"{conv.path} table {t} {cell['address']}"
        if isinstance(expect, str):  # NaN and the infinities: the text shown
            assert got.value == cell["text"], where
        elif expect is None:
            assert got.value == (cell["text"] or None), where
        elif isinstance(got.value, (datetime.datetime, datetime.date, datetime.time)):
            assert kind in ("date", "time"), where
            shown = date_text(got.value, got.number_format)
            if got.number_format in ("h:mm:ss", "h:mm"):  # the marker is the one thing left out
                assert cell["text"] in (shown + " am", shown + " pm"), (where, got.value, cell["text"])
                assert "a 24-hour time with am or pm" in conv.warnings, where
            else:
                assert shown == cell["text"], (where, got.value, got.number_format, cell["text"])
            if cell.get("iso"):  # the JSON's own ISO date and time, where it gives them
                assert iso_of(got.value, cell["iso"]) == cell["iso"], (where, got.value, cell["iso"])
        elif kind in ("date", "time"):
            # A hidden date (it shows nothing), or a value the workbook cannot show
            # as a date: the worksheet's own number.
            assert number_of(got.value) in (float(f"{expect:.16G}"), float(f"{expect + 1:.16G}")), where
            assert style["hidden"] or "plain numbers" in conv.warnings, where
        else:
            want = float(f"{expect:.16G}")
            assert number_of(got.value) == want, (where, got.value, expect)
            rounded += want != expect
    if rounded:  # dates and times may add to the cells named
        found = re.search(r"(\d+) cells? with a number of 17 significant digits", conv.warnings)
        assert found and int(found.group(1)) >= rounded, conv.warnings


def test_sample_values(v1, v2):
    check_values(v1)
    check_values(v2)


def test_random_sheets_values(generated, folder):
    names = sorted(n for n in os.listdir(generated) if n.startswith("random-"))
    assert len(names) == 24
    for name in names:
        check_values(Converted(os.path.join(generated, name), folder))


# ---- sample-v1: formats, formulas, page setup ------------------------------------

def test_v1_number_formats(v1):
    ws = v1.sheet(0)
    table = [
        ("B3", "0.00"),
        ("B9", "0.00E+00"),
        ("B10", "$#,##0.00;$(#,##0.00)"),
        ("B11", "0.0%"),
        ("C10", "#,##0;(#,##0)"),
        ("C3", "General"),
        ("E3", "d-mmm-yy"),
        ("E4", "mm/dd/yy"),
        ("E5", "h:mm:ss am/pm"),
        ("E9", "h:mm am/pm"),
        ("E10", ";;;"),  # a hidden cell shows nothing
    ]
    for address, code in table:
        assert ws[address].number_format == code, address
    # The bar and the text format have no workbook format: the nearest, named.
    assert ws["C9"].value == 5 and ws["C9"].number_format == "General"
    assert "C9 (the bar format)" in v1.warnings and "D10 (the text format)" in v1.warnings


def test_v1_dates_keep_their_days(v1):
    ws = v1.sheet(0)
    assert ws["E3"].value == datetime.datetime(2000, 1, 1)
    assert ws["E4"].value == datetime.datetime(2023, 3, 15, 12, 0)
    assert ws["E5"].value == datetime.time(18, 0)


def test_v1_formulas(v1):
    formulas, values = v1.sheet(0, values=False), v1.sheet(0)
    assert formulas["D3"].value == "=B3*C3" and values["D3"].value == 500
    assert formulas["D9"].value == "=3*(4+5)" and values["D9"].value == 27
    # A function call is kept as its value, the formula in the comment.
    assert formulas["B7"].value == pytest.approx(43.6) and formulas["B7"].comment.text == "=fx10(COSTS)"
    assert formulas["D11"].value == "Total" and formulas["D11"].comment.text == '="Tot"&"al"'
    assert re.search(r"4 formulas were kept as values.*'Page 1'!B7", v1.warnings)


def test_v1_styles(v1):
    ws = v1.sheet(0)
    title = ws["A1"]
    assert (title.font.name, title.font.sz, title.font.b) == ("Times New Roman", 14, True)
    assert ws["A2"].font.name == "Arial" and ws["A2"].font.b
    assert ws["A12"].font.i
    assert ws["A7"].border.top.style == "double" and ws["D7"].border.left.style == "thick"
    assert ws["A1"].border.left.style == "thin"
    assert ws["C2"].alignment.horizontal == "center" and ws["B2"].alignment.horizontal == "right"
    # Protected cells locked, the others not, the sheet protected without a password.
    assert ws["B7"].protection.locked and not ws["B3"].protection.locked
    assert ws.protection.sheet and not ws.protection.password


def test_v1_layout_and_page_setup(v1):
    ws, table = v1.sheet(0), v1.doc["tables"][0]
    for column in table["columns"]:
        # 96 pixels to the inch, 7 to a character and 5 of padding.
        pixels = round(column["width"] * 96 / 1200)
        assert ws.column_dimensions[column["letter"]].width == pytest.approx(pixels / 7, abs=0.01)
    assert row_height(ws, 1) == pytest.approx(216 * 72 / 1200)
    # The first row's height is the sheet's default, for the rows past the table.
    assert float(ws.sheet_format.defaultRowHeight) == pytest.approx(216 * 72 / 1200)
    assert ws.sheet_view.showGridLines is not False
    assert ws.page_setup.orientation == "landscape"
    margins = v1.doc["page_setup"]["margins"]
    assert ws.page_margins.left == pytest.approx(margins["left"] / 1200)
    assert ws.page_margins.right == pytest.approx((13200 - margins["right_edge"]) / 1200)
    assert ws.page_margins.top == pytest.approx(margins["top"] / 1200)
    assert ws.page_margins.bottom == pytest.approx(margins["bottom"] / 1200)
    assert (ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text) == \
        ("Office supplies", "Vorlan sample", "Page &P")
    assert (ws.oddFooter.left.text, ws.oddFooter.right.text) == ("Printed &D", "Sheet 1")
    assert ws.print_area == ["$A$1:$F$12"] or ws.print_area == "'Page 1'!$A$1:$F$12"
    assert ws.print_title_rows == "$1:$2"
    assert [b.id for b in ws.row_breaks.brk] == [8]  # before row 9, the page-break label's next row


def test_v1_defined_names(v1):
    names = {n.name: n.attr_text for n in v1.formulas.defined_names.definedName}
    assert names == {"COSTS": "'Page 1'!$B$3:$B$5", "COUNTS": "'Page 1'!$C$3:$C$5"}


def test_properties_and_reproducible_output(v1, tmp_path):
    props = v1.formulas.properties
    assert props.title == "sample-v1.wks"
    assert props.created == datetime.datetime(2026, 12, 31)
    again = Converted(os.path.join(SAMPLES, "sample-v1.wks"), str(tmp_path))
    with open(v1.path, "rb") as a, open(again.path, "rb") as b:
        assert a.read() == b.read()
    with zipfile.ZipFile(v1.path) as z:
        assert "sample-v1.wks" in z.read("docProps/custom.xml").decode()


# ---- sample-v2: pages, fills, centring, hidden columns ------------------------------

def test_v2_pages(v2):
    assert v2.values.sheetnames == ["Summary", "Regions", "Notes"]
    ws = v2.sheet(0)
    assert ws.column_dimensions["E"].hidden
    for row in v2.doc["tables"][0]["rows"]:
        assert row_height(ws, row["sheet_row"]) == pytest.approx(row["height"] * 72 / 1200)
    assert ws["A2"].fill.fill_type == "solid" and ws["A2"].fill.fgColor.rgb.endswith("BFBFBF")
    # A title centred over three columns: centre-across-selection, nothing merged.
    assert [ws[a].alignment.horizontal for a in ("A1", "B1", "C1")] == ["centerContinuous"] * 3
    assert not ws.merged_cells.ranges
    # Text colours from the styles.
    for row in v2.doc["tables"][0]["rows"]:
        for cell in row["cells"]:
            colour = v2.doc["styles"][cell["style"]]["colour"]
            if colour and colour != "#000000":
                assert ws[cell["address"]].font.color.rgb == "FF" + colour[1:], cell["address"]
    assert ws.sheet_view.showGridLines is False
    formulas = v2.sheet(0, values=False)
    assert formulas["D4"].value == "=B4+C4"
    # "Q1" reads as a cell: the defined name takes an underscore.
    names = {n.name: n.attr_text for n in v2.formulas.defined_names.definedName}
    assert names == {"NORTH_Q": "'Summary'!$B$3:$C$3", "_Q1": "'Summary'!$B$3:$B$5"}


def test_generated_page_names(generated, folder):
    conv = Converted(os.path.join(generated, "pages.wks"), folder)
    # Taken, refused characters, the same name again, no name, a name the workbook keeps for itself.
    assert conv.values.sheetnames == ["Budget 2026", "Page 2", "Page 3", "Page 4", "Page 5", "Page 6"]
    assert conv.sheet(1).column_dimensions["C"].hidden
    # Hidden cells, a number and a label, keep their values and show nothing.
    assert [(conv.sheet(1)[a].value, conv.sheet(1)[a].number_format) for a in ("C2", "C4")] == \
        [(1, ";;;"), ("secret", ";;;")]
    assert row_height(conv.sheet(2), 2) == pytest.approx(conv.doc["tables"][2]["rows"][1]["height"] * 72 / 1200)
    assert row_height(conv.sheet(2), 2) != row_height(conv.sheet(2), 1)
    names = {n.name: n.attr_text for n in conv.formulas.defined_names.definedName}
    assert names == {"BUDGET": "'Page 3'!$B$2:$B$4", "_A1": "'Budget 2026'!$A$1",
                     "ALL": "'Budget 2026:Page 6'!$B$2:$B$4"}
    check_values(conv)


def test_a_workbook_that_cannot_be_written_leaves_no_file(tmp_path):
    target = str(tmp_path / "out.xlsx")
    env = dict(os.environ, TMPDIR=str(tmp_path / "missing"))
    result = subprocess.run([VWKS, "convert", os.path.join(SAMPLES, "sample-v1.wks"), "-o", target],
                            capture_output=True, text=True, env=env)
    assert result.returncode != 0 and "temporary file for the workbook" in result.stderr
    assert os.listdir(tmp_path) == []


def test_formulas_stay_live_only_where_the_result_is_certain(generated, folder):
    conv = Converted(os.path.join(generated, "formulas.wks"), folder)
    formulas, values = conv.sheet(0, values=False), conv.sheet(0)
    for row in range(1, 10):
        live = values[f"C{row}"].value == "live"
        written = formulas[f"B{row}"]
        assert isinstance(written.value, str) and written.value.startswith("=") if live else \
            not (isinstance(written.value, str) and written.value.startswith("=")), (row, written.value)
        assert (written.comment is None) == live, row
    assert formulas["B1"].value == "=A1*2" and values["B1"].value == 10
    assert formulas["B9"].value == "=A1/2" and values["B9"].value == 2.5
    assert formulas["B2"].comment.text == "=A2+2"
    assert formulas["B3"].value == "=A3+2" and values["B3"].value == 36527
    assert re.search(r"6 formulas were kept as values", conv.warnings)
