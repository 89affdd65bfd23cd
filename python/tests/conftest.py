"""Shared fixtures: the vwks command, the samples, generated sheets and a
damaged file, and the command's own output to compare with."""

import json
import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("VWKS_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
TOOL = os.environ["VWKS_TOOL"]
TODAY_EPOCH = "1800000000"  # what a date field shows, the same for the command and the package


@pytest.fixture(autouse=True)
def fixed_today(monkeypatch):
    monkeypatch.setenv("SOURCE_DATE_EPOCH", TODAY_EPOCH)


def run_tool(*args):
    env = dict(os.environ, SOURCE_DATE_EPOCH=TODAY_EPOCH)
    return subprocess.run([TOOL, *map(str, args)], capture_output=True, env=env)


def tool_json(path, *args):
    done = run_tool("convert", path, "--to", "json", *args)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


@pytest.fixture(scope="session")
def sheets(tmp_path_factory):
    """The bundled samples and generated sheets of every kind, by name."""
    folder = tmp_path_factory.mktemp("sheets")
    subprocess.run([os.environ["VWKS_MAKE_SHEETS"], str(folder)], check=True)
    found = {p.stem: p for p in sorted(folder.glob("*.wks"))}
    for sample in ("sample-v1", "sample-v2"):
        found[sample] = SOURCE / "examples" / (sample + ".wks")
    return found


@pytest.fixture(scope="session")
def damaged(tmp_path_factory):
    """The first sample cut short inside its cell records."""
    data = (SOURCE / "examples" / "sample-v1.wks").read_bytes()
    path = tmp_path_factory.mktemp("damaged") / "cut.wks"
    path.write_bytes(data[: len(data) * 2 // 3])
    return path
