// The script tracer and its native.

#include "simulation/movement/line_tracer.h"

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/virtual_index.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/movement/extra_floors.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DLineTracer, false, false)

VELMOR_NATIVE_FIELD(DLineTracer, Results)
VELMOR_NATIVE_FIELD(FTraceResults, HitSector)
VELMOR_NATIVE_FIELD(FTraceResults, HitTexture)
VELMOR_NATIVE_FIELD(FTraceResults, HitPos)
VELMOR_NATIVE_FIELD(FTraceResults, HitVector)
VELMOR_NATIVE_FIELD(FTraceResults, SrcFromTarget)
VELMOR_NATIVE_FIELD(FTraceResults, SrcAngleFromTarget)
VELMOR_NATIVE_FIELD(FTraceResults, Distance)
VELMOR_NATIVE_FIELD(FTraceResults, Fraction)
VELMOR_NATIVE_FIELD(FTraceResults, HitActor)
VELMOR_NATIVE_FIELD(FTraceResults, HitLine)
VELMOR_NATIVE_FIELD(FTraceResults, Side)
VELMOR_NATIVE_FIELD(FTraceResults, Tier)
VELMOR_NATIVE_FIELD(FTraceResults, unlinked)
VELMOR_NATIVE_FIELD(FTraceResults, HitType)
VELMOR_NATIVE_FIELD(FTraceResults, ffloor)
VELMOR_NATIVE_FIELD(FTraceResults, CrossedWater)
VELMOR_NATIVE_FIELD(FTraceResults, CrossedWaterPos)
VELMOR_NATIVE_FIELD(FTraceResults, Crossed3DWater)
VELMOR_NATIVE_FIELD(FTraceResults, Crossed3DWaterPos)

namespace
{

// The texture a wall hit shows: the tier's texture of the side it came
// from, or for a 3D floor's side the texture its control line picks.
FTextureID WallTexture(const FTraceResults& results)
{
	if (results.Tier == TIER_FFloor)
	{
		const F3DFloor* slab = results.ffloor;
		if (slab == nullptr || slab->master == nullptr || slab->master->sidedef[0] == nullptr) return FTextureID();
		const side_t* side = slab->master->sidedef[0];
		if (slab->flags & FF_UPPERTEXTURE) return side->GetTexture(side_t::top);
		if (slab->flags & FF_LOWERTEXTURE) return side->GetTexture(side_t::bottom);
		return side->GetTexture(side_t::mid);
	}
	const line_t* line = results.HitLine;
	const side_t* side = line != nullptr ? line->sidedef[results.Side & 1] : nullptr;
	if (side == nullptr) return FTextureID();
	const int tier = results.Tier == TIER_Upper ? side_t::top : results.Tier == TIER_Lower ? side_t::bottom : side_t::mid;
	return side->GetTexture(tier);
}

TVector3<double> VectorAt(VMValue* param, int index)
{
	return TVector3<double>(param[index].f, param[index + 1].f, param[index + 2].f);
}

} // namespace

ETraceStatus DLineTracer::TraceCallback(FTraceResults& results, void* data)
{
	auto* self = static_cast<DLineTracer*>(data);
	if (results.HitType == TRACE_HitWall) results.HitTexture = WallTexture(results);
	return ETraceStatus(self->CallFennicCallback());
}

int DLineTracer::CallFennicCallback()
{
	static uint32_t slot = 0xFFFFFFFF;
	if (slot == 0xFFFFFFFF) slot = GetVirtualIndex(RUNTIME_CLASS(DLineTracer), "TraceCallback");
	PClass* cls = GetClass();
	if (cls == nullptr || slot >= cls->Virtuals.Size() || cls->Virtuals[slot] == nullptr) return TRACE_Stop;
	VMValue self(this);
	int answer = TRACE_Stop;
	VMReturn ret(&answer);
	VMCall(cls->Virtuals[slot], &self, 1, &ret, 1);
	return answer;
}

// Scripts may not ask for line activations: a script trace runs no specials.
VELMOR_NATIVE(DLineTracer, Trace)
{
	VELMOR_NATIVE_SELF(DLineTracer);
	if (paramCount < 12) return NativeReturnInt(ret, returnCount, 0);
	sector_t* sector = static_cast<sector_t*>(param[4].a);
	if (sector == nullptr) NullParam("\"sector\"");
	const uint32_t traceFlags = (uint32_t(param[9].i) & ~uint32_t(TRACE_PCross | TRACE_Impact)) | TRACE_3DCallback;
	const uint32_t actorMask = param[11].i != 0 ? 0 : 0xFFFFFFFFu;
	AActor* ignore = paramCount > 12 ? static_cast<AActor*>(param[12].a) : nullptr;
	const bool hit = Trace(VectorAt(param, 1), sector, VectorAt(param, 5), param[8].f, actorMask, uint32_t(param[10].i),
		ignore, self->Results, traceFlags, &DLineTracer::TraceCallback, self);
	return NativeReturnInt(ret, returnCount, hit);
}
