-- Collatz chains of every start below 100,000: their total length and the
-- start of the longest.
local total, best, bestStart = 0, 0, 0
for start = 1, 100000 - 1 do
  local n = start
  local steps = 0
  while n ~= 1 do
    if n % 2 == 0 then n = n // 2
    else n = 3 * n + 1 end
    steps = steps + 1
  end
  total = total + steps
  if steps > best then
    best = steps
    bestStart = start
  end
end
io.write(total % 1000 + bestStart * 1000, "\n")
