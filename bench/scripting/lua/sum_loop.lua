-- The work of BM_SumLoop: a 10^8-iteration sum loop; prints the milliseconds.
local start = os.clock()
local sum = 0
for i = 0, 100000000 - 1 do
  sum = sum + i
end
local elapsed = os.clock() - start
assert(sum == 4999999950000000)
print(string.format("%.3f", elapsed * 1000))
