#pragma once
// Static natives of the root class that reach the class registry and the
// name table.

#include "utility/name.h"

class PClass;
class PFunction;

// The function a script function pointer may hold: the named function of the
// class or an ancestor, unless it is an action function or a virtual one.
// Null when there is no such function, or no class.
PFunction* FindFunctionPointer(PClass* cls, FName name);

// The index when it names an entry of the name table, else 0 (None).
int ValidateNameIndex(int index);
