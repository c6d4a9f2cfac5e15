local flags = {}
local count = 0
for r = 0, 10000 - 1 do
  for i = 0, 1500 - 1 do flags[i] = 1 end
  count = 0
  for i = 2, 1500 - 1 do
    if flags[i] == 1 then
      count = count + 1
      for j = i + i, 1500 - 1, i do flags[j] = 0 end
    end
  end
end
io.write(count, "\n")
