-- A sieve in a local array, run again and again: the primes below 1,200
-- counted and summed.
local composite = {}
local sum, count = 0, 0
for r = 0, 6000 - 1 do
  for i = 0, 1200 - 1 do composite[i] = false end
  count = 0
  for i = 2, 1200 - 1 do
    if not composite[i] then
      count = count + 1
      sum = (sum + i) % 1000003
      local j = i * i
      while j < 1200 do
        composite[j] = true
        j = j + i
      end
    end
  end
end
io.write(sum + count * 1000000, "\n")
