"""A page as a pandas DataFrame; pandas is imported here only."""

import datetime


def _iso_value(pd, text):
    # "2023-03-15", "18:00:00", "2023-03-15T18:00:00"; a year pandas cannot
    # hold stays a datetime, and one past 9999 stays its ISO text.
    if "-" not in text[1:]:
        return datetime.time.fromisoformat(text)
    if text.startswith("+"):
        return text
    try:
        return pd.Timestamp(text)
    except (ValueError, OverflowError):
        return datetime.datetime.fromisoformat(text)


def page_to_pandas(page, values="raw"):
    if values not in ("raw", "shown"):
        raise ValueError('values is "raw" or "shown", not %r' % (values,))
    import pandas as pd

    rows, letters, columns = page._grid(values == "shown")
    data = {}
    for letter, cells in zip(letters, columns):
        out = []
        for kind, value in cells:
            if kind == "iso":
                value = _iso_value(pd, value)
            out.append(value)
        data[letter] = out
    frame = pd.DataFrame(data, index=pd.Index(rows, name="row", dtype="int64"), columns=letters)
    for letter, cells in zip(letters, columns):
        kinds = {kind for kind, _ in cells if kind is not None}
        if kinds == {"number"}:
            frame[letter] = frame[letter].astype("float64")
        elif values == "shown" or kinds == {"text"}:
            frame[letter] = frame[letter].astype("object")
    return frame
