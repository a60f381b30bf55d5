#!/usr/bin/env python3
"""The editor syntax definition colours what the engine reads.

Every script quoted in the golden tests, and a set of edge cases, is cut
into tokens by the engine (through the print_tokens tool, which calls
Tokenize) and highlighted with the syntax definition by KSyntaxHighlighting's
command-line highlighter, whose format trace names the format of every
character. Each character of each token must have the format of its kind.

One thing a line-by-line highlighter cannot know is left out: a double quote
with no partner anywhere after it is no text to the engine, while the
highlighter, which cannot look past the line it colours, takes it as the
start of one; the rest of such a script is not compared.

Usage: syntax_definition_test.py PRINT_TOKENS DEFINITION GOLDEN_SOURCE...
Exits 77 (skipped) when the highlighter is not installed.
"""
import concurrent.futures
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "fuzz"))
from golden_scripts import LITERAL, unescape  # noqa: E402

HIGHLIGHTER = "kate-syntax-highlighter"
FORMATS = ("Normal Text", "Keyword", "Built-in", "Number", "String", "Comment", "Operator", "Symbol", "Error")
PUNCTUATION = set("(){};,")
ESCAPE = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")

EDGE_CASES = [
    "if ifx whilex breakcontinue if2 If WHILE while( print printx Print\n",
    "--x a--b x---y != !== === =! & | &&& && || |||\n",
    "1.5.3 1. .5 1e5 0x10 -1 007 12abc abc12 1_2 _1\n",
    "///x\n/ /\n/*\nx = 1 // note \"quoted\" if\n",
    "while$ print@ else# sin$ cos` break~ continue'\n",
    "a:b?c.d[e]f^g~h\\i#k%l`m@n$o\n",
    "\u00e9 = 1; x\u00e9 = \"\u00e9\"; // \u00e9\n",
    "\u4e2d\u6587 = \"\u4e2d\u6587\"; print(\u4e2d);\n",
    "\U0001F600 x = \"\U0001F600\"; y\U0001F600z;\n",
    "x = 1;\t// a tab\n\ty = 2;\n",
    "print(\"multi\nline if while\n\"); y = \"\";\n",
    "\"a\\\"b\" \"\" \"\"\"\n",
    "\x01 \x7f x\x02y\n",
    "if (x) { print(\"yes\"); } else { print(\"no\"); }\nwhile (i < 10) { i = i - 1; if (!i) break; else continue; }\n",
    "x = sin(0.5) * cos(1) / 2 + --y - z--;\n",
]


def golden_scripts(sources):
    for source in sources:
        text = pathlib.Path(source).read_text(encoding="utf-8", errors="replace")
        for match in LITERAL.finditer(text):
            script = unescape(match.group(1))
            if ";" in script:
                yield script


def usable(script):
    """The script as the highlighter can read it, or None."""
    script = script.replace("\r\n", "\n")
    if "\r" in script or "\0" in script or "\ufffd" in script:
        return None
    try:
        return script.encode("utf-8")
    except UnicodeEncodeError:
        return None


def engine_tokens(print_tokens, paths):
    """Tokens of each file: {path: [(kind, start, length)]}."""
    out = subprocess.run([print_tokens, *paths], check=True, stdout=subprocess.PIPE).stdout.decode()
    tokens = {}
    current = None
    for line in out.splitlines():
        if line.startswith("file "):
            current = tokens.setdefault(line[5:], [])
        else:
            kind, start, length = line.split()
            current.append((kind, int(start), int(length)))
    return tokens


def names_in(row):
    """(column, format) of every format name in a row of the trace."""
    found = []
    p = 0
    while p < len(row):
        if p == 0 or row[p - 1] in " |":
            name = next((f for f in FORMATS if row.startswith(f, p)), None)
            if name:
                found.append((p, name))
                p += len(name)
                continue
        p += 1
    return found


