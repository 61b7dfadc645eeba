-- The work of BM_Fib: recursive fib(35); prints the milliseconds it took.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local start = os.clock()
local result = fib(35)
local elapsed = os.clock() - start
assert(result == 9227465)
print(string.format("%.3f", elapsed * 1000))
