#pragma once
// What the parts of the old-style definition parser share: constant
// expressions, flag lines, state blocks and the short decoration forms.

#include <cstdint>

#include "scripting/frontend/actor_properties.h"
#include "scripting/frontend/zovavivo.h"

class FStateDefinitions;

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

// A constant expression, folded while it is read; names resolve to
// constants of the class (with its ancestors) or the namespace.
ZConst ParseConstantExpression(FScanner& sc, PClass* cls, PNamespace* ns);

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
