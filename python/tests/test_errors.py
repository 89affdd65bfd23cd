"""Failures: the command's exit code and message, as vwks.Error subclasses."""

import pytest

import vwks
from conftest import run_tool


def test_each_failure_is_the_commands(tmp_path, sheets, damaged):
    junk = tmp_path / "junk.wks"
    junk.write_bytes(b"not a worksheet, only words")
    # The first sample with a password record after its first record.
    data = sheets["sample-v1"].read_bytes()
    first = 4 + int.from_bytes(data[2:4], "little")
    locked = tmp_path / "locked.wks"
    locked.write_bytes(data[:first] + bytes([0x4B, 0, 2, 0, 0x12, 0x34]) + data[first:])
    cases = [
        # file, options, class, exit code
        (junk, {}, vwks.NotAWorksheetError, 4, []),
        (tmp_path / "missing.wks", {}, vwks.NotReadableError, 3, []),
        (tmp_path, {}, vwks.NotReadableError, 3, []),
        (damaged, {}, vwks.DamagedError, 7, []),
        (locked, {}, vwks.ProtectedError, 6, []),
        (sheets["sample-v1"], {"range": "NOPE"}, vwks.NoSuchRangeError, 11, ["--range", "NOPE"]),
    ]
    for path, options, cls, code, args in cases:
        with pytest.raises(cls) as raised:
            vwks.read(path, **options)
        assert raised.value.exit_code == code
        assert isinstance(raised.value, vwks.Error)
        done = run_tool("convert", path, *args)
        assert done.returncode == code, path
        assert done.stderr.decode().strip().endswith(str(raised.value)), (done.stderr, str(raised.value))
    if damaged.exists():
        with pytest.raises(vwks.DamagedError):
            vwks.read(damaged.read_bytes())


def test_wrong_arguments_are_usage_errors(sheets):
    path = sheets["sample-v1"]
    for call in (lambda: vwks.read(path, columns=33), lambda: vwks.read(path, range=1.5),
                 lambda: vwks.read(path, columns=-5), lambda: vwks.read(path, codepage=-1),
                 lambda: vwks.identify(path, codepage=70000), lambda: vwks.convert(path, "x.csv", page=0),
                 lambda: vwks.read(42), lambda: vwks.convert(path, path.with_suffix(".xyz")),
                 lambda: vwks.convert(path, "out.html", to="pdf"),
                 lambda: vwks.read(path).pages[0].cell("B"),
                 lambda: vwks.convert_to_folder(path, "out", codepage=70000),
                 lambda: vwks.convert_to_folder(path, "out", page=0),
                 lambda: vwks.convert_to_folder(path, "out", to="pdf")):
        with pytest.raises(vwks.UsageError) as raised:
            call()
        assert raised.value.exit_code == 2
        assert isinstance(raised.value, ValueError)
