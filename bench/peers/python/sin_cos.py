import math
import sys


def main(n):
    sin = math.sin
    cos = math.cos
    i = 0
    c = 0
    s = 0.0
    while i < n:
        x = i / 16
        a = sin(x)
        b = cos(x)
        s = s + a * b
        if a > b:
            c = c + 1
        i = i + 1
    sys.stdout.write("<NUM>%g\r\n<NUM>%g\r\n" % (c, s))


main(int(sys.argv[1]))
