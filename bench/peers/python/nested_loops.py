import sys


def main(a, b, c):
    i = 0
    n = 0
    s = 0
    while i < a:
        j = 0
        while j < b:
            k = 0
            while k < c:
                s = s + k - j
                n = n + 1
                k = k + 1
            j = j + 1
        i = i + 1
    sys.stdout.write("<NUM>%g\r\n<NUM>%g\r\n" % (n, s))


main(*(int(arg) for arg in sys.argv[1:4]))
