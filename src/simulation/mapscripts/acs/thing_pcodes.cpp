// The p-codes that find things by thing id and read or change where they
// are, where they face, and their specials.

#include <cstdint>
#include <utility>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "simulation/actors/ai/item_glue.h"
#include "simulation/movement/sector_heights.h"
#include "textures/textures.h"
#include "utility/printf.h"
#include "world/label_lists.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/script_run.h"
#include "utility/dmath.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

namespace
{

// A BAM angle as a fraction of a turn, 65536 to the turn.
int32_t TurnFraction(double bam)
{
	return int32_t(bam * (360.0 / 4294967296.0) * (65536.0 / 360.0));
}

double BobOffset(const AActor* actor)
{
	if (!(actor->flags2 & MF2_FLOATBOB)) return 0;
	const double phase = (actor->FloatBobPhase + actor->FloatBobFactor * actor->Level->maptime) * 5.625;
	return fasttrig.sin(DegreesToBAM(phase)) * 8 * actor->FloatBobStrength;
}

template <typename Visit>
void EachActorWithTid(FLevelLocals* level, AActor* activator, int tid, Visit&& visit)
{
	if (tid == 0)
	{
		if (activator != nullptr) visit(activator);
		return;
	}
	ForEachActorWithTid(level, tid, visit);
}

} // namespace

AActor* FirstActorWithTid(FLevelLocals* level, int tid)
{
	for (AActor* actor = level->TIDHash[tid & 127]; actor != nullptr; actor = actor->tidNext)
	{
		if (actor->tid == tid) return actor;
	}
	return nullptr;
}

AActor* FScriptRun::ActorForTid(int tid) const
{
	return tid == 0 ? self->activator.Get() : FirstActorWithTid(self->Level, tid);
}

int32_t FScriptRun::ActorPosition(int pcode, int tid) const
{
	const AActor* actor = ActorForTid(tid);
	if (actor == nullptr) return 0;
	switch (pcode)
	{
	case PCD_GETACTORX: return DoubleToACS(actor->pos.X);
	case PCD_GETACTORY: return DoubleToACS(actor->pos.Y);
	case PCD_GETACTORZ: return DoubleToACS(actor->pos.Z + BobOffset(actor));
	case PCD_GETACTORFLOORZ: return DoubleToACS(actor->floorz);
	default: return DoubleToACS(actor->ceilingz);
	}
}

int32_t FScriptRun::ActorAngle(int tid, bool pitch) const
{
	const AActor* actor = ActorForTid(tid);
	if (actor == nullptr) return 0;
	if (pitch) return TurnFraction(double(int32_t(DegreesToBAM(actor->Angles.Pitch.Degrees()))));
	return TurnFraction(double(DegreesToBAM(actor->Angles.Yaw.Degrees())));
}

void FScriptRun::SetActorAngle(int tid, int32_t value, bool pitch)
{
	if (pitch) self->SetActorPitch(self->activator.Get(), tid, value, false);
	else self->SetActorAngle(self->activator.Get(), tid, value, false);
}

void DLevelScript::SetActorAngle(AActor* who, int tid, int value, bool interpolate)
{
	const double degrees = value * (360.0 / 65536.0);
	EachActorWithTid(Level, who, tid, [&](AActor* actor) {
		actor->SetAngle(DAngle::fromDeg(degrees), interpolate ? SPF_INTERPOLATE : 0);
	});
}

void DLevelScript::SetActorPitch(AActor* who, int tid, int value, bool interpolate)
{
	// A pitch stays within half a turn either way.
	const double degrees = int32_t(DegreesToBAM(value * (360.0 / 65536.0))) * (360.0 / 4294967296.0);
	EachActorWithTid(Level, who, tid, [&](AActor* actor) {
		actor->SetPitch(DAngle::fromDeg(degrees), interpolate ? SPF_INTERPOLATE : 0);
	});
}

void DLevelScript::SetActorRoll(AActor* who, int tid, int value, bool interpolate)
{
	const double degrees = value * (360.0 / 65536.0);
	EachActorWithTid(Level, who, tid, [&](AActor* actor) {
		actor->SetRoll(DAngle::fromDeg(degrees), interpolate ? SPF_INTERPOLATE : 0);
	});
}

void DLevelScript::SetActorTeleFog(AActor* who, int tid, const char* source, const char* destination)
{
	const auto fogClass = [](const char* name) -> PClassActor* {
		if (name == nullptr || *name == 0) return nullptr;
		PClass* cls = PClass::FindClass(name);
		return cls != nullptr && cls->IsDescendantOf(RUNTIME_CLASS(AActor)) ? cls : nullptr;
	};
	const bool setSource = source != nullptr && *source != 0;
	const bool setDestination = destination != nullptr && *destination != 0;
	PClassActor* sourceClass = fogClass(source);
	PClassActor* destinationClass = fogClass(destination);
	EachActorWithTid(Level, who, tid, [&](AActor* actor) {
		if (setSource) actor->TeleFogSourceType = sourceClass;
		if (setDestination) actor->TeleFogDestType = destinationClass;
	});
}

