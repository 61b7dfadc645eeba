#pragma once
// Listings of compiled functions: header, constant tables and one line per
// instruction, for the compiler's disassembly dump and for the console.

#include <cstdint>
#include <cstdio>

#include "scripting/vm/vm.h"

// The whole listing of a function under a banner with the label; needs a file.
void DumpFunction(FILE* dump, VMScriptFunction* func, const char* label, int labellen);
// The constant tables, in four columns; to the console when out is null.
void VMDumpConstants(FILE* out, const VMScriptFunction* func);
// One line per instruction; without a function, constants print as table
// references. To the console when out is null.
void VMDisasm(FILE* out, const uint32_t* code, int codesize, const VMScriptFunction* func);
