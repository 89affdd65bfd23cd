"""Reads a raw CSV and the NDJSON of the same worksheet with pandas, as a data
user would, and checks that numbers come out as numbers and dates as dates.

    pandas_reads_output.py SHEET.csv SHEET.ndjson

The worksheet (made by the test that runs this) has a row of column names,
then rows with an amount in currency format, a share in percent, a large
number in scientific format, a count as a bar, a date, and a time of day.
Exit status 0 when every check holds; otherwise each failed check is printed.
"""
import sys

import pandas as pd

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def main(csv_path, ndjson_path):
    sheet = pd.read_csv(csv_path, parse_dates=["Bought"])
    for column in ("Amount", "Share", "Big", "Count"):
        check(pd.api.types.is_numeric_dtype(sheet[column]), f"CSV column {column} is {sheet[column].dtype}")
    check(pd.api.types.is_datetime64_any_dtype(sheet["Bought"]), f"CSV column Bought is {sheet['Bought'].dtype}")
    check(list(sheet["Amount"]) == [1200.0, -75.25, 925406223.78], f"CSV amounts {list(sheet['Amount'])}")
    check(list(sheet["Big"]) == [1234.5, 1e21, 0.1], f"CSV big numbers {list(sheet['Big'])}")
    check(list(sheet["Bought"].dt.strftime("%Y-%m-%d")) == ["2000-01-01", "2023-03-15", "1900-03-01"],
          f"CSV dates {list(sheet['Bought'])}")
    at = pd.to_timedelta(sheet["At"])
    check(list(at.dt.total_seconds()) == [64800.0, 21610.0, 0.0], f"CSV times {list(sheet['At'])}")

    cells = pd.read_json(ndjson_path, lines=True)
    amounts = cells[(cells.column == 2) & (cells.row > 1)]
    check(pd.api.types.is_float_dtype(amounts.value.astype(float)), "NDJSON amounts are not numbers")
    check(list(amounts.value) == [1200.0, -75.25, 925406223.78], f"NDJSON amounts {list(amounts.value)}")

    # The documented one-liners (docs/json-schema.md): serials to dates that
    # agree with iso.
    dates = cells[cells.format == "date"]
    days = pd.to_datetime(dates.value + 5e-6, unit="D", origin="1899-12-31").dt.floor("D")
    check(len(dates) == 3, f"NDJSON has {len(dates)} date cells")
    check(list(days.dt.strftime("%Y-%m-%d")) == list(dates.iso), f"dates {list(days)} against iso {list(dates.iso)}")
    check(pd.api.types.is_datetime64_any_dtype(pd.to_datetime(dates.iso)), "iso dates are not read as dates")
    times = cells[cells.format == "time"]
    at = pd.to_datetime(times.value + 5e-6, unit="D", origin="1899-12-30").dt.floor("s")
    check(list(at.dt.strftime("%H:%M:%S")) == [iso[-8:] for iso in times.iso],
          f"times {list(at)} against iso {list(times.iso)}")
    check(cells[cells.format == "general"].iso.isna().all(), "a cell without a date format has an iso text")

    for f in failures:
        print("pandas check failed:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
