#pragma once
// The primary level's services for the game: the collector's marking of the
// map (the sector marker), the compatibility, light-mode and infighting
// rules, level queries, and the thinker that asks for an autosave once a
// level has started. The level object itself is FLevelLocals
// (level/level_locals.h).

#include <cstddef>

#include "console/cvars.h"
#include "objects/thinker.h"

struct FLevelLocals;

// Marks the map's sectors, polyobjects and sides for the collector a batch
// at a time, so that no single step of the collector walks a large map.
class DSectorMarker : public DObject
{
	DECLARE_CLASS(DSectorMarker, DObject)
public:
	// Records marked in one step: enough to finish a large map in a few
	// hundred steps, few enough that a step stays short.
	static constexpr int SectorStepSize = 32;
	static constexpr int PolyStepSize = 120;
	static constexpr int SideStepSize = 240;

	FLevelLocals* Level = nullptr;
	int SecNum = 0;
	int PolyNum = 0;
	int SideNum = 0;

	~DSectorMarker() override;
	void OnDestroy() override;
	size_t PropagateMark() override;

private:
	// A marker that its level no longer marks is collected; the level must
	// not keep pointing at it.
	void Detach();
};

// Writes the autosave request into the command stream on the level's first
// tic, so that every player's game makes the save at the same tic.
class DAutosaver : public DThinker
{
	DECLARE_CLASS(DAutosaver, DThinker)
public:
	void Tick() override;
};

// A new autosaver in the level's default thinker list.
DAutosaver* CreateAutosaver(FLevelLocals* level);

enum : uint32_t
{
	// compatflags: polyobjects use the old rendering links.
	COMPATF_POLYOBJ = 1u << 30,
	// compatflags2: point-on-line tests use the original fixed-point test.
	COMPATF2_POINTONLINE = 0x8,
};

EXTERN_CVAR(Int, compatflags)
EXTERN_CVAR(Int, compatflags2)
EXTERN_CVAR(Bool, gl_brightfog)
EXTERN_CVAR(Int, gl_maplightmode)
EXTERN_CVAR(Int, gl_lightmode)
EXTERN_CVAR(Int, sv_alwaystally)
EXTERN_CVAR(Bool, forcewater)
