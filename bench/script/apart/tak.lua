-- Takeuchi's function and a recursive greatest common divisor.
local function tak(x, y, z)
  if y >= x then return z end
  return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y))
end
local function gcd(a, b)
  if b == 0 then return a end
  return gcd(b, a % b)
end
local g = 0
for i = 1, 300 - 1 do
  for j = 1, 300 - 1 do g = g + gcd(i * 7, j * 5) end
end
io.write(tak(22, 16, 8) + g * 100, "\n")
