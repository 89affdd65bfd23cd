"""vwks: Vorlan DOS worksheets (versions 1 and 2) read into Python.

    import vwks
    book = vwks.read("old.wks")              # or bytes; codepage=, range=, columns=, formulas=
    page = book.pages[0]
    page.cell("B3").value                    # also .text .iso .formula .format .address
    frame = page.to_pandas(values="raw")     # "raw" or "shown"
    vwks.identify("old.wks")                 # dict: version, format_id, pages, protected, ...
    vwks.convert("old.wks", "old.html")      # any format the vwks command writes

Failures raise subclasses of vwks.Error, whose ``exit_code`` is the vwks
command's exit code for them. The filter keeps its state per process, so
conversions run one at a time: threads calling read wait for each other
(the GIL is released meanwhile). For conversions in parallel, use processes.
"""

import os as _os

from . import _vwks
from ._errors import (Error, UsageError, NotReadableError, NotAWorksheetError, VersionError,
                      ProtectedError, DamagedError, NoMemoryError, NotWritableError, TooLargeError,
                      NoSuchRangeError)
from ._vwks import Book, Page, Row, Column, Cell, NamedRange

__all__ = ["read", "identify", "convert", "convert_to_folder", "formats", "Book", "Page", "Row", "Column", "Cell", "NamedRange",
           "Error", "UsageError", "NotReadableError", "NotAWorksheetError", "VersionError", "ProtectedError",
           "DamagedError", "NoMemoryError", "NotWritableError", "TooLargeError", "NoSuchRangeError"]

__version__ = _vwks.GENERATOR.split()[-1]

_HELP = _vwks.HELP

_OPTIONS_DOC = """
    codepage: {codepage} (default 437).
    range: {range}.
    columns: {columns}: 32, 50 or 64 (default 64).
    formulas: False: {no_formulas_lower}.
""".format(no_formulas_lower=_HELP["no_formulas"][0].lower() + _HELP["no_formulas"][1:], **_HELP)


def _range_text(range):
    if range is None:
        return None
    if isinstance(range, bool) or not isinstance(range, (int, str)):
        raise UsageError("range is a name or an index, not %r" % (range,))
    return str(range)


def _options(codepage, range, columns, formulas):
    """The reading options, checked as the command checks its own."""
    if isinstance(codepage, bool) or not isinstance(codepage, int) or not 1 <= codepage <= 65535:
        raise UsageError("codepage is a code page number from 1 to 65535, not %r" % (codepage,))
    if isinstance(columns, bool) or columns not in (32, 50, 64):
        raise UsageError("the column limit is 32, 50 or 64, not %r" % (columns,))
    return codepage, _range_text(range), columns, bool(formulas)


def _path(source):
    # As bytes, so that a name that is not UTF-8 (an old archive's) opens as it stands.
    try:
        return _os.fsencode(_os.fspath(source))
    except TypeError:
        raise UsageError("a worksheet is a path or bytes, not %s" % type(source).__name__) from None


def read(source, *, codepage=437, range=None, columns=64, formulas=True):
    options = _options(codepage, range, columns, formulas)
    if isinstance(source, (bytes, bytearray, memoryview)):
        return _vwks._read_bytes(bytes(source), "", *options)
    return _vwks._read_path(_path(source), *options)


read.__doc__ = """Read a worksheet into a Book.

    source: a path (str or os.PathLike), or the file's bytes.
""" + _OPTIONS_DOC + """
    Returns a Book: version, format_id, pages, named_ranges, warnings.
    Raises a subclass of vwks.Error (NotAWorksheetError, ProtectedError,
    DamagedError, ...) whose exit_code is the vwks command's.
"""


def identify(path, *, codepage=437):
    """What a file is, without keeping its document.

    Returns a dict with the fields of `vwks identify --json`: path, bytes,
    version (1, 2, or None for a file that is not a worksheet), format_id,
    protected, pages (a list of {"page": number from 1, "name": name or
    None}), extent (the active range, as "A1:F12"), named_ranges (the named
    ranges the file defines), print_range, cell_records, damaged,
    host_status ("0x2001"), message and exit_code (what converting it gives; "" and 0
    when it converts). A quick pass over the file's records: no conversion.
    Raises NotReadableError only when the file cannot be read at all.
    """
    return _vwks._identify(_path(path), _options(codepage, None, 64, True)[0])


def _page(page):
    if page is not None and (isinstance(page, bool) or not isinstance(page, int) or page < 1):
        raise UsageError("page is a page number from 1, not %r" % (page,))
    return page


def _format(to):
    if to is not None and to not in formats():
        raise UsageError("no output format %r: one of %s" % (to, ", ".join(formats())))
    return to


def convert(input, output, *, to=None, page=None, codepage=437, range=None, columns=64, formulas=True):
    return _vwks._convert(_path(input), _path(output), _format(to), _page(page),
                          *_options(codepage, range, columns, formulas))


convert.__doc__ = """Convert a worksheet into a file, as `vwks convert INPUT -o OUTPUT` does.

    to: the output format, one of vwks.formats(); default: from output's
        extension (.html .htm .json .ndjson .jsonl .csv .txt .xlsx).
    page: the one page to write, from 1 (a CSV file holds one page: a CSV of
        a worksheet with several pages needs it, or convert_to_folder).
""" + _OPTIONS_DOC + """
    The file appears whole or not at all, and an output that is the input
    itself is refused. Returns the warnings of the conversion, a list of
    lines. Raises a subclass of vwks.Error.
"""


def convert_to_folder(input, folder, stem=None, *, to="html", page=None, codepage=437, range=None, columns=64,
                      formulas=True):
    input, folder, to, page = _path(input), _path(folder), _format(to) or "html", _page(page)
    options = _options(codepage, range, columns, formulas)
    if stem is None:
        name = _os.path.basename(input)
        stem = name[: name.rfind(b".")] if name.rfind(b".") > 0 else name
    elif isinstance(stem, str):
        stem = _os.fsencode(stem)
    # The folder is made with its parents, as the command makes its --out-dir;
    # where it cannot be, the write says why.
    try:
        _os.makedirs(folder, exist_ok=True)
    except OSError:
        pass
    return _vwks._convert_to_folder(input, folder, stem, to, page, *options)


convert_to_folder.__doc__ = """Convert a worksheet into a folder, as `vwks convert INPUT --out-dir FOLDER` does.

    The file is FOLDER/STEM.EXT (stem: the input's name without its
    extension; FOLDER is made with its parents where it is missing); a CSV of a version-2 worksheet is one file a page,
    STEM-NAME.csv after the page's name or STEM-N.csv after its number.
    to: the output format, one of vwks.formats() (default html).
    page: the one page to write, from 1.
""" + _OPTIONS_DOC + """
    Every file appears whole or not at all. Returns (warnings, files): the
    warnings of the conversion and the paths written. Raises a subclass of
    vwks.Error.
"""


def formats():
    """The output formats the vwks command writes: "html", "json", ..."""
    return list(_vwks._formats())


def _to_pandas(self, values="raw"):
    """The page as a pandas DataFrame (pandas is imported only here).

    Indexed by the sheet's row numbers (from 1), with the column letters as
    columns. values="raw": numbers as numbers, dates and date-times as
    datetimes, times as datetime.time, labels as strings, empty cells as
    missing. values="shown": every cell's display text.
    """
    from ._pandas import page_to_pandas
    return page_to_pandas(self, values)


Page.to_pandas = _to_pandas


def _book_write(self, format, page=None):
    """The book in one of vwks.formats(), as bytes (page: CSV's page, from 1)."""
    return self._write(format, page)


Book.write = _book_write
