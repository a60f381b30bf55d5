import sys


def main(n):
    i = 0
    same = 0
    hits = 0
    key = ""
    while i < n:
        h = i / 4
        key = "n" + ("%g" % i) + ":" + ("%g" % h)
        head = "n" + ("%g" % i) + ":"
        if key == head + ("%g" % h):
            same = same + 1
        if key == "n4001:1000.25":
            hits = hits + 1
        i = i + 1
    sys.stdout.write("<STR>%s\r\n<NUM>%g\r\n<NUM>%g\r\n" % (key, same, hits))


main(int(sys.argv[1]))
