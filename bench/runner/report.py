"""Formats the figures as Markdown tables, so they read well in a terminal
and paste unchanged into a note."""

import statistics


def table(header, rows):
    widths = [max(len(str(row[i])) for row in [header, *rows]) for i in range(len(header))]

    def line(cells):
        return "| " + " | ".join(str(cell).rjust(width) if i else str(cell).ljust(width)
                                 for i, (cell, width) in enumerate(zip(cells, widths))) + " |"

    rule = "|" + "|".join("-" * (width + 1) + ":" if i else ":" + "-" * (width + 1)
                          for i, width in enumerate(widths)) + "|"
    return "\n".join([line(header), rule, *(line(row) for row in rows)])


def median_ms(measurements):
    return statistics.median(m.seconds for m in measurements) * 1000


def median_mib(measurements):
    return statistics.median(m.peak_kib for m in measurements) / 1024


def spread(measurements):
    """Slowest run over fastest: how steady the machine was."""
    times = [m.seconds for m in measurements]
    return max(times) / min(times) if times else 1.0


def spread_note(results):
    """A warning when some program's runs differ a lot; results maps a
    benchmark name to {label: ProgramResult}."""
    worst, where = 1.0, None
    for name, by_label in results.items():
        for label, result in by_label.items():
            if spread(result.measurements) > worst:
                worst, where = spread(result.measurements), "%s, %s" % (name, label)
    if worst < 1.3:
        return None
    return ("Runs of one program differed by up to %.1fx (%s): the machine was busy. "
            "Taking turns keeps the ratios fairer than the times; more --runs steady both."
            % (worst, where))


def ms(value):
    return "-" if value is None else "%.1f" % value if value < 100 else "%.0f" % value


def mib(value):
    return "-" if value is None else "%.1f" % value


def ratio(numerator, denominator):
    if numerator is None or denominator is None or denominator == 0:
        return "-"
    return "%.2f" % (numerator / denominator)


def comparison(results, programs, figure, unit):
    """One row per benchmark: the engine's figure, then each peer's figure
    and the ratio engine/peer. programs starts with the engine; figure maps
    a list of measurements to a number; results maps a benchmark name to
    {program name: ProgramResult}. A program that failed shows FAIL, one
    that did not run a dash."""
    header = ["benchmark", "engine " + unit]
    for program in programs[1:]:
        header += [program.name + " " + unit, "engine/" + program.name]
    cell = ms if unit == "ms" else mib
    rows = []
    for name, by_program in results.items():
        values, cells = [], []
        for program in programs:
            result = by_program.get(program.name)
            if result is None or not (result.measurements or result.problem):
                values.append(None)
                cells.append("-")
            elif result.problem:
                values.append(None)
                cells.append("FAIL")
            else:
                values.append(figure(result.measurements))
                cells.append(cell(values[-1]))
        row = [name, cells[0]]
        for value, text in zip(values[1:], cells[1:]):
            row += [text, ratio(values[0], value)]
        rows.append(row)
    return table(header, rows)
