#!/usr/bin/python3
"""Convert every worksheet under a folder on a Dask cluster, one task per file.

    convert_with_dask.py IN_DIR OUT_DIR [--workers N | --scheduler ADDRESS
                         [--tls-ca-file FILE --tls-cert FILE --tls-key FILE]]
                         [--to FORMAT] [--manifest FILE]

Each file under IN_DIR becomes OUT_DIR/<its path>.<format>, through the vwks
Python package on a worker. Files that are not worksheets (by their content,
whatever their name) are skipped. Without --scheduler the script starts a
local cluster of N worker processes on 127.0.0.1; with it, the work goes to
that cluster's workers, each of which needs the vwks package and sees
IN_DIR and OUT_DIR at the same paths (docs/scaling.md).

The filter keeps its state per process, so a worker converts one file at a
time: start workers with one thread each (dask worker --nthreads 1).

A JSON-lines manifest gets one record per file as it finishes, on standard
output and in a file beside the tree (OUT_DIR.jsonl unless --manifest names
another), so that OUT_DIR holds the outputs alone, with the fields of `vwks convert --manifest`: input,
root, sha256, bytes, version, status (converted, failed or skipped),
exit_code, message, warnings, outputs (path, sha256, bytes) and seconds.
The exit code is 0 when no file failed, else 1.
"""

import argparse
import hashlib
import json
import os
import sys
import time


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def output_path(out_dir, relative, extension):
    """OUT_DIR/<relative without its extension>.<extension>, as the command names it."""
    folder, name = os.path.split(relative)
    stem = name[: name.rfind(".")] if name.rfind(".") > 0 else name
    return os.path.join(out_dir, folder, stem + "." + extension)


def convert_one(root, relative, out_dir, to):
    """One file, on a worker: its manifest record."""
    import vwks

    started = time.perf_counter()
    path = os.path.join(root, relative)
    record = {"input": relative, "root": root, "sha256": None, "bytes": None, "version": None,
              "status": "failed", "exit_code": 0, "message": "", "warnings": [], "outputs": []}
    try:
        record["sha256"] = sha256_of(path)
        record["bytes"] = os.path.getsize(path)
        found = vwks.identify(path)
        record["version"] = found["version"]
        if found["version"] is None:
            record.update(status="skipped", message="not a worksheet")
        else:
            target = output_path(out_dir, relative, "txt" if to == "text" else to)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            # A CSV of a worksheet with pages is one file a page.
            stem = os.path.basename(target)[: os.path.basename(target).rfind(".")]
            record["warnings"], files = vwks.convert_to_folder(path, os.path.dirname(target), stem, to=to)
            record["outputs"] = [{"path": f, "sha256": sha256_of(f), "bytes": os.path.getsize(f)} for f in files]
            record["status"] = "converted"
    except vwks.Error as e:
        record.update(status="failed", exit_code=e.exit_code, message=str(e))
    except OSError as e:
        record.update(status="failed", exit_code=3, message="cannot read: " + (e.strerror or str(e)))
    record["seconds"] = round(time.perf_counter() - started, 6)
    return record


def skipped(root, relative, message):
    return {"input": relative, "root": root, "sha256": None, "bytes": None, "version": None,
            "status": "skipped", "exit_code": 0, "message": message, "warnings": [], "outputs": [],
            "seconds": 0.0}


