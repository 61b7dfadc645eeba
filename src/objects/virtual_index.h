#pragma once
// Lookup of script virtual functions in a class's virtual table.

#include <cstdint>

class PClass;

// The virtual slot of the function of that name that cls itself declares
// (its own symbols only: pass the declaring class, not a subclass), or
// 0xFFFFFFFF when cls declares none. Callers keep the result in a static
// that starts at 0xFFFFFFFF and compare it unsigned against the table size.
uint32_t GetVirtualIndex(PClass* cls, const char* name);
