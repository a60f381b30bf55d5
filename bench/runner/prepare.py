"""Puts each benchmark's program files in place for one set of sizes:
renders the engine's scripts, generates the straight-line programs, and
points the peers at their committed files."""

import os
import string

from . import gen_straight_line
from .programs import BENCH_DIR

SCRIPTS_DIR = os.path.join(BENCH_DIR, "scripts")
PEERS_DIR = os.path.join(BENCH_DIR, "peers")
PEER_DIRS = {"lua": "lua", "py": "python", "tcl": "tcl"}


def render_engine_script(template_path, benchmark, sizes, out_path):
    """Fills the ${NAME} placeholders with the sizes. The engine counts lines
    by "\\r\\n" and echoes a lone line feed to standard output, so the
    rendered script gets "\\r\\n" line ends whatever the checkout has."""
    with open(template_path, newline="") as file:
        template = string.Template(file.read())
    values = {param.name: str(size) for param, size in zip(benchmark.params, sizes)}
    text = template.substitute(values)
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    with open(out_path, "w", newline="") as file:
        file.write(text)


def files(benchmark, sizes, work_dir):
    """Returns the script of every program, keyed by file extension, and the
    output that all of them must print when it is known in advance."""
    os.makedirs(work_dir, exist_ok=True)
    if benchmark.generated:
        expected = gen_straight_line.generate(work_dir, sizes[0])
        scripts = {ext: os.path.join(work_dir, "straight_line." + ext)
                   for ext in ("fm", *PEER_DIRS)}
        return scripts, expected.encode()
    engine_script = os.path.join(work_dir, benchmark.name + ".fm")
    render_engine_script(os.path.join(SCRIPTS_DIR, benchmark.name + ".fm"),
                         benchmark, sizes, engine_script)
    scripts = {"fm": engine_script}
    for ext, directory in PEER_DIRS.items():
        scripts[ext] = os.path.join(PEERS_DIR, directory, benchmark.name + "." + ext)
    return scripts, None
