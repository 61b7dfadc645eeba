#pragma once
// The thinkers bound to one sector: the sector-effect base, the movers that
// own a sector's floor or ceiling slot while they move it, the outcome of one
// plane step and the sound-sequence rule every mover shares.

#include <utility>

#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/thinker.h"
#include "simulation/specials/saturating_ints.h"

class DInterpolation;

// Thinker lists of the sector effects.
enum : int
{
	STAT_SCROLLER = 32,
	STAT_LIGHTNING = 35,
	STAT_LIGHT = 38,
	STAT_LIGHTTRANSFER = 39,
	STAT_PUSHER = 100,
	STAT_SECTOREFFECT = 101,
};

// The sector's silent-movement flag: its movers start no sound sequence.
constexpr uint32_t SECF_SILENTMOVE = 0x40;

// The live object of a sector slot (floordata, ceilingdata, lightingdata);
// a slot whose object is marked for destruction is cleared and reads null.
DThinker* LiveSlot(DThinker*& slot);

// A new thinker of class T in the level's list statnum, constructed with
// the arguments. Null when the class registry does not know T (a process
// that never started the object runtime has no thinkers).
template <class T, class... Args>
T* SpawnLevelThinker(FLevelLocals* level, int statnum, Args&&... args)
{
	if (RUNTIME_CLASS(T) == nullptr) return nullptr;
	T* thinker = Create<T>();
	thinker->Flags |= FlagJustSpawned;
	thinker->Level = level;
	level->Thinkers.Link(thinker, statnum);
	thinker->Construct(std::forward<Args>(args)...);
	return thinker;
}

// A mover made as every starter makes one: list 101, its slot taken at once.
template <class T, class... Args>
T* CreateMover(sector_t* sector, Args&&... args)
{
	return SpawnLevelThinker<T>(sector->Level, STAT_SECTOREFFECT, sector, std::forward<Args>(args)...);
}

class DSectorEffect : public DThinker
{
	DECLARE_CLASS(DSectorEffect, DThinker)
public:
	void Construct(sector_t* sector) { m_Sector = sector; }
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;

	sector_t* GetSector() const { return m_Sector; }

	sector_t* m_Sector = nullptr;

protected:
	// Frees every slot of the sector that holds this effect.
	void ReleaseSlots();
	void SerializeSector(FSerializer& arc);
};

class DMover : public DSectorEffect
{
	DECLARE_CLASS(DMover, DSectorEffect)
public:
	void Construct(sector_t* sector)
	{
		DSectorEffect::Construct(sector);
		m_Interpolation = nullptr;
	}
	void Serialize(FSerializer& arc) override;
	void OnDestroy() override;
	// Drops this mover's reference to its plane's interpolation; force ends
	// the interpolation whoever else holds it.
	void StopInterpolation(bool force = false);

	DInterpolation* m_Interpolation = nullptr;

protected:
	// The plane the interpolation follows (sector_t::FloorMove or
	// CeilingMove); -1 for a mover without one.
	virtual int InterpolatedPlane() const { return -1; }
};

class DMovingFloor : public DMover
{
	DECLARE_CLASS(DMovingFloor, DMover)
public:
	void Construct(sector_t* sector);

protected:
	int InterpolatedPlane() const override;
};

class DMovingCeiling : public DMover
{
	DECLARE_CLASS(DMovingCeiling, DMover)
public:
	void Construct(sector_t* sector, bool interpolate = true);

protected:
	int InterpolatedPlane() const override;
};

// The second plane interpolation of a mover that moves both planes: one
// reference dropped and the pointer cleared.
void ReleasePlaneInterpolation(DInterpolation*& interpolation);
// Such an interpolation in a savegame under the key; one that a savegame
// does not name is taken anew when read.
void SerializePlaneInterpolation(FSerializer& arc, const char* key, sector_t* sector, int position,
	DInterpolation*& interpolation);

// The mover sequence rule: nothing in a silent sector; else the sector's
// sequence number, its sequence name, or the mover's default name, on the
// channel (1 floor, 2 ceiling, 4 interior) with the sequence type (0
// platform, 1 door) and mode.
void MoverStartSequence(sector_t* sector, int channel, int sequenceType, const char* defaultName, int mode = 0);
