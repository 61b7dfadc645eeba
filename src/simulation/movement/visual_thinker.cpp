#include "simulation/movement/visual_thinker.h"

#include <algorithm>

#include "utility/printf.h"
#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "objects/virtual_index.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "simulation/movement/world_links.h"
#include "textures/texture_animator.h"
#include "textures/texture_serializer.h"

IMPLEMENT_CLASS(DVisualThinker, false, false)

namespace
{

subsector_t* RenderSubsectorAt(FLevelLocals* level, double x, double y)
{
	if (level == nullptr) return nullptr;
	x = std::clamp(x, -32767.0, 32767.0);
	y = std::clamp(y, -32767.0, 32767.0);
	return PointInRenderSubsector(level, int(x * 65536), int(y * 65536));
}

PClass* VisualThinkerClass()
{
	static PClass* cls = nullptr;
	if (cls == nullptr) cls = PClass::FindClass(NAME_VisualThinker);
	return cls != nullptr ? cls : RUNTIME_CLASS(DVisualThinker);
}

// The script class's "BeginPlay" slot, looked up once.
uint32_t BeginPlaySlot()
{
	static uint32_t slot = 0xFFFFFFFF;
	static bool looked = false;
	if (!looked)
	{
		slot = GetVirtualIndex(VisualThinkerClass(), "BeginPlay");
		looked = true;
	}
	return slot;
}

} // namespace

DVisualThinker* DVisualThinker::NewVisualThinker(FLevelLocals* level, PClass* type)
{
	if (type == nullptr || level == nullptr) return nullptr;
	if (!type->IsDescendantOf(RUNTIME_CLASS(DVisualThinker)))
	{
		Printf("Attempt to spawn class not inherent to VisualThinker: %s\n", type->TypeName());
		return nullptr;
	}
	if (type->IsAbstract)
	{
		Printf("Attempt to spawn an instance of abstract VisualThinker class %s\n", type->TypeName());
		return nullptr;
	}
	auto* thinker = static_cast<DVisualThinker*>(type->CreateNew());
	thinker->Flags |= FlagJustSpawned;
	thinker->Level = level;
	level->Thinkers.Link(thinker, STAT_VISUALTHINKER);
	thinker->Construct();

	const uint32_t slot = BeginPlaySlot();
	const PClass* base = VisualThinkerClass();
	if (slot < type->Virtuals.Size() && slot < base->Virtuals.Size() && type->Virtuals[slot] != base->Virtuals[slot] &&
		type->Virtuals[slot] != nullptr)
	{
		VMValue self(thinker);
		VMCall(type->Virtuals[slot], &self, 1, nullptr, 0);
		if (thinker->Flags & FlagDestroyed) return nullptr;
	}
	return thinker;
}

void DVisualThinker::Construct()
{
	PT = particle_t();
	PT.Alpha = 1.f;
	PT.SColor = 0xFFFFFF;
	PT.Texture = FTextureID(0);
	PT.style = 1;
	Scale = { 1, 1 };
	Offset = { 0, 0 };
	PT.Roll = 0;
	LightLevel = -1;
	Translation = FTranslationID();
	animatedTexture = FTextureID(0);
	cursector = nullptr;
	prevVisual = nullptr;
	nextVisual = static_cast<DVisualThinker*>(Level != nullptr ? Level->visualthinkerhead : nullptr);
	if (nextVisual != nullptr) nextVisual->prevVisual = this;
	if (Level != nullptr) Level->visualthinkerhead = this;
}

void DVisualThinker::OnDestroy()
{
	if (prevVisual != nullptr) prevVisual->nextVisual = nextVisual;
	if (nextVisual != nullptr) nextVisual->prevVisual = prevVisual;
	if (Level != nullptr && Level->visualthinkerhead == this) Level->visualthinkerhead = nextVisual;
	nextVisual = prevVisual = nullptr;
	PT.Alpha = 0;
	Super::OnDestroy();
}

bool DVisualThinker::isFrozen() const
{
	return Level != nullptr && Level->frozenstate != 0 && !(PT.Flags & PTF_IGNOREFREEZE);
}

void DVisualThinker::RestartAnimation()
{
	if (!(PT.Flags & PTF_LOCALANIM) || PT.Texture == animatedTexture) return;
	animatedTexture = PT.Texture;
	texAnimator.InitStandaloneAnimation(PT.animData, PT.Texture, uint32_t(Level != nullptr ? Level->maptime : 0));
}

