"""examples/convert_with_dask.py on clusters of this machine (127.0.0.1):
every worksheet converted as the command converts it, the damaged file
reported, the manifest the command's."""

import hashlib
import json
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

from conftest import SOURCE, run_tool

SCRIPT = SOURCE / "examples" / "convert_with_dask.py"


@pytest.fixture
def archive(tmp_path, sheets, damaged):
    root = tmp_path / "archive"
    (root / "generated" / "deeper").mkdir(parents=True)
    for name, path in sheets.items():
        folder = root if name.startswith("sample") else root / "generated"
        shutil.copy(path, folder / path.name)
    shutil.copy(sheets["numbers"], root / "generated" / "deeper" / "no-extension")
    shutil.copy(damaged, root / "damaged.wks")
    (root / "notes.txt").write_text("not a worksheet\n")
    return root


def manifest(path):
    return {r["input"]: r for r in map(json.loads, path.read_text().splitlines())}


def tree(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in folder.rglob("*") if p.is_file()}


def run_script(*args):
    return subprocess.run([sys.executable, str(SCRIPT), *map(str, args)], capture_output=True,
                          env=os.environ, timeout=300)


@pytest.mark.parametrize("to", [None, "json"])
def test_a_local_cluster_of_two_converts_as_the_command_does(tmp_path, archive, to):
    ours, theirs = tmp_path / "ours", tmp_path / "theirs"
    format_args = ["--to", to] if to else []
    done = run_script(archive, ours, "--workers", "2", *format_args)
    assert done.returncode == 1, done.stderr  # the damaged file failed
    assert b"damaged.wks: damaged or truncated" in done.stderr
    reference = run_tool("convert", "--recursive", archive, "--out-dir", theirs, "--manifest",
                         tmp_path / "theirs.jsonl", *(format_args or ["--to", "html"]))
    assert reference.returncode == 7, reference.stderr

    assert tree(ours) == tree(theirs)
    # The manifest goes beside the tree and to standard output.
    assert done.stdout.decode() == (tmp_path / "ours.jsonl").read_text()
    got, want = manifest(tmp_path / "ours.jsonl"), manifest(tmp_path / "theirs.jsonl")
    assert got.keys() == want.keys()
    statuses = {name: r["status"] for name, r in got.items()}
    assert statuses == {
        "sample-v1.wks": "converted", "sample-v2.wks": "converted", "damaged.wks": "failed",
        "notes.txt": "skipped", "generated/deeper/no-extension": "converted",
        **{"generated/%s.wks" % n: "converted" for n in ("numbers", "labels", "formulas", "styles", "sparse", "wide")}}
    same_records(got, want, ours, theirs)
    assert got["damaged.wks"]["exit_code"] == 7


def test_outputs_are_named_and_folders_walked_as_the_command_does(tmp_path, sheets):
    root = tmp_path / "disk"

    def fill():
        shutil.rmtree(root, ignore_errors=True)
        (root / "out").mkdir(parents=True)
        shutil.copy(sheets["sample-v1"], root / "a.wks")  # the same stem: both keep their whole names
        shutil.copy(sheets["sample-v2"], root / "a.wk1")
        shutil.copy(sheets["numbers"], root / "out" / "earlier.wks")  # in the output folder: passed over
        (root / "away.wks").symlink_to(sheets["sample-v1"])  # a link out of the folder
        with open(os.path.join(os.fsencode(root), b"caf\xe9.wks"), "wb") as f:  # a name that is not UTF-8
            f.write(sheets["labels"].read_bytes())

    fill()
    reference = run_tool("convert", "--recursive", root, "--out-dir", root / "out", "--to", "csv",
                         "--manifest", tmp_path / "theirs.jsonl")
    assert reference.returncode == 0, reference.stderr
    theirs = tree(root / "out")
    fill()
    done = run_script(root, root / "out", "--workers", "1", "--to", "csv", "--manifest", tmp_path / "ours.jsonl")
    assert done.returncode == 0, done.stderr
    assert tree(root / "out") == theirs
    # A CSV of a sheet with pages is a file a page: "a.wk1-Notes.csv".
    assert {name.split("-")[0].removesuffix(".csv") for name in theirs} == {"a.wks", "a.wk1", "earlier.wks", "caf\udce9"}
    same_records(manifest(tmp_path / "ours.jsonl"), manifest(tmp_path / "theirs.jsonl"), root / "out", root / "out")

    # Names that still meet are refused before anything is converted.
    clash = tmp_path / "clash"
    clash.mkdir()
    for name in ("a", "a.csv", "a.csv.csv"):
        shutil.copy(sheets["sample-v1"], clash / name)
    for done in (run_script(clash, tmp_path / "o1", "--workers", "1", "--to", "csv"),
                 run_tool("convert", "--recursive", clash, "--out-dir", tmp_path / "o2", "--to", "csv")):
        assert done.returncode == 2, done.stderr
        assert b"two inputs would both write" in done.stderr
    assert not any((tmp_path / "o1").iterdir())


