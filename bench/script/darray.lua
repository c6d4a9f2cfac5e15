local flags = {}
for i = 0, 1000000 - 1 do flags[i] = 0 end
local count = 0
for i = 2, 1000000 - 1 do
  if flags[i] == 0 then
    count = count + 1
    for j = i + i, 1000000 - 1, i do flags[j] = 1 end
  end
end
io.write(count, "\n")
