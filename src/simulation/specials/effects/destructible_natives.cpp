// The script side of destructible geometry: health groups, the damage
// functions of Destructible, and the health of lines and sector parts.

#include <algorithm>

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/movement/trace.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "world/actor.h"

namespace
{

int IntAt(VMValue* param, int paramCount, int at)
{
	return paramCount > at ? param[at].i : 0;
}

double FloatAt(VMValue* param, int paramCount, int at)
{
	return paramCount > at ? param[at].f : 0;
}

template<class T>
T* PointerAt(VMValue* param, int paramCount, int at)
{
	return paramCount > at ? static_cast<T*>(param[at].a) : nullptr;
}

// A vector argument: three floats from at on.
TVector3<double> VectorAt(VMValue* param, int paramCount, int at)
{
	return TVector3<double>(FloatAt(param, paramCount, at), FloatAt(param, paramCount, at + 1),
		FloatAt(param, paramCount, at + 2));
}

int LineHealth(line_t* self)
{
	if (self->healthgroup != 0)
	{
		if (const FHealthGroup* group = P_GetHealthGroup(self->frontsector != nullptr ? self->frontsector->Level : nullptr,
				self->healthgroup))
		{
			return group->health;
		}
	}
	return self->health;
}

void SetLineHealth(line_t* self, int health)
{
	self->health = std::max(health, 0);
	if (self->healthgroup != 0 && self->frontsector != nullptr)
	{
		P_SetHealthGroupHealth(self->frontsector->Level, self->healthgroup, self->health);
	}
}

int SectorPartHealth(sector_t* self, int part)
{
	const int* health = part == SECPART_Floor ? &self->healthfloor
		: part == SECPART_Ceiling             ? &self->healthceiling
		: part == SECPART_3D                  ? &self->health3d
											  : nullptr;
	if (health == nullptr) return 0;
	const int groupId = part == SECPART_Floor ? self->healthfloorgroup
		: part == SECPART_Ceiling             ? self->healthceilinggroup
											  : self->health3dgroup;
	if (groupId != 0)
	{
		if (const FHealthGroup* group = P_GetHealthGroup(self->Level, groupId)) return group->health;
	}
	return *health;
}

void SetSectorPartHealth(sector_t* self, int part, int health)
{
	if (unsigned(part) > SECPART_3D) return;
	int& stored = part == SECPART_Floor ? self->healthfloor : part == SECPART_Ceiling ? self->healthceiling : self->health3d;
	const int groupId = part == SECPART_Floor ? self->healthfloorgroup
		: part == SECPART_Ceiling             ? self->healthceilinggroup
											  : self->health3dgroup;
	stored = std::max(health, 0);
	if (groupId != 0) P_SetHealthGroupHealth(self->Level, groupId, stored);
}

}

VELMOR_NATIVE_FIELD_AS(FHealthGroup, FHealthGroup, sectors, sectors)
VELMOR_NATIVE_FIELD_AS(FHealthGroup, FHealthGroup, lines, lines)
VELMOR_NATIVE_FIELD_AS(FHealthGroup, FHealthGroup, health, health)
VELMOR_NATIVE_FIELD_AS(FHealthGroup, FHealthGroup, id, id)

VELMOR_NATIVE(FLevelLocals, FindHealthGroup)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	return NativeReturnPointer(ret, returnCount, P_GetHealthGroup(self, IntAt(param, paramCount, 1)));
}

VELMOR_NATIVE(FHealthGroup, SetHealth)
{
	VELMOR_NATIVE_SELF(FHealthGroup);
	P_SetHealthGroupHealth(self, IntAt(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(FDestructible, DamageSector)
{
	P_DamageSector(PointerAt<sector_t>(param, paramCount, 0), PointerAt<AActor>(param, paramCount, 1),
		IntAt(param, paramCount, 2), NativeName(IntAt(param, paramCount, 3)), IntAt(param, paramCount, 4),
		VectorAt(param, paramCount, 5), IntAt(param, paramCount, 8) != 0, true);
	return 0;
}

VELMOR_NATIVE(FDestructible, DamageLinedef)
{
	P_DamageLinedef(PointerAt<line_t>(param, paramCount, 0), PointerAt<AActor>(param, paramCount, 1),
		IntAt(param, paramCount, 2), NativeName(IntAt(param, paramCount, 3)), IntAt(param, paramCount, 4),
		VectorAt(param, paramCount, 5), IntAt(param, paramCount, 8) != 0, true);
	return 0;
}

VELMOR_NATIVE(FDestructible, GeometryLineAttack)
{
	auto* trace = PointerAt<FTraceResults>(param, paramCount, 0);
	if (trace == nullptr) NullParam("\"trace\"");
	P_GeometryLineAttack(*trace, PointerAt<AActor>(param, paramCount, 1), IntAt(param, paramCount, 2),
		NativeName(IntAt(param, paramCount, 3)));
	return 0;
}

VELMOR_NATIVE(FDestructible, GeometryRadiusAttack)
{
	P_GeometryRadiusAttack(PointerAt<AActor>(param, paramCount, 0), PointerAt<AActor>(param, paramCount, 1),
		IntAt(param, paramCount, 2), FloatAt(param, paramCount, 3), NativeName(IntAt(param, paramCount, 4)),
		FloatAt(param, paramCount, 5));
	return 0;
}

VELMOR_NATIVE(FDestructible, CheckLinedefVulnerable)
{
	return NativeReturnInt(ret, returnCount,
		P_CheckLinedefVulnerable(PointerAt<line_t>(param, paramCount, 0), IntAt(param, paramCount, 1),
			IntAt(param, paramCount, 2)));
}

VELMOR_NATIVE(FDestructible, CheckSectorVulnerable)
{
	return NativeReturnInt(ret, returnCount,
		P_CheckSectorVulnerable(PointerAt<sector_t>(param, paramCount, 0), IntAt(param, paramCount, 1)));
}

VELMOR_NATIVE(_Line, GetHealth)
{
	VELMOR_NATIVE_SELF(line_t);
	return NativeReturnInt(ret, returnCount, LineHealth(self));
}

VELMOR_NATIVE(_Line, SetHealth)
{
	VELMOR_NATIVE_SELF(line_t);
	SetLineHealth(self, IntAt(param, paramCount, 1));
	return 0;
}

VELMOR_NATIVE(_Sector, GetHealth)
{
	VELMOR_NATIVE_SELF(sector_t);
	return NativeReturnInt(ret, returnCount, SectorPartHealth(self, IntAt(param, paramCount, 1)));
}

VELMOR_NATIVE(_Sector, SetHealth)
{
	VELMOR_NATIVE_SELF(sector_t);
	SetSectorPartHealth(self, IntAt(param, paramCount, 1), IntAt(param, paramCount, 2));
	return 0;
}
