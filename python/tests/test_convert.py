"""vwks.convert and vwks.identify against the command, the docstrings
against its help, and the package installed for the system's Python."""

import ast
import inspect
import json
import os
import pathlib
import re
import subprocess
import sys

import pytest

import vwks
from conftest import run_tool


def test_convert_writes_what_the_command_writes(tmp_path, sheets):
    assert {"html", "json", "csv", "text"} <= set(vwks.formats())
    for name in ("sample-v1", "sample-v2", "formulas"):
        for fmt in vwks.formats():
            ours, theirs = tmp_path / ("ours-" + name + "." + fmt), tmp_path / ("theirs-" + name + "." + fmt)
            if fmt == "csv" and name == "sample-v2":
                # A CSV file holds one page: both ask which.
                with pytest.raises(vwks.UsageError):
                    vwks.convert(sheets[name], ours, to=fmt)
                assert run_tool("convert", sheets[name], "-o", theirs, "--to", fmt).returncode == 2
                assert not ours.exists() and not theirs.exists()
                continue
            warnings = vwks.convert(sheets[name], ours, to=fmt)
            done = run_tool("convert", sheets[name], "-o", theirs, "--to", fmt)
            assert done.returncode == 0, done.stderr
            assert ours.read_bytes() == theirs.read_bytes(), (name, fmt)
            said = [line.split(": warning: ", 1)[1] for line in done.stderr.decode().splitlines()
                    if ": warning: " in line]
            assert ["; ".join(warnings)] == said if warnings else said == [], (name, fmt)
    by_extension = tmp_path / "page2.csv"
    vwks.convert(sheets["sample-v2"], by_extension, page=2)
    assert by_extension.read_bytes() == run_tool("convert", sheets["sample-v2"], "--to", "csv", "--page", "2").stdout


def test_convert_to_folder_writes_what_the_command_writes(tmp_path, sheets):
    for name, to in (("sample-v2", "csv"), ("sample-v1", "json")):
        ours, theirs = tmp_path / name / "ours" / "made", tmp_path / name / "theirs"
        warnings, files = vwks.convert_to_folder(sheets[name], ours, to=to)
        done = run_tool("convert", sheets[name], "--out-dir", theirs, "--to", to)
        assert done.returncode == 0, done.stderr
        assert sorted(map(str, files)) == sorted(str(p) for p in ours.iterdir()), name
        assert {p.name: p.read_bytes() for p in ours.iterdir()} == \
            {p.name: p.read_bytes() for p in theirs.iterdir()}, name
    assert len(list((tmp_path / "sample-v2" / "ours" / "made").iterdir())) == 3  # a CSV file a page


def test_a_name_that_is_not_utf8_opens_as_it_stands(tmp_path, sheets):
    # A file named on an old machine: "café" in Latin-1; Python names it with a lone surrogate.
    raw = os.path.join(os.fsencode(tmp_path), b"caf\xe9.wks")
    with open(raw, "wb") as f:
        f.write(sheets["sample-v2"].read_bytes())
    name = os.fsdecode(raw)
    assert vwks.read(name).write("csv", 2) == vwks.read(sheets["sample-v2"]).write("csv", 2)
    assert vwks.read(pathlib.Path(name)).pages[0].name == "Summary"
    assert vwks.identify(name)["path"] == name
    out = os.path.join(os.fsdecode(tmp_path), "caf\udce9.html")
    vwks.convert(name, out)
    assert open(out, "rb").read() == run_tool("convert", name, "--to", "html").stdout
    warnings, files = vwks.convert_to_folder(name, tmp_path / "folder", to="csv")
    assert sorted(os.listdir(tmp_path / "folder")) == sorted(os.path.basename(f) for f in files)
    assert os.path.basename(files[0]).startswith("caf\udce9-")
    with pytest.raises(vwks.NotWritableError) as raised:
        vwks.convert(name, os.path.join(out, "x.csv"))
    assert "caf\udce9.html" in str(raised.value)


