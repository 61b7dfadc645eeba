#pragma once
// The compiler's answers to questions that the class registry and the type
// system ask while virtual tables and function pointers are set up. They live
// with the type system that asks them, so the object runtime needs nothing of
// the compiler above it.

#include "utility/name.h"

class PType;

// Whether an override of a game-specific virtual may declare argument
// argIndex with a type other than the base virtual's.
bool ShouldAllowGameSpecificVirtual(FName name, unsigned argIndex, PType* declaredType, PType* baseType);

// Whether a value of pointer type `actual` may stand where `expected` is
// wanted.
bool AreCompatiblePointerTypes(PType* expected, PType* actual, bool forCompare = false);
