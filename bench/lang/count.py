# The sum of 1..10^7 by a counting loop.
def main():
    n5 = 0
    n2 = 0
    while n5 != 10000000:
        n5 += 1
        n2 += n5
    print(n2)


main()