def highlighted_formats(path, env, lines):
    """For each source line, its spans: sorted [(column, format)]."""
    done = subprocess.run([HIGHLIGHTER, "-s", "Fennimarch", "-f", "ansi", "--syntax-trace", "format", path],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if done.returncode != 0 or done.stderr.strip():
        raise RuntimeError("%s failed on %s: %s" % (HIGHLIGHTER, path, done.stderr.decode(errors="replace")))
    rows = [ESCAPE.sub("", row) for row in done.stdout.decode("utf-8").split("\n")]
    spans = []
    at = 0
    for line in lines:
        if at >= len(rows) or rows[at] != line:
            raise RuntimeError("%s: trace out of step at %r (expected %r)" % (path, rows[at:at + 1], line))
        starts = [i for i, c in enumerate(rows[at + 1]) if c == "|"]
        named = {}
        at += 2
        while len(named) < len(starts) and at < len(rows):
            named.update((col, name) for col, name in names_in(rows[at]) if col in starts)
            at += 1
        if len(named) < len(starts):
            raise RuntimeError("%s: spans of %r not all named" % (path, line))
        spans.append(sorted(named.items()))
    return spans


def source_lines(data):
    """The lines the highlighter shows: none after a last line feed."""
    lines = data.decode("utf-8").split("\n")
    return lines[:-1] if data.endswith(b"\n") else lines


def expected_format(kind, text):
    return {
        "Keyword": "Keyword", "Name": "Normal Text", "BuiltinName": "Built-in", "Number": "Number",
        "Text": "String", "Comment": "Comment", "Unknown": "Error",
        "Operator": "Symbol" if text in PUNCTUATION else "Operator",
    }[kind]


def compare(data, tokens, spans):
    """Mismatches: (token text, expected format, format found)."""
    # Byte offset -> (line, UTF-16 column), as the highlighter counts columns.
    place = {}
    line = column = 0
    text = data.decode("utf-8")
    offset = 0
    for char in text:
        place[offset] = (line, column)
        if char == "\n":
            line += 1
            column = 0
        else:
            column += 2 if ord(char) > 0xFFFF else 1
        offset += len(char.encode("utf-8"))
    mismatches = []
    for kind, start, length in tokens:
        token = data[start:start + length].decode("utf-8", errors="replace")
        if kind == "Unknown" and token == '"':
            break  # see the module's note
        want = expected_format(kind, token)
        for byte in range(start, start + length):
            if byte not in place or data[byte] == 0x0A:
                continue
            row, col = place[byte]
            got = [name for begin, name in spans[row] if begin <= col][-1]
            if got != want:
                mismatches.append((token, want, got))
                break
    return mismatches


def main():
    print_tokens, definition, *sources = sys.argv[1:]
    if shutil.which(HIGHLIGHTER) is None:
        print("SKIPPED: %s is not installed (Debian package libkf5syntaxhighlighting-tools)" % HIGHLIGHTER)
        return 77
    scripts = []
    for script in [*EDGE_CASES, *golden_scripts(sources)]:
        data = usable(script)
        if data is not None and data not in scripts:
            scripts.append(data)
    with tempfile.TemporaryDirectory() as work:
        syntax = pathlib.Path(work, "xdg", "org.kde.syntax-highlighting", "syntax")
        syntax.mkdir(parents=True)
        shutil.copy(definition, syntax / "fennimarch.xml")
        env = dict(os.environ, XDG_DATA_DIRS="%s:/usr/share" % pathlib.Path(work, "xdg"), QT_QPA_PLATFORM="offscreen")
        paths = []
        for number, data in enumerate(scripts):
            path = os.path.join(work, "script%04d.fm" % number)
            pathlib.Path(path).write_bytes(data)
            paths.append(path)
        tokens = engine_tokens(print_tokens, paths)
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            spans = list(pool.map(lambda item: highlighted_formats(item[0], env, source_lines(item[1])),
                                  zip(paths, scripts)))
        failures = 0
        for path, data, script_spans in zip(paths, scripts, spans):
            for token, want, got in compare(data, tokens[path], script_spans):
                failures += 1
                if failures <= 40:
                    print("MISMATCH in %r: token %r is %s to the engine, %s to the definition"
                          % (data.decode()[:60], token, want, got))
    print("%d scripts compared, %d tokens differ" % (len(scripts), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
