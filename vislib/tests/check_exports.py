#!/usr/bin/python3
"""Compares the shared library's dynamic symbol table with the export list.

Fails when the library exports anything the list does not name, or when a
function of the list is missing."""
import re
import subprocess
import sys

library, version_script = sys.argv[1], sys.argv[2]
text = re.sub(r"/\*.*?\*/", "", open(version_script).read(), flags=re.S)
cxx = re.search(r'extern\s+"C\+\+"\s*\{(.*?)\};', text, re.S)
wanted = set(re.findall(r'"([^"]+)"', cxx.group(1))) if cxx else set()
c_part = text.replace(cxx.group(0), "") if cxx else text
c_part = c_part.split("global:", 1)[1].split("local:", 1)[0]
wanted |= {name for name in re.findall(r"([A-Za-z_]\w*)\s*;", c_part)}

out = subprocess.run(["nm", "-D", "--defined-only", "-C", library],
                     check=True, capture_output=True, text=True).stdout
exported = set()
for line in out.splitlines():
    parts = line.split(maxsplit=2)
    if len(parts) == 3 and parts[1] != "A":  # "A": the version node itself
        exported.add(re.sub(r"@.*$", "", parts[2]))

extra, missing = sorted(exported - wanted), sorted(wanted - exported)
for name in extra:
    print(f"exported but not in the list: {name}")
for name in missing:
    print(f"in the list but not exported: {name}")
print(f"{len(wanted)} listed, {len(exported)} exported")
sys.exit(1 if extra or missing or len(wanted) != 48 else 0)
