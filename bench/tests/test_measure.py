import os
import sys
import tempfile
import unittest

from runner import measure


class MeasureTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.out = os.path.join(self.directory.name, "out")
        self.err = os.path.join(self.directory.name, "err")

    def tearDown(self):
        self.directory.cleanup()

    def python(self, code, timeout=30):
        return measure.run([sys.executable, "-S", "-c", code], self.out, self.err, timeout)

    def test_peak_is_the_childs_own(self):
        # Linux hands a forked child the parent's resident size as its first
        # ru_maxrss; a small child of a large runner must still measure small.
        ballast = b"x" * (256 << 20)
        small = self.python("pass")
        del ballast
        large = self.python("b = b'x' * (96 << 20)")
        self.assertTrue(small.ok and large.ok)
        if not small.peak_exact:
            self.skipTest("ptrace is refused here; peaks are upper bounds")
        self.assertLess(small.peak_kib, 64 << 10)
        self.assertGreaterEqual(large.peak_kib, 96 << 10)

    def test_output_exit_status_and_timeout(self):
        result = self.python("import sys; sys.stdout.write('hi'); sys.exit(3)")
        self.assertEqual((result.exit_code, result.ok, result.timed_out), (3, False, False))
        with open(self.out) as file:
            self.assertEqual(file.read(), "hi")
        result = self.python("import time; time.sleep(30)", timeout=0.3)
        self.assertTrue(result.timed_out)
        self.assertFalse(result.ok)
        self.assertLess(result.seconds, 10)

    def test_missing_executable(self):
        result = measure.run([os.path.join(self.directory.name, "absent")], self.out, self.err, 5)
        self.assertEqual(result.exit_code, 127)
        with open(self.err) as file:
            self.assertIn("cannot run", file.read())


if __name__ == "__main__":
    unittest.main()
