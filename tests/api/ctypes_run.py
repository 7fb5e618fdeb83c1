"""The library from Python through ctypes, as README shows it: a run of the
contract example with a callback per finding, its totals and the INF file the
program wrote held to each other.

    ctypes_run.py <library> <source dir> <scratch dir>
"""
import ctypes
import os
import shutil
import sys


class Finding(ctypes.Structure):
    _fields_ = [("record", ctypes.c_uint64), ("field_number", ctypes.c_uint32), ("field_name", ctypes.c_char_p),
                ("rule", ctypes.c_uint32), ("level", ctypes.c_uint32), ("value", ctypes.POINTER(ctypes.c_char)),
                ("value_size", ctypes.c_size_t)]


READ = ctypes.CFUNCTYPE(ctypes.c_int64, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t)
FINDING = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(Finding))
PROGRESS = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_uint64, ctypes.c_uint64)


class Options(ctypes.Structure):
    _fields_ = [("context", ctypes.c_void_p), ("read", READ), ("finding", FINDING), ("progress", PROGRESS),
                ("folder", ctypes.c_char_p), ("console", ctypes.c_int)]


class Result(ctypes.Structure):
    _fields_ = [("exit_code", ctypes.c_int), ("end", ctypes.c_int), ("records", ctypes.c_uint64),
                ("errors", ctypes.c_uint64), ("warnings", ctypes.c_uint64), ("checksum", ctypes.c_uint32),
                ("message", ctypes.c_char * 512)]


def main():
    library, source, scratch = sys.argv[1:4]
    lib = ctypes.CDLL(library)
    lib.oske_reference_from_folder.restype = ctypes.c_void_p
    lib.oske_reference_from_folder.argtypes = [ctypes.c_char_p]
    lib.oske_reference_free.argtypes = [ctypes.c_void_p]
    lib.oske_run.restype = ctypes.c_int
    lib.oske_run.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_char_p),
                             ctypes.POINTER(Options), ctypes.POINTER(Result)]

    examples = os.path.join(source, "examples", "contract")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    shutil.copy(os.path.join(examples, "47014data.csv"), scratch)
    refs = lib.oske_reference_from_folder(examples.encode())

    findings = []
    finding = FINDING(lambda _, f: findings.append(
        (f.contents.record, f.contents.field_name.decode(), f.contents.rule, f.contents.level,
         ctypes.string_at(f.contents.value, f.contents.value_size))))
    options = Options(None, READ(), finding, PROGRESS(), scratch.encode(), 0)
    args = (ctypes.c_char_p * 3)(b"47014", b"47014data.csv", b"-q")
    result = Result()
    status = lib.oske_run(b"47014", refs, 3, args, ctypes.byref(options), ctypes.byref(result))
    lib.oske_reference_free(refs)

    inf = dict(line.split("=", 1) for line in open(os.path.join(scratch, "47014.INF")).read().split("\n")
               if "=" in line)
    errors = sum(1 for f in findings if f[3] >= 10)
    problems = []
    if status != result.exit_code or result.end != 0:
        problems.append("the run did not finish: %d %d %s" % (status, result.end, result.message))
    if str(result.errors) != inf["NumberOfErrors"] or errors != result.errors:
        problems.append("errors: %d findings, %d in the result, %s in the INF file"
                        % (errors, result.errors, inf["NumberOfErrors"]))
    if str(result.records) != inf["NumberOfRecords"] or str(result.checksum) != inf["Checksum"]:
        problems.append("records or checksum unlike the INF file's")
    if not os.path.getsize(os.path.join(scratch, "47014.err")):
        problems.append("no error report")
    for p in problems:
        print(p)
    print("%d findings, %d records" % (len(findings), result.records))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
