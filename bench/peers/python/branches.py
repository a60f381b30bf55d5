import sys


def main(n):
    i = 0
    k = 0
    a = 0
    b = 0
    c = 0
    d = 0
    s = 0
    while True:
        i = i + 1
        if i > n:
            break
        k = k + 1
        if k > 6:
            k = 0
        if k == 0:
            a = a + 1
            continue
        elif k == 1:
            b = b + 2
        elif k == 2:
            c = c + 3
            continue
        elif k < 5:
            d = d + 1
        else:
            a = a + 2
            b = b + 1
        s = s + k
    for value in (a, b, c, d, s):
        sys.stdout.write("<NUM>%g\r\n" % value)


main(int(sys.argv[1]))