void DVisualThinker::Tick()
{
	if (Flags & FlagDestroyed) return;
	if (!(VisualThinkerFlags & VISF_PARTICLEMASK) && PT.Texture.GetIndex() <= 0)
	{
		Destroy();
		return;
	}
	if (isFrozen())
	{
		UpdateSector();
		RestartAnimation();
		return;
	}
	Prev = PT.Pos;
	PrevRoll = PT.Roll;
	const DVector2 moved = Level->GetPortalOffsetPosition(PT.Pos.X, PT.Pos.Y, PT.Vel.X, PT.Vel.Y);
	PT.Pos.X = moved.X;
	PT.Pos.Y = moved.Y;
	PT.Pos.Z += PT.Vel.Z;

	subsector_t* subsector = RenderSubsectorAt(Level, PT.Pos.X, PT.Pos.Y);
	sector_t* sector = subsector != nullptr ? subsector->sector : nullptr;
	if (sector != nullptr)
	{
		const FSectorPortal* crossed = nullptr;
		if (!PortalBlocksMovement(sector, sector_t::ceiling))
		{
			if (PT.Pos.Z > PortalPlaneZ(sector, sector_t::ceiling)) crossed = SectorPortal(sector, sector_t::ceiling);
		}
		else if (!PortalBlocksMovement(sector, sector_t::floor) && PT.Pos.Z < PortalPlaneZ(sector, sector_t::floor))
		{
			crossed = SectorPortal(sector, sector_t::floor);
		}
		if (crossed != nullptr)
		{
			PT.Pos.X += crossed->mDisplacement.X;
			PT.Pos.Y += crossed->mDisplacement.Y;
			subsector = RenderSubsectorAt(Level, PT.Pos.X, PT.Pos.Y);
		}
	}
	UpdateSector(subsector);
	RestartAnimation();
}

void DVisualThinker::UpdateSector()
{
	UpdateSector(RenderSubsectorAt(Level, PT.Pos.X, PT.Pos.Y));
}

void DVisualThinker::UpdateSector(subsector_t* subsector)
{
	if (subsector == nullptr || subsector == PT.ownerSubsector) return;
	PT.ownerSubsector = subsector;
	cursector = subsector->sector;
}

void DVisualThinker::UpdateSpriteInfo()
{
	RestartAnimation();
}

bool DVisualThinker::ValidTexture() const
{
	return (VisualThinkerFlags & VISF_PARTICLEMASK) != 0 || PT.Texture.GetIndex() > 0;
}

int DVisualThinker::GetLightLevel(sector_t* renderSector) const
{
	const int sectorLight = renderSector == nullptr ? 0
		: renderSector->GetTexture(sector_t::ceiling) == skyflatnum ? renderSector->GetCeilingLight()
																	: renderSector->GetFloorLight();
	if (VisualThinkerFlags & VISF_ADDLIGHT) return sectorLight + LightLevel;
	return LightLevel >= 0 ? LightLevel : sectorLight;
}

TVector3<float> DVisualThinker::InterpolatedPosition(double ticFrac) const
{
	if (VisualThinkerFlags & VISF_NOINTERPOLATE)
		return TVector3<float>(float(PT.Pos.X), float(PT.Pos.Y), float(PT.Pos.Z));
	return TVector3<float>(float(Prev.X + (PT.Pos.X - Prev.X) * ticFrac), float(Prev.Y + (PT.Pos.Y - Prev.Y) * ticFrac),
		float(Prev.Z + (PT.Pos.Z - Prev.Z) * ticFrac));
}

float DVisualThinker::InterpolatedRoll(double ticFrac) const
{
	if (VisualThinkerFlags & VISF_NOINTERPOLATE) return PT.Roll;
	return float(PrevRoll + (PT.Roll - PrevRoll) * ticFrac);
}

void DVisualThinker::SetTranslation(FName name)
{
	if (name == NAME_None)
	{
		Translation = FTranslationID();
		return;
	}
	const int found = R_FindCustomTranslation(name);
	if (found != -1) Translation = FTranslationID::fromInt(found);
}

int DVisualThinker::GetParticleType() const
{
	switch (VisualThinkerFlags & VISF_PARTICLEMASK)
	{
	case 0x080:
		return 0;
	case 0x0C0:
		return 1;
	case 0x100:
		return 2;
	default:
		return -1;
	}
}

float DVisualThinker::GetOffset(bool y) const
{
	if (y) return float((VisualThinkerFlags & VISF_OFFSETY_AS_IS) ? Offset.Y : -Offset.Y);
	return float((VisualThinkerFlags & VISF_OFFSETX_AS_IS) ? Offset.X : -Offset.X);
}

