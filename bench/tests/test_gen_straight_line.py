import os
import subprocess
import sys
import tempfile
import unittest

from runner import gen_straight_line


class GenerateTest(unittest.TestCase):
    def test_programs_print_the_checksum_the_generator_computed(self):
        with tempfile.TemporaryDirectory() as directory:
            expected = gen_straight_line.generate(directory, 3000)
            output = subprocess.run([sys.executable, "-S", os.path.join(directory, "straight_line.py")],
                                    capture_output=True, check=True).stdout
            self.assertEqual(output.decode(), expected)
            with open(os.path.join(directory, "straight_line.fm"), "rb") as file:
                script = file.read()
        lines = script.split(b"\r\n")
        self.assertNotIn(b"\n", b"".join(lines))  # a lone line feed would be echoed
        statements = [line for line in lines if line.endswith(b";")]
        # The initial values, the generated statements and the print.
        self.assertEqual(len(statements), gen_straight_line.VARIABLES + 3000 + 1)


if __name__ == "__main__":
    unittest.main()
