// What scripts reach of world linking, line sides, the field of view and the
// monster search.

#include <algorithm>
#include <new>

#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "world/actor.h"
#include "simulation/movement/blockmap_iterators.h"
#include "simulation/movement/collision.h"
#include "simulation/movement/line_sides.h"
#include "simulation/movement/midtex_3d.h"
#include "simulation/movement/position_check.h"
#include "simulation/movement/sight.h"
#include "simulation/movement/world_links.h"

VELMOR_NATIVE_GLOBAL(validcount, validcount)

namespace
{

bool CheckFovDirect(AActor* self, AActor* target, double fov)
{
	return P_CheckFov(self, target, fov);
}

AActor* RoughMonsterSearchDirect(AActor* self, int distance, int onlyseekable, int frontonly, double fov)
{
	return P_RoughMonsterSearch(self, distance, onlyseekable != 0, frontonly != 0, fov);
}

int PointOnLineSideDirect(FLevelLocals*, double x, double y, line_t* line, int precise)
{
	if (line == nullptr) NullParam("\"line\"");
	return !precise && (line->flags & ML_FIXEDSIDETEST) ? P_VanillaPointOnLineSide(x, y, line)
														: P_PointOnLineSidePrecise(x, y, line);
}

int ActorOnLineSideDirect(FLevelLocals*, AActor* actor, line_t* line)
{
	if (actor == nullptr) NullParam("\"actor\"");
	if (line == nullptr) NullParam("\"line\"");
	return BoxOnLineSide(FBoundingBox(actor->pos.X, actor->pos.Y, actor->radius), line);
}

int BoxOnLineSideDirect(FLevelLocals*, double x, double y, double radius, line_t* line)
{
	if (line == nullptr) NullParam("\"line\"");
	return BoxOnLineSide(FBoundingBox(x, y, radius), line);
}

} // namespace

VELMOR_NATIVE_DIRECT(AActor, CheckFov, CheckFovDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, CheckFovDirect(self, paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr,
		paramCount > 2 ? param[2].f : 0));
}

VELMOR_NATIVE_DIRECT(AActor, RoughMonsterSearch, RoughMonsterSearchDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnPointer(ret, returnCount,
		RoughMonsterSearchDirect(self, paramCount > 1 ? param[1].i : 0, paramCount > 2 ? param[2].i : 0,
			paramCount > 3 ? param[3].i : 0, paramCount > 4 ? param[4].f : 0));
}

VELMOR_NATIVE(AActor, UnlinkFromWorld)
{
	VELMOR_NATIVE_SELF(AActor);
	self->UnlinkFromWorld(paramCount > 1 ? static_cast<FLinkContext*>(param[1].a) : nullptr);
	return 0;
}

VELMOR_NATIVE(AActor, LinkToWorld)
{
	VELMOR_NATIVE_SELF(AActor);
	self->LinkToWorld(paramCount > 1 ? static_cast<FLinkContext*>(param[1].a) : nullptr);
	return 0;
}

VELMOR_NATIVE(AActor, SetOrigin)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 5) return 0;
	self->SetOrigin(param[1].f, param[2].f, param[3].f, param[4].i != 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(FLevelLocals, PointOnLineSide, PointOnLineSideDirect)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 5) return 0;
	return NativeReturnInt(ret, returnCount,
		PointOnLineSideDirect(self, param[1].f, param[2].f, static_cast<line_t*>(param[3].a), param[4].i));
}

VELMOR_NATIVE_DIRECT(FLevelLocals, ActorOnLineSide, ActorOnLineSideDirect)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 3) return 0;
	return NativeReturnInt(ret, returnCount,
		ActorOnLineSideDirect(self, static_cast<AActor*>(param[1].a), static_cast<line_t*>(param[2].a)));
}

VELMOR_NATIVE_DIRECT(FLevelLocals, BoxOnLineSide, BoxOnLineSideDirect)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 5) return 0;
	return NativeReturnInt(ret, returnCount,
		BoxOnLineSideDirect(self, param[1].f, param[2].f, param[3].f, static_cast<line_t*>(param[4].a)));
}

