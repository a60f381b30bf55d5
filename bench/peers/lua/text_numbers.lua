local n = tonumber(arg[1])
local i = 0
local same = 0
local hits = 0
local key = ""
while i < n do
  local h = i / 4
  key = "n" .. string.format("%g", i) .. ":" .. string.format("%g", h)
  local head = "n" .. string.format("%g", i) .. ":"
  if key == head .. string.format("%g", h) then same = same + 1 end
  if key == "n4001:1000.25" then hits = hits + 1 end
  i = i + 1
end
io.write(string.format("<STR>%s\r\n<NUM>%g\r\n<NUM>%g\r\n", key, same, hits))
