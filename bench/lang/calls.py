# A loop of calls: the sum of sin(i) for i = 1..10^6, each term computed
# in a subroutine.
import math


def term(i):
    return math.sin(i)


def main():
    s = 0.0
    i = 0
    while i != 1000000:
        i += 1
        s += term(i)
    print("%.15g" % s)


main()
