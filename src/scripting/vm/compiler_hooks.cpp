#include "scripting/vm/compiler_hooks.h"

// No game declares game-specific virtuals yet, so no argument type may
// differ from the base virtual's.
bool ShouldAllowGameSpecificVirtual(FName, unsigned, PType*, PType*)
{
	return false;
}

// Types are interned, so identity is type equality; the finer rules (class
// pointers to derived classes, read-only targets) come with the compiler.
bool AreCompatiblePointerTypes(PType* expected, PType* actual, bool)
{
	return expected != nullptr && expected == actual;
}
