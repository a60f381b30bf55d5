local n = tonumber(arg[1])
local sin, cos = math.sin, math.cos
local i, c, s = 0, 0, 0.0
while i < n do
  local x = i / 16
  local a = sin(x)
  local b = cos(x)
  s = s + a * b
  if a > b then c = c + 1 end
  i = i + 1
end
io.write(string.format("<NUM>%g\r\n<NUM>%g\r\n", c, s))
