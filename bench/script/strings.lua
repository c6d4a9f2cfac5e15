local total = 0
for r = 0, 20 - 1 do
  local s = {}
  for i = 0, 20000 - 1 do
    s[#s + 1] = "x"
  end
  total = total + #table.concat(s)
end
io.write(total, "\n")
