#!/usr/bin/env python3
"""Writes the scripts quoted in the golden tests into a directory, one seed
file each: every C++ string literal there that holds a ';' is taken as a
script. Usage: golden_scripts.py DIRECTORY SOURCE..."""
import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}


def unescape(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt == "x":
                digits = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                if digits:
                    out.append(chr(int(digits.group(0), 16) & 0xFF))
                    i += 2 + len(digits.group(0))
                    continue
            out.append(ESCAPES.get(nxt, nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def main():
    target = pathlib.Path(sys.argv[1])
    target.mkdir(parents=True, exist_ok=True)
    count = 0
    for source in sys.argv[2:]:
        text = pathlib.Path(source).read_text(encoding="utf-8", errors="replace")
        for match in LITERAL.finditer(text):
            script = unescape(match.group(1))
            if ";" not in script:
                continue
            count += 1
            (target / f"golden_{count}.fm").write_bytes(script.encode("latin-1", errors="replace"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
