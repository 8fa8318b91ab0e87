-- Primes below 20000 by the sieve, 20 times over one array.
local m = {}
local count = 0
for _ = 1, 20 do
  count = 0
  for i = 2, 20000 do m[i] = 0 end
  for i = 2, 20000 do
    if m[i] == 0 then
      count = count + 1
      local j = i * i
      while j <= 20000 do
        m[j] = 1
        j = j + i
      end
    end
  end
end
print(count)
