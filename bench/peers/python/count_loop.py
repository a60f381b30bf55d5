import sys


def main(n):
    i = 0
    while i < n:
        i = i + 1
    sys.stdout.write("<NUM>%g\r\n" % i)


main(int(sys.argv[1]))
