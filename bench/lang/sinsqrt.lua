-- The sum of sin(sqrt(i)) for i = 1..10^6.
local sin, sqrt = math.sin, math.sqrt
local s, i = 0.0, 0
while i ~= 1000000 do
  i = i + 1
  s = s + sin(sqrt(i))
end
print(string.format("%.15g", s))
