-- A loop of calls: the sum of sin(i) for i = 1..10^6, each term computed
-- in a subroutine.
local sin = math.sin
local function term(i)
  return sin(i)
end
local s, i = 0.0, 0
while i ~= 1000000 do
  i = i + 1
  s = s + term(i)
end
print(string.format("%.15g", s))