// Portal groups and records as scripts read them.
namespace
{

int NativeReturnVector2(VMReturn* ret, int returnCount, const DVector2& value)
{
	if (returnCount < 1)
	{
		return 0;
	}
	const double components[2] = { value.X, value.Y };
	ret[0].SetVector(components, 2);
	return 1;
}

} // namespace

VELMOR_NATIVE(FLevelLocals, GetDisplacement)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	if (paramCount < 3) return 0;
	return NativeReturnVector2(ret, returnCount, self->Displacement(param[1].i, param[2].i));
}

VELMOR_NATIVE(FLevelLocals, GetPortalGroupCount)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	return NativeReturnInt(ret, returnCount, self->portalOffsets.groupCount);
}

VELMOR_NATIVE(FLevelLocals, GetSkyboxPortal)
{
	VELMOR_NATIVE_SELF(FLevelLocals);
	return NativeReturnInt(ret, returnCount,
		int(self->GetSkyboxPortal(paramCount > 1 ? static_cast<AActor*>(param[1].a) : nullptr)));
}

VELMOR_NATIVE(_Sector, GetPortalDisplacement)
{
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"self\"");
	const auto* self = static_cast<const sector_t*>(param[0].a);
	const int plane = paramCount > 1 ? param[1].i : 0;
	// A sector has two planes; another index would read past them.
	if (unsigned(plane) > 1) ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "pos must be either 0 or 1");
	const FSectorPortal* portal = SectorPortal(self, plane);
	return NativeReturnVector2(ret, returnCount, portal != nullptr ? portal->mDisplacement : DVector2());
}

VELMOR_NATIVE(_Line, GetMidTexturePosition)
{
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"self\"");
	const auto* self = static_cast<const line_t*>(param[0].a);
	const int side = paramCount > 1 ? param[1].i : 0;
	if (side < 0) ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "side is negative");
	if (side > 1) ThrowAbortException(X_ARRAY_OUT_OF_BOUNDS, "side is greater than one");
	double top = 0, bottom = 0;
	const bool found = P_GetMidTexturePosition(self, side, &top, &bottom);
	if (returnCount > 0) ret[0].SetInt(found);
	if (returnCount > 1) ret[1].SetFloat(top);
	if (returnCount > 2) ret[2].SetFloat(bottom);
	return std::min(returnCount, 3);
}

// A null actor is the script's fault, reported as by the other actor
// natives, not an answer of "not seen".
static int CheckSightDirect(AActor* self, AActor* target, int flags)
{
	if (self == nullptr) NullParam("\"self\"");
	if (target == nullptr) NullParam("\"target\"");
	return P_CheckSight(self, target, flags);
}

VELMOR_NATIVE_DIRECT(AActor, CheckSight, CheckSightDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 2 || param[1].a == nullptr) NullParam("\"target\"");
	auto* target = static_cast<AActor*>(param[1].a);
	const int flags = paramCount > 2 ? param[2].i : 0;
	return NativeReturnInt(ret, returnCount, P_CheckSight(self, target, flags));
}

// Scripts read the first ten fields of a line portal; the rest belong to the
// renderers and the touching lists.
VELMOR_NATIVE_FIELD(FLinePortal, mOrigin)
VELMOR_NATIVE_FIELD(FLinePortal, mDestination)
VELMOR_NATIVE_FIELD(FLinePortal, mDisplacement)
VELMOR_NATIVE_FIELD(FLinePortal, mType)
VELMOR_NATIVE_FIELD(FLinePortal, mFlags)
VELMOR_NATIVE_FIELD(FLinePortal, mDefFlags)
VELMOR_NATIVE_FIELD(FLinePortal, mAlign)
VELMOR_NATIVE_FIELD(FLinePortal, mAngleDiff)
VELMOR_NATIVE_FIELD(FLinePortal, mSinRot)
VELMOR_NATIVE_FIELD(FLinePortal, mCosRot)
VELMOR_NATIVE_FIELD(FSectorPortal, mType)
VELMOR_NATIVE_FIELD(FSectorPortal, mFlags)
VELMOR_NATIVE_FIELD(FSectorPortal, mPartner)
VELMOR_NATIVE_FIELD(FSectorPortal, mPlane)
VELMOR_NATIVE_FIELD(FSectorPortal, mOrigin)
VELMOR_NATIVE_FIELD(FSectorPortal, mDestination)
VELMOR_NATIVE_FIELD(FSectorPortal, mDisplacement)
VELMOR_NATIVE_FIELD(FSectorPortal, mPlaneZ)
VELMOR_NATIVE_FIELD(FSectorPortal, mSkybox)

