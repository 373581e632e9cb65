"""Prints a property-list file's kinds and values, one top-level key a line,
as Python's own plistlib reads them."""
import plistlib
import sys


def describe(v):
    if isinstance(v, bool):
        return f"bool {v}"
    if isinstance(v, int):
        return f"int {v}"
    if isinstance(v, float):
        return f"float {v!r}"
    if isinstance(v, str):
        return f"str {v!r}"
    if isinstance(v, bytes):
        return f"bytes {v.hex()}"
    if isinstance(v, list):
        return "list [" + ", ".join(describe(x) for x in v) + "]"
    if isinstance(v, dict):
        return "dict {" + ", ".join(f"{k}: {describe(v[k])}" for k in sorted(v)) + "}"
    return f"{type(v).__name__} {v.isoformat()}"


with open(sys.argv[1], "rb") as f:
    data = f.read()
print("binary" if data.startswith(b"bplist00") else "xml")
root = plistlib.loads(data)
for key in sorted(root):
    print(f"{key}: {describe(root[key])}")
