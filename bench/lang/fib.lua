-- Recursive Fibonacci (n = 27): the leaves are summed into one total.
local total = 0
local function fib(n)
  if n < 2 then
    total = total + n
    return
  end
  fib(n - 1)
  fib(n - 2)
end
fib(27)
print(total)
