local a, b, c = tonumber(arg[1]), tonumber(arg[2]), tonumber(arg[3])
local i, n, s = 0, 0, 0
while i < a do
  local j = 0
  while j < b do
    local k = 0
    while k < c do
      s = s + k - j
      n = n + 1
      k = k + 1
    end
    j = j + 1
  end
  i = i + 1
end
io.write(string.format("<NUM>%g\r\n<NUM>%g\r\n", n, s))