int DLevelScript::SwapActorTeleFog(AActor* who, int tid)
{
	int swapped = 0;
	EachActorWithTid(Level, who, tid, [&](AActor* actor) {
		if (actor->TeleFogSourceType == actor->TeleFogDestType) return;
		std::swap(actor->TeleFogSourceType, actor->TeleFogDestType);
		swapped++;
	});
	return swapped;
}

void FScriptRun::SetThingSpecial(int tid, const int32_t* args)
{
	int special = args[0];
	int32_t specialArgs[5] = { args[1], args[2], args[3], args[4], args[5] };
	ResolveNamedScriptSpecial(self->Level, special, specialArgs[0]);
	EachActorWithTid(self->Level, self->activator.Get(), tid, [&](AActor* actor) {
		actor->special = special;
		for (int i = 0; i < 5; i++) actor->args[i] = specialArgs[i];
	});
}

bool DLevelScript::DoCheckActorTexture(int tid, AActor* who, int string, bool floor)
{
	AActor* actor = tid == 0 ? who : FirstActorWithTid(Level, tid);
	if (actor == nullptr) return false;
	const char* name = Level->Behaviors.LookupString(uint32_t(string));
	if (name == nullptr) return false;
	const FTextureID texture = TexMan.CheckForTexture(name, ETextureType::Flat, 35);
	if (!texture.Exists()) return false;
	sector_t* sector = nullptr;
	F3DFloor* slab = nullptr;
	if (floor)
	{
		NextLowestFloorAt(actor->Sector, actor->pos.X, actor->pos.Y, actor->pos.Z, 0, actor->MaxStepHeight, &sector,
			&slab);
		if (slab != nullptr) return *slab->top.texture == texture;
		return sector != nullptr && sector->GetTexture(sector_t::floor) == texture;
	}
	NextHighestCeilingAt(actor->Sector, actor->pos.X, actor->pos.Y, actor->pos.Z, actor->pos.Z + actor->Height, 0,
		&sector, &slab);
	if (slab != nullptr) return *slab->bottom.texture == texture;
	return sector != nullptr && sector->GetTexture(sector_t::ceiling) == texture;
}

int32_t FScriptRun::ActorLightLevel(int tid) const
{
	AActor* actor = ActorForTid(tid);
	if (actor == nullptr || actor->Sector == nullptr) return 0;
	sector_t* sector = actor->Sector;
	if (sector->e == nullptr || sector->e->lightList.Size() == 0) return sector->lightlevel;
	const TArray<lightlist_t>& lights = sector->e->lightList;
	for (unsigned i = 1; i < lights.Size(); i++)
	{
		if (lights[i].plane.ZatPoint(actor->pos.X, actor->pos.Y) <= actor->pos.Z)
		{
			const int16_t* level = lights[i - 1].lightLevelRef;
			return level != nullptr ? *level : sector->lightlevel;
		}
	}
	const int16_t* last = lights.Last().lightLevelRef;
	return last != nullptr ? *last : sector->lightlevel;
}

int32_t FScriptRun::SetActorState(int tid, int32_t label, bool exact)
{
	const char* path = String(label);
	if (path == nullptr) return 0;
	const auto set = [&](AActor* actor) {
		FState* state = FindStateByString(actor->GetClass(), path, exact);
		if (state == nullptr) return 0;
		actor->SetState(state, false);
		return 1;
	};
	if (tid == 0)
	{
		AActor* who = self->activator.Get();
		return who != nullptr ? set(who) : 0;
	}
	int32_t count = 0;
	ForEachActorWithTid(self->Level, tid, [&](AActor* actor) { count += set(actor); });
	return count;
}

int32_t FScriptRun::MorphActors(const int32_t* args, bool morph)
{
	const auto classOf = [this](int32_t id) { return self->GetClassForIndex(id); };
	AActor* who = self->activator.Get();
	TArray<AActor*> targets;
	if (args[0] == 0)
	{
		if (who != nullptr) targets.Push(who);
	}
	else
	{
		// Morphing replaces bodies and their chains: the actors are taken first.
		ForEachActorWithTid(self->Level, args[0], [&](AActor* actor) { targets.Push(actor); });
	}
	int32_t count = 0;
	for (AActor* target : targets)
	{
		if (morph)
		{
			count += P_MorphActor(who, target, classOf(args[1]), classOf(args[2]), args[3], args[4], classOf(args[5]),
						 classOf(args[6]))
				? 1
				: 0;
		}
		else
		{
			count += P_UnmorphActor(who, target, 0, args[1] != 0) ? 1 : 0;
		}
	}
	return count;
}

void FScriptRun::SetCameraToTexture(int tid, int32_t name, int32_t fov)
{
	AActor* camera = ActorForTid(tid);
	if (camera == nullptr) return;
	const char* text = String(name);
	const FTextureID texture = text != nullptr ? TexMan.CheckForTexture(text, ETextureType::Wall, 2) : FTextureID();
	if (!texture.isValid())
	{
		Printf("SetCameraToTexture: %s is not a texture\n", text != nullptr ? text : "");
		return;
	}
	self->Level->canvasTextureInfo.Add(camera, texture, double(fov));
}
