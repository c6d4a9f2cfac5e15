local a = {}
local check = 0
for r = 0, 50 - 1 do
  local seed = r
  for i = 0, 1500 - 1 do
    seed = (seed * 1103 + 12345) % 65536
    a[i] = seed
  end
  for i = 1, 1500 - 1 do
    local v = a[i]
    local j = i - 1
    while j >= 0 and a[j] > v do
      a[j + 1] = a[j]
      j = j - 1
    end
    a[j + 1] = v
  end
  check = (check + a[0] + a[749] + a[1499]) % 1000003
end
io.write(check, "\n")
