#pragma once
// Engine calls into scripts with the function's default arguments filling in
// what the caller left out.

#include "utility/tarray.h"
#include "scripting/vm/vm.h"

// Grows params to the function's default values (each missing trailing
// argument takes its default, in order), then calls as VMCall does.
int VMCallWithDefaults(VMFunction* func, TArray<VMValue>& params, VMReturn* ret, int numret);
