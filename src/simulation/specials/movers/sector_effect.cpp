#include "simulation/specials/movers/sector_effect.h"

#include "objects/serializer.h"
#include "level/interpolations.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/vm.h"
#include "level/sound_sequences.h"

IMPLEMENT_CLASS(DSectorEffect, true, false)
IMPLEMENT_CLASS(DMover, true, true)

IMPLEMENT_POINTERS_START(DMover)
	IMPLEMENT_POINTER(m_Interpolation)
IMPLEMENT_POINTERS_END
IMPLEMENT_CLASS(DMovingFloor, false, false)
IMPLEMENT_CLASS(DMovingCeiling, false, false)

DThinker* LiveSlot(DThinker*& slot)
{
	if (slot != nullptr && (slot->Flags & FlagDestroyed)) slot = nullptr;
	return slot;
}

void DSectorEffect::ReleaseSlots()
{
	if (m_Sector == nullptr) return;
	for (DThinker** slot : { &m_Sector->floordata, &m_Sector->ceilingdata, &m_Sector->lightingdata })
	{
		if (*slot == this) *slot = nullptr;
		else LiveSlot(*slot);
	}
}

void DSectorEffect::OnDestroy()
{
	ReleaseSlots();
	Super::OnDestroy();
}

void DSectorEffect::SerializeSector(FSerializer& arc)
{
	FLevelLocals* level = Level != nullptr ? Level : ::Level;
	int index = m_Sector != nullptr ? m_Sector->sectornum : -1;
	::Serialize(arc, "sector", index, nullptr);
	if (!arc.isReading()) return;
	// A damaged savegame may name any number here.
	m_Sector = level != nullptr && unsigned(index) < level->sectors.Size() ? &level->sectors[unsigned(index)] : nullptr;
}

void DSectorEffect::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	SerializeSector(arc);
}

void DMover::Serialize(FSerializer& arc)
{
	// DSectorEffect's keys first, then the interpolation this mover holds.
	DThinker::Serialize(arc);
	SerializeSector(arc);
	SerializeInterpolation(arc, "interpolation", m_Interpolation);
	// A savegame from before interpolations were saved names none: the
	// mover takes its plane's anew.
	if (arc.isReading() && m_Interpolation == nullptr && m_Sector != nullptr && InterpolatedPlane() >= 0)
	{
		m_Interpolation = m_Sector->SetInterpolation(InterpolatedPlane(), true);
	}
}

void DMover::StopInterpolation(bool force)
{
	ReleaseInterpolation(m_Interpolation, force);
}

void DMover::OnDestroy()
{
	StopInterpolation();
	Super::OnDestroy();
}

void DMovingFloor::Construct(sector_t* sector)
{
	DMover::Construct(sector);
	sector->floordata = this;
	m_Interpolation = sector->SetInterpolation(sector_t::FloorMove, true);
}

int DMovingFloor::InterpolatedPlane() const
{
	return sector_t::FloorMove;
}

void DMovingCeiling::Construct(sector_t* sector, bool interpolate)
{
	DMover::Construct(sector);
	sector->ceilingdata = this;
	if (interpolate) m_Interpolation = sector->SetInterpolation(sector_t::CeilingMove, true);
}

int DMovingCeiling::InterpolatedPlane() const
{
	return sector_t::CeilingMove;
}

void ReleasePlaneInterpolation(DInterpolation*& interpolation)
{
	ReleaseInterpolation(interpolation);
}

void SerializePlaneInterpolation(FSerializer& arc, const char* key, sector_t* sector, int position,
	DInterpolation*& interpolation)
{
	SerializeInterpolation(arc, key, interpolation);
	if (arc.isReading() && sector != nullptr && interpolation == nullptr)
	{
		interpolation = sector->SetInterpolation(position, true);
	}
}

void MoverStartSequence(sector_t* sector, int channel, int sequenceType, const char* defaultName, int mode)
{
	if (sector->Flags & SECF_SILENTMOVE) return;
	if (sector->seqType >= 0) SN_StartSequence(sector, channel, sector->seqType, sequenceType, mode);
	else if (sector->SeqName != NAME_None) SN_StartSequence(sector, channel, sector->SeqName.GetChars(), mode);
	else SN_StartSequence(sector, channel, defaultName, mode);
}

VELMOR_NATIVE_FIELD(DSectorEffect, m_Sector)

namespace
{

sector_t* SectorEffectGetSector(DSectorEffect* self)
{
	return self->GetSector();
}

}

VELMOR_NATIVE_DIRECT(DSectorEffect, GetSector, SectorEffectGetSector)
{
	VELMOR_NATIVE_SELF(DSectorEffect);
	return NativeReturnPointer(ret, returnCount, self->GetSector());
}
