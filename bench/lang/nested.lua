-- Nested loops over an array of integers: for i = 1..1000 a subroutine
-- adds i to each of the cells 101..1100.
local m = {}
for k = 0, 24001 do m[k] = 0 end
local function sub()
  m[2] = 100
  while m[2] ~= 1100 do
    m[2] = m[2] + 1
    m[m[2]] = m[m[2]] + m[1]
  end
end
while m[1] ~= 1000 do
  m[1] = m[1] + 1
  sub()
end
print(m[1100])
