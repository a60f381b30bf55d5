local n = tonumber(arg[1])
local i, k, a, b, c, d, s = 0, 0, 0, 0, 0, 0, 0
while true do
  i = i + 1
  if i > n then break end
  k = k + 1
  if k > 6 then k = 0 end
  -- Lua has no continue; goto to the end of the body stands in for it.
  if k == 0 then
    a = a + 1
    goto continue
  elseif k == 1 then
    b = b + 2
  elseif k == 2 then
    c = c + 3
    goto continue
  elseif k < 5 then
    d = d + 1
  else
    a = a + 2
    b = b + 1
  end
  s = s + k
  ::continue::
end
for _, value in ipairs({a, b, c, d, s}) do
  io.write(string.format("<NUM>%g\r\n", value))
end