// The position-check record as scripts hold it: a script value of the struct
// is this record, sized as it by the script set-up, so the ripper's memory
// and the crossed special lines belong to the value and are made and freed
// with it.
using _FCheckPosition = FCheckPosition;

VELMOR_NATIVE_FIELD(_FCheckPosition, thing)
VELMOR_NATIVE_FIELD(_FCheckPosition, pos)
VELMOR_NATIVE_FIELD(_FCheckPosition, cursector)
VELMOR_NATIVE_FIELD(_FCheckPosition, floorz)
VELMOR_NATIVE_FIELD(_FCheckPosition, ceilingz)
VELMOR_NATIVE_FIELD(_FCheckPosition, dropoffz)
VELMOR_NATIVE_FIELD(_FCheckPosition, floorpic)
VELMOR_NATIVE_FIELD(_FCheckPosition, floorterrain)
VELMOR_NATIVE_FIELD(_FCheckPosition, floorsector)
VELMOR_NATIVE_FIELD(_FCheckPosition, ceilingpic)
VELMOR_NATIVE_FIELD(_FCheckPosition, ceilingsector)
VELMOR_NATIVE_FIELD(_FCheckPosition, touchmidtex)
VELMOR_NATIVE_FIELD(_FCheckPosition, abovemidtex)
VELMOR_NATIVE_FIELD(_FCheckPosition, floatok)
VELMOR_NATIVE_FIELD(_FCheckPosition, FromPMove)
VELMOR_NATIVE_FIELD(_FCheckPosition, ceilingline)
VELMOR_NATIVE_FIELD(_FCheckPosition, stepthing)
VELMOR_NATIVE_FIELD(_FCheckPosition, DoRipping)
VELMOR_NATIVE_FIELD(_FCheckPosition, portalstep)
VELMOR_NATIVE_FIELD(_FCheckPosition, portalgroup)
VELMOR_NATIVE_FIELD(_FCheckPosition, PushTime)

VELMOR_NATIVE(_FCheckPosition, _Constructor)
{
	VELMOR_NATIVE_SELF(FCheckPosition);
	// The script's storage holds no valid lists yet: they are made in place.
	new (&self->LastRipped) TArray<AActor*>();
	new (&self->spechit) TArray<line_t*>();
	self->DoRipping = false;
	self->PushTime = 0;
	self->FromPMove = false;
	return 0;
}

VELMOR_NATIVE(_FCheckPosition, _Destructor)
{
	VELMOR_NATIVE_SELF(FCheckPosition);
	self->LastRipped.~TArray();
	self->spechit.~TArray();
	// A second destruction of the same storage must find nothing to free.
	new (&self->LastRipped) TArray<AActor*>();
	new (&self->spechit) TArray<line_t*>();
	return 0;
}

VELMOR_NATIVE(_FCheckPosition, ClearLastRipped)
{
	VELMOR_NATIVE_SELF(FCheckPosition);
	self->ClearLastRipped();
	return 0;
}

