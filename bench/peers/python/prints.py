import sys


def main(n):
    write = sys.stdout.write
    i = 0
    while i < n:
        write("<NUM>%g\r\n" % i)
        i = i + 1
    write("<NUM>%g\r\n" % i)


main(int(sys.argv[1]))
