import unittest

from runner import check


class EngineOutputTest(unittest.TestCase):
    def test_end_marker_is_taken_off(self):
        self.assertEqual(check.engine_lines(b"<NUM>3\r\n<Fennimarch>End\r\n"), b"<NUM>3\r\n")

    def test_output_without_end_marker_is_refused(self):
        # A run cut short, or one that ends in a syntax error after the marker.
        self.assertIsNone(check.engine_lines(b"<NUM>3\r\n"))
        self.assertIsNone(check.engine_lines(b"<Fennimarch>End\r\n<Error Line1:\"\">parse error"))


class DifferenceTest(unittest.TestCase):
    def test_exact_comparison(self):
        reference = b"<NUM>1\r\n<NUM>2\r\n"
        self.assertIsNone(check.difference(reference, reference))
        self.assertIn("line 2", check.difference(reference, b"<NUM>1\r\n<NUM>3\r\n"))
        self.assertIn("lines", check.difference(reference, b"<NUM>1\r\n"))
        self.assertIn("lines", check.difference(reference, reference + b"<NUM>4\r\n"))

    def test_tolerance_applies_to_numbers_only(self):
        reference = b"<NUM>50014\r\n<NUM>7.58192\r\n"
        self.assertIsNone(check.difference(reference, b"<NUM>50014\r\n<NUM>7.58189\r\n", 0.01))
        self.assertIsNotNone(check.difference(reference, b"<NUM>50015\r\n<NUM>7.58192\r\n", 0.01))
        self.assertIsNotNone(check.difference(reference, b"<NUM>50014\r\n<NUM>nan\r\n", 0.01))
        self.assertIsNotNone(check.difference(b"<STR>ab\r\n", b"<STR>ac\r\n", 0.01))


if __name__ == "__main__":
    unittest.main()
