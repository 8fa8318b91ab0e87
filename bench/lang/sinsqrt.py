# The sum of sin(sqrt(i)) for i = 1..10^6.
import math


def main():
    s = 0.0
    i = 0
    while i != 1000000:
        i += 1
        s += math.sin(math.sqrt(i))
    print("%.15g" % s)


main()
