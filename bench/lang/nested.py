# Nested loops over an array of integers: for i = 1..1000 a subroutine
# adds i to each of the cells 101..1100.
def sub(m):
    m[2] = 100
    while m[2] != 1100:
        m[2] += 1
        m[m[2]] += m[1]


def main():
    m = [0] * 24002
    while m[1] != 1000:
        m[1] += 1
        sub(m)
    print(m[1100])


main()
