"""Page.to_pandas: rows by sheet number, columns by letter, values typed."""

import datetime
import os
import subprocess
import sys

import pandas as pd

import vwks


def kind_of(cell):
    if cell.iso:
        return "date" if "-" in cell.iso else "time"
    if cell.value is not None:
        return "number"
    return "text" if cell.text else None


def test_raw_values_are_numbers_datetimes_and_strings(sheets):
    seen = set()
    for name, path in sheets.items():
        for page in vwks.read(path).pages:
            frame = page.to_pandas()
            assert list(frame.columns) == [c.letter for c in page.columns]
            assert list(frame.index) == [r.number for r in page.rows]
            kinds = {c.letter: set() for c in page.columns}
            for row in page.rows:
                for cell in row.cells:
                    letter = cell.address.rstrip("0123456789")
                    got, kind = frame.at[row.number, letter], kind_of(cell)
                    kinds[letter].add(kind)
                    if kind == "date":
                        assert got == pd.Timestamp(cell.iso), (name, cell.address)
                    elif kind == "time":
                        assert got == datetime.time.fromisoformat(cell.iso), (name, cell.address)
                    elif kind == "number":
                        assert isinstance(got, float) and got == cell.value, (name, cell.address)
                    elif kind == "text":
                        assert got == cell.text, (name, cell.address)
            for letter, found in kinds.items():
                found.discard(None)
                dtype = str(frame[letter].dtype)
                if found == {"number"}:
                    assert dtype == "float64", (name, letter)
                elif found == {"date"}:
                    assert dtype == "datetime64[ns]", (name, letter)
                else:
                    assert dtype == "object", (name, letter)
                seen.add(dtype)
    # The sheets hold columns of each kind.
    assert {"float64", "datetime64[ns]", "object"} <= seen


def test_shown_values_are_the_display_texts(sheets):
    page = vwks.read(sheets["sample-v1"]).pages[0]
    frame = page.to_pandas(values="shown")
    assert (frame.at[3, "B"], frame.at[3, "E"]) == ("12.50", "1-Jan-00")
    assert all(isinstance(v, str) or v is None for v in frame.to_numpy().ravel())
    assert page.to_pandas(values="raw").at[3, "B"] == 12.5


def test_pandas_is_imported_only_by_to_pandas(sheets):
    script = ("import sys, vwks\n"
              "book = vwks.read(sys.argv[1])\n"
              "assert 'pandas' not in sys.modules\n"
              "book.pages[0].to_pandas()\n"
              "assert 'pandas' in sys.modules\n")
    subprocess.run([sys.executable, "-c", script, str(sheets["sample-v1"])], check=True, env=os.environ)
