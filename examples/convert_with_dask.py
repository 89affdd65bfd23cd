#!/usr/bin/python3
"""Convert every worksheet under a folder on a Dask cluster, one task per file.

    convert_with_dask.py IN_DIR OUT_DIR [--workers N | --scheduler ADDRESS
                         [--tls-ca-file FILE --tls-cert FILE --tls-key FILE]]
                         [--to FORMAT] [--manifest FILE]

Each file under IN_DIR becomes OUT_DIR/<its path>.<format>, through the vwks
Python package on a worker, named as `vwks convert --recursive` names it (two
files of one folder with the same stem keep their whole names: a.wks.csv,
a.wk1.csv); OUT_DIR, where it lies inside IN_DIR, is passed over. Files that are not worksheets (by their content,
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
The exit code is 0 when no file failed, else 1; 2 when the arguments are
wrong or two inputs would write one output.
"""

import argparse
import hashlib
import json
import os
import stat
import sys
import time


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def stem(name):
    """A file name without its last extension ("a.wks" -> "a"; ".profile" stays)."""
    dot = name.rfind(".")
    return name[:dot] if dot > 0 else name


def output_names(found, extension):
    """The output of each file to convert, relative to OUT_DIR, as the command
    names it: the input's path with its extension replaced; two files of one
    folder with the same stem keep their whole names ("a.wks.csv",
    "a.wk1.csv"). Returns (outputs, None), or (None, (output, first input,
    second input)) when two inputs would still write one output."""
    stems = {}
    for relative, reason in found:
        if not reason:
            folder, name = os.path.split(relative)
            stems[(folder, stem(name))] = stems.get((folder, stem(name)), 0) + 1
    outputs, owners = {}, {}
    for relative, reason in found:
        if reason:
            continue
        folder, name = os.path.split(relative)
        shared = stems[(folder, stem(name))] > 1
        output = os.path.join(folder, (name if shared else stem(name)) + "." + extension)
        if output in owners:
            return None, (output, owners[output], relative)
        owners[output] = relative
        outputs[relative] = output
    return outputs, None


def shown(text):
    """A name as the command shows it: what is not UTF-8, each bad piece one replacement character."""
    return text.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


def convert_one(root, relative, out_dir, output, to):
    """One file, on a worker: its manifest record; output is relative to
    out_dir. The paths come as bytes: Dask's messages carry only UTF-8 texts,
    and an old archive's names need not be."""
    import vwks

    root, relative, out_dir, output = map(os.fsdecode, (root, relative, out_dir, output))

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
            target = os.path.join(out_dir, output)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            # A CSV of a worksheet with pages is one file a page.
            base = os.path.basename(target)[: os.path.basename(target).rfind(".")]
            record["warnings"], files = vwks.convert_to_folder(path, os.path.dirname(target), base, to=to)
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


def find_inputs(root, out_dir, unreadable):
    """(relative path, None) for each regular file under root, each folder's
    entries in name order; (relative path, reason) for what is not
    converted: links to nothing or out of root, and what is not a regular
    file. A link to a folder is not followed (the folder is walked where it
    stands inside root), and out_dir, where it lies inside root, is passed
    over. A folder that cannot be read is a line in unreadable."""
    real_root = os.path.realpath(root)
    out = os.stat(out_dir)
    out_id = (out.st_dev, out.st_ino)
    top = os.stat(root)
    found, seen = [], {(top.st_dev, top.st_ino)}  # each folder once, a mount of root inside itself too

    def folder(path, relative):
        try:
            names = sorted(os.listdir(path), key=os.fsencode)  # in the order of their bytes
        except OSError as e:
            unreadable.append("%s: cannot read the folder: %s" % (path, e.strerror))
            return
        for name in names:
            entry, entry_relative = os.path.join(path, name), os.path.join(relative, name) if relative else name
            try:
                link = os.lstat(entry)
            except FileNotFoundError:  # gone since the folder was listed
                continue
            if stat.S_ISDIR(link.st_mode):
                if (link.st_dev, link.st_ino) != out_id and (link.st_dev, link.st_ino) not in seen:
                    seen.add((link.st_dev, link.st_ino))
                    folder(entry, entry_relative)
                continue
            reason = None
            if stat.S_ISLNK(link.st_mode):
                target = os.path.realpath(entry)
                if not os.path.exists(entry):
                    reason = "a symbolic link to nothing"
                elif os.path.commonpath([real_root, target]) != real_root:
                    reason = "a symbolic link out of " + root
                elif os.path.isdir(entry):
                    continue
                elif not os.path.isfile(entry):
                    reason = "not a regular file"
            elif not stat.S_ISREG(link.st_mode):
                reason = "not a regular file"
            found.append((entry_relative, reason))

    folder(root, "")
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
    unreadable = []
    found = find_inputs(args.in_dir, args.out_dir, unreadable)
    outputs, clash = output_names(found, "txt" if args.to == "text" else args.to)
    if clash:
        parser.error("two inputs would both write %s: %s and %s" % (
            os.path.join(args.out_dir, clash[0]), os.path.join(args.in_dir, clash[1]), os.path.join(args.in_dir, clash[2])))
    for line in unreadable:
        print("convert_with_dask: " + line, file=sys.stderr)

    tls = [args.tls_ca_file, args.tls_cert, args.tls_key]
    if any(tls) and not (all(tls) and args.scheduler):
        parser.error("--tls-ca-file, --tls-cert and --tls-key go together, with --scheduler")
    if args.scheduler and args.scheduler.startswith("tls://") and not all(tls):
        parser.error("a tls:// scheduler needs --tls-ca-file, --tls-cert and --tls-key")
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
                line = shown(json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n")
                manifest.write(line)
                manifest.flush()
                sys.stdout.write(line)
                sys.stdout.flush()
                if record["status"] == "failed":
                    print("convert_with_dask: %s: %s" % (shown(record["input"]), shown(record["message"])),
                          file=sys.stderr)

            # Workers get absolute paths; the manifest keeps the folders as given.
            root, out = os.path.abspath(args.in_dir), os.path.abspath(args.out_dir)
            work = []
            for relative, reason in found:
                if reason:
                    note(skipped(args.in_dir, relative, reason))
                else:
                    work.append(relative)
            # One task per file, submitted in one message.
            submitted = client.map(convert_one, [os.fsencode(root)] * len(work), list(map(os.fsencode, work)),
                                   [os.fsencode(out)] * len(work), [os.fsencode(outputs[r]) for r in work],
                                   [args.to] * len(work),
                                   key=["convert-%d-%s" % (i, shown(r)) for i, r in enumerate(work)], pure=False)
            futures = dict(zip(submitted, work))
            # Results come back in batches as they finish, not one round trip each.
            finished = as_completed(list(futures), with_results=True, raise_errors=False)
            for batch in finished.batches():
                for future, record in batch:
                    if not isinstance(record, dict):  # its worker died, or the package is missing there
                        # A failed task gives its exception, or (type, exception, traceback).
                        failure = record[1] if isinstance(record, tuple) and len(record) == 3 else record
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
    return 1 if counts["failed"] or unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
