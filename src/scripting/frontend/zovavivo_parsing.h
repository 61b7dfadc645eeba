#pragma once
// What the parts of the old-style definition parser share: constant
// expressions, flag lines, state blocks and the short decoration forms.

#include <cstdint>

#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/zovavivo.h"

class FStateDefinitions;
class FxExpression;
class PFunction;
class PType;

namespace zovavivo_parse
{
// A value of a constant expression: integer unless a float took part.
struct ZConst
{
	bool isFloat = false;
	int64_t i = 0;
	double d = 0;
	double AsFloat() const { return isFloat ? d : double(i); }
};

// Counts the nesting of expressions and blocks being read, and of the trees
// built from them; a text nested deeper than the compiler's nesting limit is
// refused before the recursion of the readers, or of the passes over the
// tree, exhausts the stack.
class NestingGuard
{
public:
	// One level, or none for a guard that only counts a chain.
	explicit NestingGuard(FScanner& sc, unsigned levels = 1);
	~NestingGuard();
	NestingGuard(const NestingGuard&) = delete;
	NestingGuard& operator=(const NestingGuard&) = delete;

	// One level more for as long as the guard lives: each operator of a
	// chain read in a loop puts the tree built so far one level deeper.
	void Deepen();

private:
	FScanner& sc;
	unsigned Levels = 0;
};

// A constant expression, folded while it is read; names resolve to
// constants of the class (with its ancestors) or the namespace.
ZConst ParseConstantExpression(FScanner& sc, PClass* cls, PNamespace* ns);

// An expression as a tree of compiler nodes. With a namespace it is
// resolved at once in the class's constant context (and null after an
// error); without one the raw tree is compiled later with its function.
FxExpression* ParseExpression(FScanner& sc, PClassActor* cls, PNamespace* ns);

// The written arguments of a call to func, appended to args; statedef is
// the state builder inside a state block (where an integer given for a
// state parameter jumps that many states on) and null elsewhere.
void ParseFunctionParameters(FScanner& sc, PClassActor* cls, TArray<FxExpression*>& args, PFunction* func,
	const FString& statestring, FStateDefinitions* statedef);
// One argument of the given parameter type; null for a type that takes
// none here.
FxExpression* ParseParameter(FScanner& sc, PClassActor* cls, PType* type);
// The action names Int, Bool, Float and State stand for internal
// functions; other names are returned as they are.
FName CheckCastKludges(FName name);

void HandleActorFlag(FScanner& sc, Baggage& bag, const char* part1, const char* part2, int mod);
void ParseZovavivoStates(FScanner& sc, PClassActor* cls, FStateDefinitions& statedef, Baggage& bag);

enum EDefinitionType
{
	DEF_Decoration = 0,
	DEF_BreakableDecoration = 1,
	DEF_Pickup = 2,
	DEF_Projectile = 3,
};

void ParseOldDecoration(FScanner& sc, EDefinitionType type, PNamespace* ns);
}
