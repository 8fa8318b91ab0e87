# Recursive Fibonacci (n = 27): the leaves are summed into one total.
import sys

total = 0


def fib(n):
    global total
    if n < 2:
        total += n
        return
    fib(n - 1)
    fib(n - 2)


sys.setrecursionlimit(1000)
fib(27)
print(total)
