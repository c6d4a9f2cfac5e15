local s = 0
for i = 0, 50000000 - 1 do
  s = (s * 31 + i) % 1000003
end
io.write(s, "\n")