void DVisualThinker::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	double pos[3] = { PT.Pos.X, PT.Pos.Y, PT.Pos.Z };
	float vel[3] = { PT.Vel.X, PT.Vel.Y, PT.Vel.Z };
	double prev[3] = { Prev.X, Prev.Y, Prev.Z };
	double scale[2] = { Scale.X, Scale.Y };
	double offset[2] = { Offset.X, Offset.Y };
	SerializeFixedArray(arc, "pos", pos, 3);
	SerializeFixedArray(arc, "vel", vel, 3);
	SerializeFixedArray(arc, "prev", prev, 3);
	SerializeFixedArray(arc, "scale", scale, 2);
	arc("roll", PT.Roll)("prevroll", PrevRoll);
	SerializeFixedArray(arc, "offset", offset, 2);
	arc("alpha", PT.Alpha);
	::Serialize(arc, "texture", PT.Texture, nullptr);
	arc("style", PT.style);
	int translation = Translation.index();
	arc("translation", translation);
	::Serialize(arc, "cursector", cursector, nullptr);
	arc("scolor", PT.SColor)("lightlevel", LightLevel);
	if (arc.BeginObject("animData"))
	{
		arc("SwitchTic", PT.animData.SwitchTic)
			("AnimIndex", PT.animData.AnimIndex)
			("CurFrame", PT.animData.CurFrame)
			("Ok", PT.animData.ok)
			("AnimType", PT.animData.AnimType);
		arc.EndObject();
	}
	arc("flags", PT.Flags)("visualThinkerFlags", VisualThinkerFlags);
	DObject* next = nextVisual;
	::Serialize(arc, "next", next, nullptr);
	if (arc.isWriting())
	{
		// Written under the key of the position as ever; a reader finds the
		// position there and makes the link again after loading.
		DObject* previous = prevVisual;
		::Serialize(arc, "prev", previous, nullptr);
		return;
	}
	PT.Pos = TVector3<double>(pos[0], pos[1], pos[2]);
	PT.Vel = TVector3<float>(vel[0], vel[1], vel[2]);
	Prev = TVector3<double>(prev[0], prev[1], prev[2]);
	Scale = TVector2<double>(scale[0], scale[1]);
	Offset = TVector2<double>(offset[0], offset[1]);
	Translation = FTranslationID::fromInt(translation);
	nextVisual = dynamic_cast<DVisualThinker*>(next);
	prevVisual = nullptr;
}

void DVisualThinker::PostSerialize()
{
	Super::PostSerialize();
	if (nextVisual != nullptr) nextVisual->prevVisual = this;
	PT.ownerSubsector = nullptr;
	UpdateSector();
}

void P_FindVisualThinkerSubsectors(FLevelLocals* level)
{
	TArray<DThinker*>& heads = level->VisualThinkerSubsectorHeads;
	heads.Resize(level->subsectors.Size());
	for (DThinker*& head : heads) head = nullptr;
	for (auto* thinker = static_cast<DVisualThinker*>(level->visualthinkerhead); thinker != nullptr;
		 thinker = thinker->nextVisual)
	{
		thinker->nextInSubsector = nullptr;
		subsector_t* subsector = thinker->PT.ownerSubsector;
		if (subsector == nullptr || (thinker->Flags & FlagDestroyed)) continue;
		const unsigned slot = unsigned(subsector - level->subsectors.Data());
		if (slot >= heads.Size()) continue;
		thinker->nextInSubsector = static_cast<DVisualThinker*>(heads[slot]);
		heads[slot] = thinker;
	}
}

DVisualThinker* FirstVisualThinker(FLevelLocals* level, const subsector_t* subsector)
{
	if (level == nullptr || subsector == nullptr) return nullptr;
	const unsigned slot = unsigned(subsector - level->subsectors.Data());
	if (slot >= level->VisualThinkerSubsectorHeads.Size()) return nullptr;
	return static_cast<DVisualThinker*>(level->VisualThinkerSubsectorHeads[slot]);
}

// --- Script natives ---

VELMOR_NATIVE(FLevelLocals, SpawnVisualThinker)
{
	if (paramCount < 1 || param[0].a == nullptr) NullParam("\"self\"");
	auto* level = static_cast<FLevelLocals*>(param[0].a);
	auto* type = paramCount > 1 ? static_cast<PClass*>(param[1].a) : nullptr;
	if (type == nullptr) NullParam("\"type\"");
	return NativeReturnPointer(ret, returnCount, DVisualThinker::NewVisualThinker(level, type));
}

VELMOR_NATIVE(DVisualThinker, UpdateSector)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	self->UpdateSector();
	return 0;
}

VELMOR_NATIVE(DVisualThinker, UpdateSpriteInfo)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	self->UpdateSpriteInfo();
	return 0;
}

VELMOR_NATIVE(DVisualThinker, SetTranslation)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	self->SetTranslation(NativeName(param[1].i));
	return 0;
}

VELMOR_NATIVE(DVisualThinker, GetParticleType)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	return NativeReturnInt(ret, returnCount, self->GetParticleType());
}

VELMOR_NATIVE(DVisualThinker, IsFrozen)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	return NativeReturnInt(ret, returnCount, self->isFrozen());
}

VELMOR_NATIVE(DVisualThinker, SetRenderStyle)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	// The legacy styles end at 18; anything else is ignored.
	if (unsigned(param[1].i) <= 18) self->PT.style = param[1].i;
	return 0;
}

VELMOR_NATIVE(DVisualThinker, GetRenderStyle)
{
	VELMOR_NATIVE_SELF(DVisualThinker);
	return NativeReturnInt(ret, returnCount, self->GetRenderStyle());
}

VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.Pos, Pos)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, Prev, Prev)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.Vel, Vel)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, Scale, Scale)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, Offset, Offset)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.Roll, Roll)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PrevRoll, PrevRoll)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.Alpha, Alpha)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.Texture, Texture)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.Flags, Flags)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, LightLevel, LightLevel)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, PT.SColor, SColor)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, VisualThinkerFlags, VisualThinkerFlags)
VELMOR_NATIVE_FIELD_AS(DVisualThinker, DVisualThinker, cursector, CurSector)
