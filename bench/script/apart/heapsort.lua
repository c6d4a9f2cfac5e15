-- Heap sort of 1,600 pseudo-random ints, repeated; the order checked and a
-- checksum of sampled elements.
local v = {}
local function siftDown(start, e)
  local root = start
  while root * 2 + 1 <= e do
    local child = root * 2 + 1
    if child < e and v[child] < v[child + 1] then child = child + 1 end
    if v[root] < v[child] then
      v[root], v[child] = v[child], v[root]
      root = child
    else
      return
    end
  end
end
local n, check, bad, x = 1600, 0, 0, 12345
for r = 0, 40 - 1 do
  for i = 0, n - 1 do
    x = (x * 1664525 + 1013904223) & 2147483647
    v[i] = x % 100000
  end
  for i = (n - 2) // 2, 0, -1 do siftDown(i, n - 1) end
  for i = n - 1, 1, -1 do
    v[0], v[i] = v[i], v[0]
    siftDown(0, i - 1)
  end
  for i = 1, n - 1 do
    if v[i - 1] > v[i] then bad = bad + 1 end
  end
  check = (check + v[0] + v[800] + v[1599]) % 1000003
end
io.write(check + bad * 1000000, "\n")
