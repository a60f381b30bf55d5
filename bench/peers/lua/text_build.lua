local n = tonumber(arg[1])
local t = ""
local i = 0
while i < n do
  t = t .. "ab"
  i = i + 1
end
local b = ""
local k = 0
while k < 100 do
  b = b .. "ab"
  k = k + 1
end
local u = ""
k = 0
while k < n / 100 do
  u = u .. b
  k = k + 1
end
io.write(string.format("<NUM>%g\r\n<NUM>%g\r\n", i, t == u and 1 or 0))
