-- The sum of 1..10^7 by a counting loop.
local n5, n2 = 0, 0
while n5 ~= 10000000 do
  n5 = n5 + 1
  n2 = n2 + n5
end
print(n2)
