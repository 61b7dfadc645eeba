#include "simulation/mapscripts/acs/plane_watcher.h"

#include "level/game_serializer.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "objects/serializer.h"
#include "simulation/specials/actions/specials.h"
#include "world/actor.h"

IMPLEMENT_CLASS(DPlaneWatcher, false, false)

void DPlaneWatcher::Construct(AActor* it, line_t* line, int lineSide, bool ceiling, sector_t* sector, int height,
	int special, int arg0, int arg1, int arg2, int arg3, int arg4)
{
	Special = special;
	Args[0] = arg0;
	Args[1] = arg1;
	Args[2] = arg2;
	Args[3] = arg3;
	Args[4] = arg4;
	Activator = it;
	Line = line;
	LineSide = lineSide != 0;
	bCeiling = ceiling;
	Sector = sector;
	const secplane_t& plane = ceiling ? sector->ceilingplane : sector->floorplane;
	LastD = plane.D;
	// The D the plane has once it moved by height units.
	WatchD = plane.D - height * plane.normal.Z;
}

void DPlaneWatcher::Tick()
{
	if (Sector == nullptr)
	{
		Destroy();
		return;
	}
	const double current = bCeiling ? Sector->ceilingplane.D : Sector->floorplane.D;
	if ((LastD < WatchD && current >= WatchD) || (LastD > WatchD && current <= WatchD))
	{
		P_ExecuteSpecial(Level, Special, Line, Activator.Get(), LineSide, Args[0], Args[1], Args[2], Args[3], Args[4]);
		Destroy();
	}
}

void DPlaneWatcher::Serialize(FSerializer& arc)
{
	Super::Serialize(arc);
	arc("special", Special);
	::Serialize(arc, "sector", Sector, nullptr);
	arc("ceiling", bCeiling)("watchd", WatchD)("lastd", LastD);
	arc("activator", Activator);
	::Serialize(arc, "line", Line, nullptr);
	arc("lineside", LineSide);
	SerializeArgs(arc, "args", Args, nullptr, Special);
}

size_t DPlaneWatcher::PropagateMark()
{
	GC::Mark(Activator.pp);
	return Super::PropagateMark();
}

size_t DPlaneWatcher::PointerSubstitution(DObject* old, DObject* replacement, bool nullOnFail)
{
	size_t changed = Super::PointerSubstitution(old, replacement, nullOnFail);
	if (Activator.pp == old)
	{
		Activator.pp = static_cast<AActor*>(replacement);
		changed++;
	}
	return changed;
}

DPlaneWatcher* P_CreatePlaneWatcher(FLevelLocals* level, AActor* it, line_t* line, int lineSide, bool ceiling,
	sector_t* sector, int height, int special, const int args[5])
{
	DPlaneWatcher* watcher = Create<DPlaneWatcher>();
	watcher->Flags |= FlagJustSpawned;
	watcher->Level = level;
	level->Thinkers.Link(watcher, StatnumDefault);
	watcher->Construct(it, line, lineSide, ceiling, sector, height, special, args[0], args[1], args[2], args[3], args[4]);
	return watcher;
}
