#!/usr/bin/env python3
"""Runs every example of the language reference through the runner and
compares its output with the output block that follows it, and checks that
the rendered manual page formats without a warning.

    check_reference_examples.py RUNNER SOURCE.md RENDERED.7

Each script runs alone, in a fresh process, as a file holding exactly
the block's text. The output blocks
leave out each line's carriage return; a run's output after a syntax error
has no final line break, which the comparison allows for.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "docs"))
import render_reference  # noqa: E402


def examples(blocks):
    """Pairs of (script, expected output); a script without an output block
    after it is an error, since it would go unchecked."""
    pairs = []
    for index, block in enumerate(blocks):
        if block.kind != "code" or block.lang != "fennimarch":
            continue
        following = blocks[index + 1] if index + 1 < len(blocks) else None
        if following is None or following.kind != "code" or following.lang != "output":
            raise SystemExit("an example has no output block after it:\n" + block.text)
        pairs.append((block.text, following.text))
    return pairs


def run(runner, script):
    with tempfile.NamedTemporaryFile("w", suffix=".fm", delete=False) as f:
        f.write(script)
        path = f.name
    try:
        result = subprocess.run([runner, path], capture_output=True, timeout=60)
    finally:
        os.unlink(path)
    return result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").rstrip("\n")


def main():
    runner, source, page = sys.argv[1:4]
    with open(source, encoding="utf-8") as f:
        _, blocks = render_reference.parse(f.read())
    failures = []
    pairs = examples(blocks)
    for script, expected in pairs:
        actual = run(runner, script)
        if actual != expected.rstrip("\n"):
            failures.append("script:\n%s\nexpected:\n%s\nactual:\n%s\n" % (script, expected, actual))
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    formatted = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                               capture_output=True, env=env)
    if formatted.returncode != 0 or formatted.stderr:
        failures.append("the manual page formats with warnings:\n" + formatted.stderr.decode())
    for failure in failures:
        print(failure)
    print("%d examples, %d failures" % (len(pairs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
