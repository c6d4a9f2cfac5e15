-- A growing vector of ints: appended one at a time, reversed in place, then
-- walked in order.
local sum = 0
for r = 0, 8 - 1 do
  local a = {}
  local n = 0
  for i = 0, 250000 - 1 do
    a[n + 1] = (i * 7 + r) % 1000
    n = n + 1
  end
  for i = 0, n // 2 - 1 do
    local t = a[i + 1]
    a[i + 1] = a[n - i]
    a[n - i] = t
  end
  local i = 0
  for _, v in ipairs(a) do
    sum = (sum + v * (i % 5)) % 1000003
    i = i + 1
  end
end
io.write(sum, "\n")