// Position checks, placement and friction as scripts call them on an actor.
namespace
{

bool CheckPositionDirect(AActor* self, double x, double y, int actorsonly, FCheckPosition* tm)
{
	const DVector2 pos(x, y);
	return tm != nullptr ? P_CheckPosition(self, pos, *tm, actorsonly != 0) : P_CheckPosition(self, pos, actorsonly != 0);
}

bool TestMobjLocationDirect(AActor* self)
{
	return P_TestMobjLocation(self);
}

void FindFloorCeilingDirect(AActor* self, int flags)
{
	P_FindFloorCeiling(self, flags);
}

bool TeleportMoveDirect(AActor* self, double x, double y, double z, int telefrag, int modifyactor)
{
	return P_TeleportMove(self, TVector3<double>(x, y, z), telefrag != 0, modifyactor != 0);
}

int ShouldPassThroughPlayerDirect(AActor* self, AActor* other)
{
	if (self == nullptr) NullParam("self");
	if (other == nullptr) NullParam("other");
	return ShouldPassThroughPlayer(self, other);
}

void DoMissileDamageDirect(AActor* self, AActor* victim)
{
	if (self == nullptr) NullParam("self");
	if (victim == nullptr) NullParam("victim");
	P_DoMissileDamage(self, victim);
}

int ActivateSpecialDirect(AActor* self, AActor* activator, int death)
{
	if (self == nullptr) NullParam("self");
	if (activator == nullptr) NullParam("activator");
	return P_ActivateThingSpecial(self, activator, death != 0);
}

AActor* ActorParam(VMValue* param, int paramCount, int index)
{
	return paramCount > index ? static_cast<AActor*>(param[index].a) : nullptr;
}

} // namespace

VELMOR_NATIVE_DIRECT(AActor, CheckPosition, CheckPositionDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 3) return 0;
	const int actorsonly = paramCount > 3 ? param[3].i : 0;
	auto* tm = paramCount > 4 ? static_cast<FCheckPosition*>(param[4].a) : nullptr;
	return NativeReturnInt(ret, returnCount, CheckPositionDirect(self, param[1].f, param[2].f, actorsonly, tm));
}

VELMOR_NATIVE_DIRECT(AActor, TestMobjLocation, TestMobjLocationDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	return NativeReturnInt(ret, returnCount, P_TestMobjLocation(self));
}

VELMOR_NATIVE_DIRECT(AActor, TestMobjZ, P_TestMobjZ)
{
	VELMOR_NATIVE_SELF(AActor);
	const bool quick = paramCount > 1 ? param[1].i != 0 : true;
	AActor* onmobj = nullptr;
	const bool free = P_TestMobjZ(self, quick, &onmobj);
	if (returnCount > 0) ret[0].SetInt(free);
	if (returnCount > 1) ret[1].SetPointer(onmobj);
	return std::min(returnCount, 2);
}

VELMOR_NATIVE_DIRECT(AActor, FindFloorCeiling, FindFloorCeilingDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	P_FindFloorCeiling(self, paramCount > 1 ? param[1].i : 0);
	return 0;
}

VELMOR_NATIVE_DIRECT(AActor, TeleportMove, TeleportMoveDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	if (paramCount < 5) return 0;
	const int modifyactor = paramCount > 5 ? param[5].i : 1;
	return NativeReturnInt(ret, returnCount,
		TeleportMoveDirect(self, param[1].f, param[2].f, param[3].f, param[4].i, modifyactor));
}

VELMOR_NATIVE(AActor, GetFriction)
{
	VELMOR_NATIVE_SELF(AActor);
	double friction = 0;
	const double movefactor = P_GetMoveFactor(self, &friction);
	if (returnCount > 0) ret[0].SetFloat(friction);
	if (returnCount > 1) ret[1].SetFloat(movefactor);
	return std::min(returnCount, 2);
}

VELMOR_NATIVE_DIRECT(AActor, ShouldPassThroughPlayer, ShouldPassThroughPlayerDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* other = ActorParam(param, paramCount, 1);
	if (other == nullptr) NullParam("\"other\"");
	return NativeReturnInt(ret, returnCount, ShouldPassThroughPlayer(self, other));
}

VELMOR_NATIVE_DIRECT(AActor, DoMissileDamage, DoMissileDamageDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* victim = ActorParam(param, paramCount, 1);
	if (victim == nullptr) NullParam("\"victim\"");
	P_DoMissileDamage(self, victim);
	return 0;
}

VELMOR_NATIVE_DIRECT(AActor, ActivateSpecial, ActivateSpecialDirect)
{
	VELMOR_NATIVE_SELF(AActor);
	AActor* activator = ActorParam(param, paramCount, 1);
	if (activator == nullptr) NullParam("\"activator\"");
	const bool death = paramCount > 2 && param[2].i != 0;
	return NativeReturnInt(ret, returnCount, P_ActivateThingSpecial(self, activator, death));
}