def same_records(got, want, ours, theirs):
    """Manifest records alike field by field, outputs by their place in their trees."""
    assert got.keys() == want.keys()
    for name, record in got.items():
        other = want[name]
        assert list(record) == list(other), name
        for key in record:
            if key == "seconds":
                assert isinstance(record[key], float)
            elif key == "outputs":
                assert [(pathlib.Path(o["path"]).relative_to(ours), o["sha256"], o["bytes"]) for o in record[key]] == \
                    [(pathlib.Path(o["path"]).relative_to(theirs), o["sha256"], o["bytes"]) for o in other[key]]
            elif key != "root":
                assert record[key] == other[key], (name, key)
        for output in record["outputs"]:
            if "\ufffd" in output["path"]:  # a name that is not UTF-8, shown as the command shows it
                continue
            assert hashlib.sha256(pathlib.Path(output["path"]).read_bytes()).hexdigest() == output["sha256"]


def test_a_running_scheduler_takes_the_work(tmp_path, archive):
    from distributed import LocalCluster

    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address="127.0.0.1:0") as cluster:
        done = run_script(archive, tmp_path / "out", "--scheduler", cluster.scheduler_address, "--to", "csv")
    assert done.returncode == 1, done.stderr
    records = manifest(tmp_path / "out.jsonl")
    assert sum(r["status"] == "converted" for r in records.values()) == 9
    # A worksheet of several pages: a CSV file a page, as --out-dir writes them.
    assert (tmp_path / "out" / "generated" / "styles-Page 2.csv").read_bytes() == \
        run_tool("convert", archive / "generated" / "styles.wks", "--to", "csv", "--page", "2").stdout


def test_a_task_that_fails_on_its_worker_is_a_failed_file(tmp_path, archive):
    from distributed import LocalCluster

    no_package = tmp_path / "no_package.py"  # run in the worker at its start: vwks cannot be imported there
    no_package.write_text("import sys\nsys.modules['vwks'] = None\n")
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address="127.0.0.1:0", preload=[str(no_package)]) as cluster:
        done = run_script(archive, tmp_path / "out", "--scheduler", cluster.scheduler_address)
    assert done.returncode == 1, done.stderr
    records = manifest(tmp_path / "out.jsonl")
    assert len(records) == len([p for p in archive.rglob("*") if p.is_file()])
    failed = [r for r in records.values() if r["status"] == "failed"]
    assert len(failed) == len(records)
    assert all(r["exit_code"] == 1 and "did not finish: ModuleNotFoundError" in r["message"] for r in failed)


def certificates(folder):
    """A CA of its own and one certificate it signed for every peer on 127.0.0.1."""
    def openssl(*args):
        subprocess.run(["openssl", *map(str, args)], check=True, capture_output=True, cwd=folder)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "1",
            "-subj", "/CN=vwks test CA")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "peer.key", "-out", "peer.csr", "-subj", "/CN=127.0.0.1")
    (folder / "peer.ext").write_text("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n")
    openssl("x509", "-req", "-in", "peer.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "peer.pem", "-days", "1", "-extfile", "peer.ext")
    return folder / "ca.pem", folder / "peer.pem", folder / "peer.key"


@pytest.mark.skipif(shutil.which("openssl") is None, reason="needs the openssl command")
def test_a_scheduler_that_takes_only_its_own_certificates(tmp_path, archive):
    from distributed import LocalCluster
    from distributed.security import Security

    ca, cert, key = certificates(tmp_path)
    security = Security(tls_ca_file=str(ca), tls_scheduler_cert=str(cert), tls_scheduler_key=str(key),
                        tls_worker_cert=str(cert), tls_worker_key=str(key), tls_client_cert=str(cert),
                        tls_client_key=str(key), require_encryption=True)
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, host="127.0.0.1", protocol="tls://",
                      security=security, dashboard_address="127.0.0.1:0") as cluster:
        assert cluster.scheduler_address.startswith("tls://127.0.0.1:")
        done = run_script(archive, tmp_path / "out", "--scheduler", cluster.scheduler_address, "--to", "text",
                          "--tls-ca-file", ca, "--tls-cert", cert, "--tls-key", key)
    assert done.returncode == 1, done.stderr
    records = manifest(tmp_path / "out.jsonl")
    assert sum(r["status"] == "converted" for r in records.values()) == 9
    assert run_script(archive, tmp_path / "x", "--tls-cert", cert).returncode == 2  # certificates need a scheduler
    assert run_script(archive, tmp_path / "x", "--scheduler", cluster.scheduler_address).returncode == 2  # and TLS needs them
