"""The benchmarks: which program files make up each one, its sizes, and how
its outputs are compared."""

from dataclasses import dataclass

# Numbers are single-precision floats in the engine: counters are exact only
# below 2^24.
EXACT_LIMIT = 16_777_216

# Every checksum is designed to stay exact up to this multiple of the full
# sizes.
MAX_SCALE = 8


@dataclass(frozen=True)
class Param:
    name: str
    full: int
    tiny: int
    scaled: bool = True  # multiplied by --scale
    multiple: int = 1  # the script needs a multiple of this


@dataclass(frozen=True)
class Benchmark:
    name: str
    shape: str
    params: tuple
    # Largest absolute difference allowed between printed numbers; None means
    # the outputs must be byte for byte the same.
    tolerance: float | None = None
    # Made by gen_straight_line.py instead of read from scripts/ and peers/.
    generated: bool = False
    # Temporaries the engine retains per pass of the loop counted by the
    # first parameter, for the bytes-per-temporary figure; 0 where that
    # figure means nothing.
    temporaries_per_pass: int = 0

    def sizes(self, scale=1.0, tiny=False):
        """The parameter values in order, as the scripts expect them."""
        values = []
        for param in self.params:
            if tiny:
                value = param.tiny
            elif param.scaled:
                value = round(param.full * scale / param.multiple) * param.multiple
            else:
                value = param.full
            if not 0 < value < EXACT_LIMIT:
                raise ValueError("%s: %s=%d leaves the exact range of single precision"
                                 % (self.name, param.name, value))
            values.append(value)
        return values


BENCHMARKS = (
    Benchmark("count_loop", "counting loop, 1,000,000 passes",
              (Param("N", 1_000_000, 1000),), temporaries_per_pass=4),
    Benchmark("arith", "about 60 operators a pass",
              (Param("N", 100_000, 100),)),
    Benchmark("nested_loops", "three nested loops",
              (Param("A", 100, 3), Param("B", 100, 4, scaled=False),
               Param("C", 101, 5, scaled=False))),
    Benchmark("text_build", "appending to a text 100,000 times",
              (Param("N", 100_000, 200, multiple=100),)),
    Benchmark("text_numbers", "numbers joined as text, text equality",
              (Param("N", 100_000, 100),)),
    Benchmark("prints", "200,000 prints to a file",
              (Param("N", 200_000, 50),)),
    Benchmark("branches", "if/else chains, continue, break",
              (Param("N", 300_000, 100),)),
    Benchmark("straight_line", "50,000 generated statements",
              (Param("S", 50_000, 200),), generated=True),
    Benchmark("sin_cos", "sin and cos in a loop",
              (Param("N", 100_000, 100),), tolerance=0.01),
)


def select(names):
    """The benchmarks named, in catalogue order; all of them for no names."""
    if not names:
        return list(BENCHMARKS)
    known = {benchmark.name: benchmark for benchmark in BENCHMARKS}
    unknown = [name for name in names if name not in known]
    if unknown:
        raise ValueError("unknown benchmark %s; known: %s"
                         % (", ".join(unknown), ", ".join(known)))
    return [benchmark for benchmark in BENCHMARKS if benchmark.name in names]
