import sys


def main(n):
    i = 0
    j = 0
    s = 0
    while i < n:
        i = i + 1
        j = j + 1
        if j > 15:
            j = 0
        a = j * 4 + 3
        b = a * a - j * 8 + 1
        c = (a + j) * (a - j) - a * a + j * j
        d = b / 2 + b / 4 + b / 8 - b * 7 / 8
        e = (a * 3 - j * 2 + 5) * 2 - a * 6 + j * 4
        f = ((a + 1) * (a + 2) - a * a - a * 3) / 2
        g = (b - a) * 2 + (b + a) * 3 - b * 5 - a
        s = s + c + d + e + f + g + j
    sys.stdout.write("<NUM>%g\r\n<NUM>%g\r\n" % (i, s))


main(int(sys.argv[1]))