def test_stubs_name_what_the_package_has():
    stubs = ast.parse((pathlib.Path(vwks.__file__).parent / "__init__.pyi").read_text())
    stubbed = set()
    for node in stubs.body:
        if isinstance(node, (ast.Import, ast.ImportFrom)):
            continue
        if isinstance(node, ast.Assign):  # aliases of the stubs' own
            assert all(t.id.startswith("_") for t in node.targets)
            continue
        name = node.name if isinstance(node, (ast.FunctionDef, ast.ClassDef)) else node.target.id
        stubbed.add(name)
        assert hasattr(vwks, name), name
        if isinstance(node, ast.FunctionDef):
            stub_args = [a.arg for a in node.args.args + node.args.kwonlyargs]
            assert stub_args == list(inspect.signature(getattr(vwks, name)).parameters), name
        elif isinstance(node, ast.ClassDef):
            cls = getattr(vwks, name)
            for member in node.body:
                if isinstance(member, ast.FunctionDef):
                    assert hasattr(cls, member.name), (name, member.name)
                elif isinstance(member, ast.AnnAssign) and member.target.id != "message":  # set by __init__
                    assert hasattr(cls, member.target.id), (name, member.target.id)
    assert set(vwks.__all__) | {"__version__"} == stubbed
    assert {n for n in dir(vwks) if not n.startswith("_")} <= stubbed


def test_convert_never_writes_over_its_input_or_half_a_file(tmp_path, sheets, damaged):
    source = tmp_path / "in.csv"
    source.write_bytes(sheets["sample-v1"].read_bytes())
    with pytest.raises(vwks.UsageError):
        vwks.convert(source, source)
    assert source.read_bytes() == sheets["sample-v1"].read_bytes()
    earlier = tmp_path / "out.html"
    earlier.write_text("earlier")
    with pytest.raises(vwks.DamagedError):
        vwks.convert(damaged, earlier)
    assert earlier.read_text() == "earlier"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["in.csv", "out.html"]


def test_identify_tells_what_the_command_tells(tmp_path, sheets, damaged):
    junk = tmp_path / "junk.bin"
    junk.write_bytes(b"\x00" * 64)
    for path in [*sheets.values(), junk, damaged]:
        done = run_tool("identify", path, "--json")
        assert vwks.identify(path) == json.loads(done.stdout), path
    v2 = vwks.identify(sheets["sample-v2"])
    assert [p["name"] for p in v2["pages"]] == ["Summary", "Regions", "Notes"]
    assert (v2["version"], v2["format_id"], v2["protected"], v2["exit_code"]) == (2, 838, False, 0)
    assert (vwks.identify(junk)["version"], vwks.identify(junk)["exit_code"]) == (None, 4)
    assert (vwks.identify(damaged)["damaged"], vwks.identify(damaged)["exit_code"]) == (True, 7)
    with pytest.raises(vwks.NotReadableError):
        vwks.identify(tmp_path / "missing.wks")


def test_help_says_what_the_commands_help_says():
    text = run_tool("convert", "--help").stdout.decode()
    said = " ".join(vwks.read.__doc__.split())
    for option in ("--codepage", "--range", "--columns"):
        line = re.search(re.escape(option) + r"[^\n]*\n?\s*([A-Z][^\n]+)", text)
        described = line.group(1).strip()
        assert described in said, (option, described)
    assert "values only, no formulas" in said
    for name in ("read", "identify", "convert", "formats"):
        assert getattr(vwks, name).__doc__
    assert vwks.Page.to_pandas.__doc__ and vwks.Page.cell.__doc__


def test_installed_package_imports_under_the_systems_python(tmp_path, sheets):
    prefix = tmp_path / "prefix"
    subprocess.run([os.environ["VWKS_CMAKE_COMMAND"], "--install", os.environ["VWKS_BINARY_DIR"],
                    "--prefix", str(prefix)], check=True, capture_output=True)
    found = list(prefix.glob("lib/python3*/*-packages/vwks/__init__.py"))
    assert len(found) == 1
    for stub in ("__init__.pyi", "py.typed"):
        assert (found[0].parent / stub).exists()
    env = {k: v for k, v in os.environ.items() if k not in ("VWKS_FILTER", "PYTHONPATH")}
    env["PYTHONPATH"] = str(found[0].parent.parent)
    script = ("import sys, vwks\n"
              "assert vwks.__file__.startswith(sys.argv[2]), vwks.__file__\n"
              "print(vwks.read(sys.argv[1]).pages[0].cell('A1').text)\n")
    done = subprocess.run(["/usr/bin/python3", "-c", script, str(sheets["sample-v1"]), str(prefix)],
                          capture_output=True, env=env, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.decode().strip() == "Office supplies, first quarter"
