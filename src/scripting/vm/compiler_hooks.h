#pragma once
// The compiler's answers to questions that the class registry and the type
// system ask while virtual tables and function pointers are set up. They live
// with the type system that asks them, so the object runtime needs nothing of
// the compiler above it; the compiler uses the same rules for assignments,
// returns and casts.

#include "utility/name.h"

class PType;
class PPrototype;

// Whether an override of a game-specific virtual may declare argument
// argIndex with a type other than the base virtual's.
bool ShouldAllowGameSpecificVirtual(FName name, unsigned argIndex, PType* declaredType, PType* baseType);

// Whether a value of pointer type `source` may stand where `dest` is wanted.
// A comparison may also go from base to derived and drop read-only.
bool AreCompatiblePointerTypes(PType* dest, PType* source, bool forCompare = false);

// Whether a function of prototype `from` may be called through a function
// pointer of prototype `to`: arguments may be widened to base classes,
// results narrowed to derived ones.
bool ArePrototypesCompatible(PPrototype* to, PPrototype* from);
