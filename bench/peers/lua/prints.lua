local n = tonumber(arg[1])
local write, format = io.write, string.format
local i = 0
while i < n do
  write(format("<NUM>%g\r\n", i))
  i = i + 1
end
write(format("<NUM>%g\r\n", i))
