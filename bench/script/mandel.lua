local inside = 0
for py = 0, 400 - 1 do
  local cy = py * 2.5 / 400.0 - 1.25
  for px = 0, 400 - 1 do
    local cx = px * 3.0 / 400.0 - 2.0
    local x, y, n = 0.0, 0.0, 0
    while n < 50 and x * x + y * y <= 4.0 do
      local t = x * x - y * y + cx
      y = 2.0 * x * y + cy
      x = t
      n = n + 1
    end
    if n == 50 then inside = inside + 1 end
  end
end
io.write(inside, "\n")
