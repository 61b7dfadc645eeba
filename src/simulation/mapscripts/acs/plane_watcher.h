#pragma once
// A thinker that runs an action special once a sector's floor or ceiling has
// reached or passed a height, relative to where it was at creation.

#include "objects/object_pointer.h"
#include "objects/thinker.h"

class AActor;
struct FLevelLocals;
struct line_t;
struct sector_t;

class DPlaneWatcher : public DThinker
{
	DECLARE_CLASS(DPlaneWatcher, DThinker)
public:
	// height in map units, positive upward.
	void Construct(AActor* it, line_t* line, int lineSide, bool ceiling, sector_t* sector, int height, int special,
		int arg0, int arg1, int arg2, int arg3, int arg4);
	void Serialize(FSerializer& arc) override;
	void Tick() override;
	size_t PropagateMark() override;
	size_t PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail) override;

	sector_t* Sector = nullptr;
	double WatchD = 0;
	double LastD = 0;
	int Special = 0;
	int Args[5] = {};
	TObjPtr<AActor> Activator;
	line_t* Line = nullptr;
	bool LineSide = false;
	bool bCeiling = false;
};

// Creates a watcher in list 100 for the sector.
DPlaneWatcher* P_CreatePlaneWatcher(FLevelLocals* level, AActor* it, line_t* line, int lineSide, bool ceiling,
	sector_t* sector, int height, int special, const int args[5]);
