import sys


def main(n):
    t = ""
    i = 0
    while i < n:
        t = t + "ab"
        i = i + 1
    b = ""
    k = 0
    while k < 100:
        b = b + "ab"
        k = k + 1
    u = ""
    k = 0
    while k < n / 100:
        u = u + b
        k = k + 1
    sys.stdout.write("<NUM>%g\r\n<NUM>%g\r\n" % (i, 1 if t == u else 0))


main(int(sys.argv[1]))
