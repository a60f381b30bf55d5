local n = tonumber(arg[1])
local i, j, s = 0, 0, 0
while i < n do
  i = i + 1
  j = j + 1
  if j > 15 then j = 0 end
  local a = j * 4 + 3
  local b = a * a - j * 8 + 1
  local c = (a + j) * (a - j) - a * a + j * j
  local d = b / 2 + b / 4 + b / 8 - b * 7 / 8
  local e = (a * 3 - j * 2 + 5) * 2 - a * 6 + j * 4
  local f = ((a + 1) * (a + 2) - a * a - a * 3) / 2
  local g = (b - a) * 2 + (b + a) * 3 - b * 5 - a
  s = s + c + d + e + f + g + j
end
io.write(string.format("<NUM>%g\r\n<NUM>%g\r\n", i, s))
