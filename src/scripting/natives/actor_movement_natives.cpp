// The actor methods that hit 3D floors, bounce, splash, trace, fire rails,
// count secrets, check shadows and drive monster chasing and wall use. They
// forward to the movement, attack and monster code.

#include "level/mapload/map_records.h"
#include "scripting/natives/native_adapter.h"
#include "simulation/actors/ai/chase.h"
#include "simulation/actors/rail_attack.h"
#include "simulation/actors/sector_damage.h"
#include "simulation/actors/shadow_blockers.h"
#include "simulation/movement/effects.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/position_check.h"
#include "simulation/specials/actions/line_activation.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"
#include "world/rail_params.h"

namespace actormovement
{

void Require(const void* pointer, const char* name)
{
	if (pointer == nullptr) NullParam(name);
}

bool CheckFor3DFloorHit(AActor* self, double z, bool trigger)
{
	return P_CheckFor3DFloorHit(self, z, trigger);
}

bool CheckFor3DCeilingHit(AActor* self, double z, bool trigger)
{
	return P_CheckFor3DCeilingHit(self, z, trigger);
}

void DrawSplash(AActor* self, int count, double angle, int kind)
{
	P_DrawSplash(self->Level, count, self->pos, DAngle::fromDeg(angle), kind);
}

bool LineTrace(AActor* self, double angle, double distance, double pitch, int flags, double zOffset,
	double forwardOffset, double sideOffset, FLineTraceData* data)
{
	return P_LineTrace(self, DAngle::fromDeg(angle), distance, DAngle::fromDeg(pitch), flags, zOffset, forwardOffset,
		sideOffset, data);
}

// The caller always fires its own rail: a record naming another source
// keeps the caller afterwards, as scripts read it back.
void RailAttack(AActor* self, FRailParams* params)
{
	Require(params, "p");
	params->source = self;
	P_RailAttack(params);
}

void GiveSecret(AActor* self, bool printMessage, bool playSound)
{
	P_GiveSecret(self->Level, self, printMessage, playSound, -1);
}

// The lines the last position check crossed, popped from the last; the
// result says whether the blocking line (1) or another line (2) did
// something for the monster.
int CheckMonsterUseSpecials(AActor* self, line_t* blocking)
{
	if (self->flags6 & MF6_NOTRIGGER)
	{
		specialhits.Clear();
		return 0;
	}
	if (blocking == nullptr)
	{
		blocking = self->BlockingLine;
	}
	int result = 0;
	while (specialhits.Size() > 0)
	{
		line_t* line = specialhits.Last().line;
		specialhits.Pop();
		const bool used = (self->flags4 & MF4_CANUSEWALLS) && P_ActivateLine(line, self, 0, SPAC_Use);
		const bool pushed = !used && (self->flags2 & MF2_CANPUSHWALLS) && P_ActivateLine(line, self, 0, SPAC_Push);
		if (used || pushed)
		{
			result |= line == blocking ? 1 : 2;
		}
	}
	return result;
}

void A_FastChase(AActor* self)
{
	A_DoChase(self, true, self->MeleeState, self->MissileState, true, true, false, 0);
}

void A_ExtChase(AActor* self, bool useMelee, bool useMissile, bool playActive, bool nightmareFast)
{
	A_DoChase(self, false, useMelee ? self->MeleeState : nullptr, useMissile ? self->MissileState : nullptr, playActive,
		nightmareFast, false, 0);
}


using _FLineTraceData = FLineTraceData;

VELMOR_NATIVE_FIELD(_FLineTraceData, HitActor)
VELMOR_NATIVE_FIELD(_FLineTraceData, HitLine)
VELMOR_NATIVE_FIELD(_FLineTraceData, HitSector)
VELMOR_NATIVE_FIELD(_FLineTraceData, Hit3DFloor)
VELMOR_NATIVE_FIELD(_FLineTraceData, HitTexture)
VELMOR_NATIVE_FIELD(_FLineTraceData, HitLocation)
VELMOR_NATIVE_FIELD(_FLineTraceData, HitDir)
VELMOR_NATIVE_FIELD(_FLineTraceData, Distance)
VELMOR_NATIVE_FIELD(_FLineTraceData, NumPortals)
VELMOR_NATIVE_FIELD(_FLineTraceData, LineSide)
VELMOR_NATIVE_FIELD(_FLineTraceData, LinePart)
VELMOR_NATIVE_FIELD(_FLineTraceData, SectorPlane)
VELMOR_NATIVE_FIELD(_FLineTraceData, HitType)

VELMOR_NATIVE_METHOD(AActor, CheckFor3DFloorHit, CheckFor3DFloorHit)
VELMOR_NATIVE_METHOD(AActor, CheckFor3DCeilingHit, CheckFor3DCeilingHit)

VELMOR_NATIVE(AActor, BouncePlane)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* plane = paramCount > 1 ? static_cast<secplane_t*>(param[1].a) : nullptr;
	Require(plane, "\"plane\"");
	return NativeReturnInt(ret, returnCount, self->FloorBounceMissile(*plane, paramCount > 2 && param[2].i != 0));
}

VELMOR_NATIVE(AActor, PlayBounceSound)
{
	VELMOR_NATIVE_SELF(AActor);
	self->PlayBounceSound(paramCount > 1 && param[1].i != 0, paramCount > 2 ? param[2].f : 1);
	return 0;
}

VELMOR_NATIVE_METHOD(AActor, DrawSplash, DrawSplash)
VELMOR_NATIVE_METHOD(AActor, LineTrace, LineTrace)

VELMOR_NATIVE_DIRECT(AActor, RailAttack, RailAttack)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* params = paramCount > 1 ? static_cast<FRailParams*>(param[1].a) : nullptr;
	Require(params, "\"p\"");
	RailAttack(self, params);
	return 0;
}

VELMOR_NATIVE_METHOD(AActor, GiveSecret, GiveSecret)

// Results: whether something blocks the view, the blocker, the aim penalty.
VELMOR_NATIVE(AActor, PerformShadowChecks)
{
	VELMOR_NATIVE_SELF(AActor);
	auto* other = paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr;
	const TVector3<double> pos(paramCount > 2 ? param[2].f : 0, paramCount > 3 ? param[3].f : 0,
		paramCount > 4 ? param[4].f : 0);
	double penalty = other != nullptr ? other->ShadowPenaltyFactor : 1;
	AActor* blocker = nullptr;
	const bool aims = !(self->flags6 & MF6_SEEINVISIBLE) || (self->flags9 & MF9_SHADOWAIM);
	const bool shadowy = other != nullptr && (other->flags & MF_SHADOW);
	if (aims && (shadowy || (self->flags9 & MF9_DOSHADOWBLOCK)))
	{
		blocker = TraceForShadowBlocker(self, other, penalty, pos);
		if (blocker == nullptr && shadowy)
		{
			blocker = other;
		}
	}
	if (returnCount > 0) ret[0].SetInt(blocker != nullptr);
	if (returnCount > 1) ret[1].SetPointer(blocker);
	if (returnCount > 2) ret[2].SetFloat(penalty);
	return returnCount < 3 ? returnCount : 3;
}

VELMOR_NATIVE_METHOD(AActor, CheckMonsterUseSpecials, CheckMonsterUseSpecials)
VELMOR_NATIVE_METHOD(AActor, A_FastChase, A_FastChase)
VELMOR_NATIVE_METHOD(AActor, A_ExtChase, A_ExtChase)

} // namespace actormovement
