# Primes below 20000 by the sieve, 20 times over one array.
def main():
    m = [0] * 20001
    count = 0
    for _ in range(20):
        count = 0
        for i in range(2, 20001):
            m[i] = 0
        for i in range(2, 20001):
            if m[i] == 0:
                count += 1
                j = i * i
                while j <= 20000:
                    m[j] = 1
                    j += i
    print(count)


main()
