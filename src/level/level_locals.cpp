#include "level/level_locals.h"
#include "level/dynamic_light.h"

#include "world/actor.h"
#include "world/player.h"
#include "objects/garbage_collector.h"
#include "objects/thinker_iterator.h"
#include "level/nodes/node_builder.h"
#include "console/cvars.h"
#include "level/level_object.h"
#include "utility/dmath.h"
#include "world/world_state.h"

int validcount = 1;

FLevelLocals PrimaryLevel;
constinit FLevelLocals* Level = &PrimaryLevel;

FLevelLocals::FLevelLocals()
{
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		levelplayers[i] = &players[i];
	}
}

FLevelRenderDataHooks LevelRenderDataHooks;

FLevelLocals::~FLevelLocals()
{
	if ((aabbTree != nullptr || levelMesh != nullptr) && LevelRenderDataHooks.FreeLevelRenderData != nullptr)
	{
		LevelRenderDataHooks.FreeLevelRenderData(this);
	}
	localEventManager.Shutdown();
	ClearConversations();
	// The marker may still wait on the collector's gray list; it must not
	// walk a level that is gone.
	if (sectormarker != nullptr)
	{
		sectormarker->Level = nullptr;
	}
}

void FLevelLocals::ClearLevelData(bool fullCollection)
{
	// Actors waiting to travel outlive the map: nothing of it may stay
	// reachable through them, whether they enter the next map or a failed
	// load leaves them to be destroyed.
	TThinkerIterator<AActor> travellers(this, StatnumTravel);
	while (AActor* actor = travellers.Next())
	{
		actor->BlockingLine = actor->MovementBlockingLine = nullptr;
		actor->BlockingFloor = actor->BlockingCeiling = actor->Blocking3DFloor = nullptr;
		actor->Sector = actor->floorsector = actor->ceilingsector = nullptr;
		actor->subsector = nullptr;
		actor->CurSection = nullptr;
	}
	// The lights go first: what is left of them must not outlive the level,
	// and a failure while destroying thinkers ends the clean-up with an error.
	while (lights != nullptr)
	{
		lights->UnlinkLight();
		lights->ReleaseLight();
	}
	// The interpolations go before the movers that hold them: a mover lets
	// go of a destroyed one without touching it.
	interpolator.ClearInterpolations();
	canvasTextureInfo.EmptyList();
	Thinkers.DestroyAllThinkers(fullCollection);
	// The script thinker went with the others; a full collection may have
	// freed it already.
	acsthinker = nullptr;
	// The next map counts its own kills and finds: a count carried over
	// would show on its tally and could open an exit before its time.
	total_monsters = total_items = total_secrets = 0;
	killed_monsters = found_items = found_secrets = 0;
	max_velocity = avg_velocity = 0;
	// The next map's scrollers make new accumulators for its sectors.
	scrolls.Reset();

	ClearConversations();
	healthGroups.Clear();
	// The pieces point into the subsectors that go below.
	ClearAllSubsectorLinks();
	for (subsector_t& sub : subsectors)
	{
		delete sub.BSP;
		sub.BSP = nullptr;
	}
	ClearPortals();

	tagManager.Clear();
	for (FUDMFKeyMap& keys : udmfUserKeys) keys.Clear();
	sections.Reset();

	segs.Reset();
	extsectors.Reset();
	sectors.Reset();
	linebuffer.Reset();
	segbuffer.Reset();
	lines.Reset();
	sides.Reset();
	loadsectors.Reset();
	loadlines.Reset();
	loadsides.Reset();
	vertexes.Reset();
	nodes.Reset();
	gamenodes.Reset();
	headgamenode = nullptr;
	subsectors.Reset();
	gamesubsectors.Reset();
	lightmaps.Clear();

	rejectmatrix.Reset();
	Zones.Reset();
	blockmap.Clear();
	ClearPolyBlockMap();
	Polyobjects.Reset();

	deathmatchstarts.Reset();
	AllPlayerStarts.Reset();
	for (FPlayerStart& start : playerstarts) start = FPlayerStart();

	// The level's own handlers end with it; the static ones stay.
	localEventManager.Shutdown();
}

void FLevelLocals::ClearPolyBlockMap()
{
	PolyBlockMap.Reset();
	PolyBlockStorage.DeleteAndClear();
}

void FLevelLocals::ClearPortals()
{
	portalOffsets.Create(1);
	portalCells.Clear();
	linePortals.Reset();
	linkedLinePortals.Reset();
	// Entry 0 is the sky every sector starts with, entry 1 forces the plain
	// sky; both show only where a plane has the sky flat.
	sectorPortals.Reset();
	sectorPortals.Resize(2);
	for (FSectorPortal& portal : sectorPortals)
	{
		portal = FSectorPortal();
		portal.mType = PORTS_SKYVIEWPOINT;
		portal.mFlags = PORTSF_SKYFLATONLY;
	}
	sectorPortalGroups.Reset();
	portalSpans.Reset();
	groupVisitMask.Reset();
	pendingPortals.Reset();
	pendingGroups.Reset();
}

subsector_t* FLevelLocals::PointInSubsector(double x, double y) const
{
	const TArray<node_t>& tree = gamenodes.Size() > 0 ? gamenodes : nodes;
	const node_t* root = headgamenode != nullptr ? headgamenode : (tree.Size() > 0 ? &tree.Last() : nullptr);
	if (root == nullptr)
	{
		const TArray<subsector_t>& leaves = gamesubsectors.Size() > 0 ? gamesubsectors : subsectors;
		return leaves.Size() > 0 ? const_cast<subsector_t*>(&leaves[0]) : nullptr;
	}
	return SubsectorOfFixedPoint(root, DoubleToFixed(x), DoubleToFixed(y));
}

bool FLevelLocals::IsFreelookAllowed() const
{
	constexpr int DF_NO_FREELOOK = 0x40000;
	constexpr int DF_YES_FREELOOK = 0x80000;
	if (dmflags & DF_NO_FREELOOK)
	{
		return false;
	}
	if (dmflags & DF_YES_FREELOOK)
	{
		return true;
	}
	return !(flags & LEVEL_FREELOOK_NO);
}
