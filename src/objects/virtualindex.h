#pragma once
// Lookup of script virtual functions in a class's virtual table.

class PClass;

// The index of the named virtual script function in the class's virtual
// table, or -1 (0xFFFFFFFF when compared unsigned, as callers do against the
// table's length) when the class has none of that name. Callers look it up
// once and keep it.
int GetVirtualIndex(PClass* cls, const char* name);