def find_inputs(root):
    """(relative path, None) for each regular file under root, in name order;
    (relative path, reason) for what is not converted: links out of root or
    to nothing, and what is not a regular file. Links out of root are not
    followed."""
    real_root = os.path.realpath(root)
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files) + sorted(d for d in dirs if os.path.islink(os.path.join(folder, d))):
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if os.path.islink(path):
                target = os.path.realpath(path)
                if not os.path.exists(target):
                    found.append((relative, "a symbolic link to nothing"))
                    continue
                if os.path.commonpath([real_root, target]) != real_root:
                    found.append((relative, "a symbolic link out of DIR"))
                    continue
            if os.path.isdir(path):
                continue
            found.append((relative, None if os.path.isfile(path) else "not a regular file"))
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("in_dir", metavar="IN_DIR")
    parser.add_argument("out_dir", metavar="OUT_DIR")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                       help="worker processes of the local cluster (default: one per CPU)")
    where.add_argument("--scheduler", metavar="ADDRESS", help="a running scheduler, as tcp://HOST:8786")
    parser.add_argument("--tls-ca-file", metavar="FILE", help="with --scheduler: the CA that signed the cluster's certificates")
    parser.add_argument("--tls-cert", metavar="FILE", help="with --scheduler: this client's certificate")
    parser.add_argument("--tls-key", metavar="FILE", help="with --scheduler: this client's private key")
    parser.add_argument("--to", default="html", help="output format (default html): one of vwks.formats()")
    parser.add_argument("--manifest", metavar="FILE", help="the JSON-lines manifest file (default OUT_DIR.jsonl, beside OUT_DIR)")
    args = parser.parse_args(argv)

    import vwks
    from distributed import Client, LocalCluster, as_completed

    if args.to not in vwks.formats():
        parser.error("--to is one of " + ", ".join(vwks.formats()))
    if args.workers < 1:
        parser.error("--workers is at least 1")
    if not os.path.isdir(args.in_dir):
        parser.error("no folder " + args.in_dir)
    os.makedirs(args.out_dir, exist_ok=True)
    manifest_path = args.manifest or os.path.normpath(args.out_dir) + ".jsonl"

    tls = [args.tls_ca_file, args.tls_cert, args.tls_key]
    if any(tls) and not (all(tls) and args.scheduler):
        parser.error("--tls-ca-file, --tls-cert and --tls-key go together, with --scheduler")
    if args.scheduler:
        cluster = None
        security = None
        if all(tls):
            # A scheduler runs whatever its clients send: outside this machine,
            # only peers with certificates of the cluster's CA may talk to it.
            from distributed.security import Security
            security = Security(tls_ca_file=args.tls_ca_file, tls_client_cert=args.tls_cert,
                                tls_client_key=args.tls_key, require_encryption=True)
        client = Client(args.scheduler, security=security)
    else:
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address="127.0.0.1:0")
        client = Client(cluster)
    busy = {w["id"]: w["nthreads"] for w in client.scheduler_info()["workers"].values() if w["nthreads"] > 1}
    if busy:
        print("convert_with_dask: workers with more than one thread convert one file at a time all the same: "
              + ", ".join(sorted(map(str, busy))), file=sys.stderr)

    counts = {"converted": 0, "failed": 0, "skipped": 0}
    started = time.perf_counter()
    try:
        with open(manifest_path, "a", encoding="utf-8") as manifest:
            def note(record):
                counts[record["status"]] += 1
                line = json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n"
                manifest.write(line)
                manifest.flush()
                sys.stdout.write(line)
                sys.stdout.flush()
                if record["status"] == "failed":
                    print("convert_with_dask: %s: %s" % (record["input"], record["message"]), file=sys.stderr)

            # Workers get absolute paths; the manifest keeps the folders as given.
            root, out = os.path.abspath(args.in_dir), os.path.abspath(args.out_dir)
            work = []
            for relative, reason in find_inputs(args.in_dir):
                if reason:
                    note(skipped(args.in_dir, relative, reason))
                else:
                    work.append(relative)
            # One task per file, submitted in one message.
            submitted = client.map(convert_one, [root] * len(work), work, [out] * len(work),
                                   [args.to] * len(work), key=["convert-" + r for r in work], pure=False)
            futures = dict(zip(submitted, work))
            # Results come back in batches as they finish, not one round trip each.
            finished = as_completed(list(futures), with_results=True, raise_errors=False)
            for batch in finished.batches():
                for future, record in batch:
                    if isinstance(record, BaseException):  # its worker died, or the package is missing there
                        failure = record
                        record = skipped(args.in_dir, futures[future], "")
                        record.update(status="failed", exit_code=1, message="the conversion did not finish: %s: %s"
                                      % (type(failure).__name__, failure))
                    record["root"] = args.in_dir
                    for output in record["outputs"]:
                        output["path"] = os.path.join(args.out_dir, os.path.relpath(output["path"], out))
                    note(record)
                    future.release()
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    seconds = time.perf_counter() - started
    print("convert_with_dask: %d converted, %d failed, %d skipped, %.2f s"
          % (counts["converted"], counts["failed"], counts["skipped"], seconds), file=sys.stderr)
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
