"""Decides whether two programs printed the same results.

The peers print exactly the lines the engine prints ("<NUM>%g\\r\\n"), so
their outputs compare byte for byte; the engine's output also ends with its
end marker, which is taken off first.
"""

END_MARKER = b"<Fennimarch>End\r\n"
NUMBER_PREFIX = b"<NUM>"


def engine_lines(output):
    """The engine's output without its end marker, or None when the marker
    is missing (the run was cut short or reported a syntax error)."""
    if not output.endswith(END_MARKER):
        return None
    return output[: -len(END_MARKER)]


def difference(reference, output, tolerance=None):
    """None when output agrees with reference; otherwise a short account of
    the first difference. With a tolerance, lines that hold numbers may
    differ by at most that much."""
    if tolerance is None and reference == output:
        return None
    expected = _lines(reference)
    actual = _lines(output)
    for number, (want, got) in enumerate(zip(expected, actual), start=1):
        if want == got:
            continue
        if tolerance is not None and _within(want, got, tolerance):
            continue
        return "line %d: expected %r, got %r" % (number, _show(want), _show(got))
    if len(expected) != len(actual):
        return "expected %d lines, got %d" % (len(expected), len(actual))
    if tolerance is None:
        return "the same lines, but the line ends differ"
    return None


def _lines(output):
    lines = output.split(b"\r\n")
    if lines[-1] == b"":
        lines.pop()
    return lines


def _within(want, got, tolerance):
    if not (want.startswith(NUMBER_PREFIX) and got.startswith(NUMBER_PREFIX)):
        return False
    try:
        return abs(float(want[len(NUMBER_PREFIX):]) - float(got[len(NUMBER_PREFIX):])) <= tolerance
    except ValueError:
        return False


def _show(line):
    text = line.decode("latin-1")
    return text if len(text) <= 60 else text[:57] + "..."
