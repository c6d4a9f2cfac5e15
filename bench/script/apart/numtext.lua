-- Numbers written out into one string with separators, then the text read
-- back: the sevens counted character by character and a pattern searched for
-- from start to end.
local total = 0
for r = 0, 12 - 1 do
  local parts = {}
  for i = 0, 15000 - 1 do
    parts[#parts + 1] = tostring(i * 13 + r)
    parts[#parts + 1] = ","
  end
  local s = table.concat(parts)
  local len = #s
  local sevens = 0
  for k = 1, len do
    if s:byte(k) == 55 then sevens = sevens + 1 end
  end
  local found = 0
  local k = string.find(s, "99,", 1, true)
  while k do
    found = found + 1
    k = string.find(s, "99,", k + 1, true)
  end
  total = total + len + sevens + found
end
io.write(total, "\n")
