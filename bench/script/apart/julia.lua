-- A Julia set on a 320 x 240 grid, at most 80 iterations a point: the
-- points that stay bounded counted, the iterations spent over all points
-- printed.
local inside, iters = 0, 0
for py = 0, 240 - 1 do
  for px = 0, 320 - 1 do
    local zr = (px - 160.0) / 100.0
    local zi = (py - 120.0) / 100.0
    local k = 0
    local r2 = 0.0
    while k < 80 and r2 < 4.0 do
      local t = zr * zr - zi * zi - 0.8
      zi = zr * zi * 2.0 + 0.156
      zr = t
      r2 = zr * zr + zi * zi
      k = k + 1
    end
    iters = iters + k
    if k == 80 then inside = inside + 1 end
  end
end
io.write(iters, "\n")
