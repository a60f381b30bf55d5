import os
import stat
import sys
import tempfile
import unittest

from runner import catalogue, execute, programs


class ExecuteTest(unittest.TestCase):
    """Runs a benchmark with a stand-in engine against the Python peer."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.benchmark = catalogue.select(["count_loop"])[0]
        self.sizes = self.benchmark.sizes(tiny=True)
        self.python = programs.Program("python", "py", sys.executable, ("-S",), True)

    def tearDown(self):
        self.directory.cleanup()

    def engine_printing(self, text):
        path = os.path.join(self.directory.name, "engine")
        with open(path, "w") as file:
            file.write("#!/bin/sh\nprintf '%s'\n" % text)
        os.chmod(path, stat.S_IRWXU)
        return programs.Program("engine", "fm", path, (), False)

    def run_with(self, engine):
        return execute.run(self.benchmark, execute.lineup([engine, self.python], self.sizes),
                           self.directory.name, 2, 1, 30)

    def test_agreeing_engine_is_measured(self):
        results = self.run_with(self.engine_printing(r"<NUM>%d\r\n<Fennimarch>End\r\n" % self.sizes[0]))
        self.assertIsNone(results["engine"].problem)
        self.assertIsNone(results["python"].problem)
        self.assertEqual(len(results["engine"].measurements), 2)

    def test_wrong_checksum_is_reported(self):
        results = self.run_with(self.engine_printing(r"<NUM>%d\r\n<Fennimarch>End\r\n" % (self.sizes[0] + 1)))
        self.assertIn("disagrees with python", results["engine"].problem)

    def test_missing_end_marker_is_reported(self):
        results = self.run_with(self.engine_printing(r"<NUM>%d\r\n" % self.sizes[0]))
        self.assertIn("end marker", results["engine"].problem)


if __name__ == "__main__":
    unittest.main()
