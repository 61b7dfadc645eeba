#pragma once
// The map data of one level, as far as other subsystems refer to it. The
// map loader fills the arrays; references into them are saved as indices.

#include "objects/thinker.h"
#include "level/events.h"
#include "level/health_groups.h"
#include "level/mapinfo/level_info.h"
#include "level/mapload/lightmap.h"
#include "level/mapload/map_records.h"
#include "level/mapload/udmf_keys.h"
#include "level/camera_textures.h"
#include "level/conversation_pages.h"
#include "level/interpolator.h"
#include "utility/array_view.h"
#include "level/particles.h"
#include "level/behavior_container.h"
#include "textures/textures.h"
#include "level/polyobjects.h"
#include "level/tag_manager.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class DSectorMarker;
struct FPortalGroupArray;
struct cluster_info_t;
class DObject;
struct wbstartstruct_t;
struct player_t;
struct FXlatTranslator;
struct maplinedef_t;


class FDynamicLight;

// A player start (editor numbers 1 to 4 and their successors) or a
// deathmatch start.
struct FPlayerStart
{
	DVector3 pos;
	int16_t angle = 0;
	int16_t type = 0;
	int pnum = 0;
};

struct FSection;
struct FLightNode;

// One edge of a section's boundary: a run of segs of one side (or one
// seg without a side), with the edge on its other side in another section
// when that one is a boundary there too.
struct FSectionEdge
{
	vertex_t* start = nullptr;
	vertex_t* end = nullptr;
	FSectionEdge* partner = nullptr;
	FSection* section = nullptr;
	side_t* side = nullptr;
};

enum
{
	// The section shows its sector's stacked ceiling (floor) portal.
	FSECTIONF_CEILINGPORTAL = 0x1,
	FSECTIONF_FLOORPORTAL = 0x2,
};

// A render section: a connected region of one sector, made of subsectors
// and bounded by closed loops of edges. Sections live in the level's
// section table and never move after it is built.
struct FSection
{
	// The boundary, loop after loop.
	TArrayView<FSectionEdge> segments;
	// The sides of lines inside the section with its sector on both sides.
	TArrayView<side_t*> sides;
	TArrayView<subsector_t*> subsectors;
	sector_t* sector = nullptr;
	// The dynamic lights touching the section.
	FLightNode* lighthead = nullptr;
	// Smallest x, smallest y, largest x, largest y of the edges' ends.
	double bounds[4] = {};
	int validcount = -1;
	// The section's triangles: first index and index count, relative to the
	// owning sector's index start in the flat vertex buffer.
	int vertexindex = 0;
	int vertexcount = 0;
	uint8_t flags = 0;
	uint8_t hacked = 0;
	int16_t mapsection = 0;
	int Index = 0;
	// The renderers' light gathering marks a section it has scanned with its
	// pass number.
	int lightPassMark = 0;
};

// The level's sections and the arrays their views point into, each
// allocated once at its final size.
struct FSectionTable
{
	TArray<FSectionEdge> allEdges;
	TArray<FSection> allSections;
	TArray<side_t*> allSides;
	TArray<subsector_t*> allSubsectors;
	// 2 x sector count: first the first section of each sector, then the
	// number of its sections. A sector's sections are consecutive.
	TArray<int> firstSectionForSectorPtr;

	unsigned Size() const { return allSections.Size(); }
	FSection& operator[](unsigned index) { return allSections[index]; }
	const FSection& operator[](unsigned index) const { return allSections[index]; }
	FSection* begin() { return allSections.begin(); }
	FSection* end() { return allSections.end(); }
	unsigned SectorCount() const { return firstSectionForSectorPtr.Size() / 2; }
	int FirstSectionForSector(int sectornum) const
	{
		return unsigned(sectornum) < SectorCount() ? firstSectionForSectorPtr[unsigned(sectornum)] : 0;
	}
	int NumSectionsForSector(int sectornum) const
	{
		return unsigned(sectornum) < SectorCount() ? firstSectionForSectorPtr[SectorCount() + unsigned(sectornum)] : 0;
	}
	void Reset()
	{
		allEdges.Reset();
		allSections.Reset();
		allSides.Reset();
		allSubsectors.Reset();
		firstSectionForSectorPtr.Reset();
	}
};

// Portal tables of a level.

// The offset that carries a position in one portal group into another.
struct FPortalOffset
{
	DVector2 delta;
	bool valid = false;
	// 0 when a portal gave the entry, else the closure pass that derived it.
	uint8_t derivedInPass = 0;
};

// groupCount x groupCount entries; the pair (a, b) lies at a + b * groupCount.
struct FPortalOffsetTable
{
	TArray<FPortalOffset> entries;
	int groupCount = 0;

	void Create(int count)
	{
		entries.Reset();
		entries.Resize(unsigned(count) * unsigned(count));
		for (FPortalOffset& entry : entries) entry = FPortalOffset();
		groupCount = count;
	}
	const FPortalOffset& Entry(int from, int to) const { return entries[unsigned(from + to * groupCount)]; }
	FPortalOffset& Entry(int from, int to) { return entries[unsigned(from + to * groupCount)]; }
};

// The portal lines of one blockmap cell.
struct FPortalCell
{
	// This cell or one of its four edge neighbours holds a portal line.
	bool nearPortalLines = false;
	bool hasLinkedPortals = false;
	TArray<line_t*> portalLines;
};

struct FPortalCellGrid
{
	TArray<FPortalCell> cells;
	int width = 0;
	int height = 0;
	bool hasPortalLines = false;
	bool hasLinkedPlanePortals = false;

	void Clear()
	{
		cells.Reset();
		width = height = 0;
		hasPortalLines = hasLinkedPlanePortals = false;
	}
};

// Values of FSectorPortal::mType.
struct SectorPortalType
{
	enum : int
	{
		SkyViewpoint = 0,
		StackedSector = 1,
		Portal = 2,
		Linked = 3,
		Plane = 4,
		Horizon = 5,
	};
};

enum
{
	PORTS_SKYVIEWPOINT = SectorPortalType::SkyViewpoint,
	// The portal shows only where the plane has the sky flat.
	PORTSF_SKYFLATONLY = 1,
};

struct FSectorPortal
{
	int mType = PORTS_SKYVIEWPOINT;
	int mFlags = 0;
	unsigned mPartner = 0;
	int mPlane = 0;
	sector_t* mOrigin = nullptr;
	sector_t* mDestination = nullptr;
	DVector2 mDisplacement;
	double mPlaneZ = 0;
	// Read through the garbage collector's rules: a destroyed viewpoint is
	// dropped when next looked at (simulation/movement/line_portals.cpp).
	AActor* mSkybox = nullptr;
	// The renderer is drawing the view through this portal: it must not
	// open it again from within.
	bool mInSkybox = false;
};

// Values of FLinePortal::mType.
struct LinePortalType
{
	enum : uint8_t
	{
		Visual = 0,
		Teleport = 1,
		Interactive = 2,
		Linked = 3,
	};
};

// Bits of FLinePortal::mFlags and mDefFlags.
enum : uint8_t
{
	PORTF_VISIBLE = 0x01,
	PORTF_PASSABLE = 0x02,
	PORTF_SOUNDTRAVERSE = 0x04,
	PORTF_INTERACTIVE = 0x08,
	// The origin or destination lies on a polyobject, which may turn it.
	PORTF_POLYOBJ = 0x10,
	PORTF_TYPETELEPORT = PORTF_VISIBLE | PORTF_PASSABLE | PORTF_SOUNDTRAVERSE,
	PORTF_TYPEINTERACTIVE = PORTF_TYPETELEPORT | PORTF_INTERACTIVE,
};

struct FLinePortalSpan;

struct FLinePortal
{
	line_t* mOrigin = nullptr;
	line_t* mDestination = nullptr;
	DVector2 mDisplacement;
	uint8_t mType = LinePortalType::Visual;
	uint8_t mFlags = 0;
	uint8_t mDefFlags = 0;
	// 0 none, 1 floor, 2 ceiling.
	uint8_t mAlign = 0;
	double mAngleDiff = 0;
	double mSinRot = 0;
	double mCosRot = 1;
	FLinePortalSpan* mSpan = nullptr;
};

// A run of adjacent linked line portals that the renderers draw as one.
struct FLinePortalSpan
{
	vertex_t* startVertex = nullptr;
	vertex_t* endVertex = nullptr;
	TArray<FLinePortal*> portals;
	// The renderers' pass that last drew the actors standing in the span.
	int validcount = 0;
};

// The floor or ceiling portals that share one displacement.
struct FSectorPortalGroup
{
	DVector2 mDisplacement;
	int mPlane = 0;
};

// Bits of FLevelLocals::flags3.
enum : uint32_t
{
	// Attached lights were created or changed this tic; the thinker run
	// clears it at the start of every tic.
	LEVEL3_LIGHTCREATED = 0x80000,
	// MAPINFO "nolightfade": black fog does not thicken with darkness.
	LEVEL3_NOLIGHTFADE = 0x8,
	// MAPINFO "propermonsterfallingdamage": a fall hurts by its speed.
	LEVEL3_PROPERMONSTERFALLINGDAMAGE = 0x200,
	// MAPINFO "attenuatelights": dynamic lights fall off physically.
	LEVEL3_ATTENUATE = 0x4,
	// MAPINFO "enableskyboxao": portal views may apply ambient occlusion.
	LEVEL3_SKYBOXAO = 0x400,
	// MAPINFO "disableshadowmap".
	LEVEL3_NOSHADOWMAP = 0x10000,
	// MAPINFO "nofogofwar": out-of-bounds views see every part of the map.
	LEVEL3_NOFOGOFWAR = 0x100000,
	// MAPINFO "nocoloredspritelighting": sprites take the brightness of the
	// sector's light colour, not its hue.
	LEVEL3_NOCOLOREDSPRITELIGHTING = 0x10,
};

// Bits of FLevelLocals::flags.
enum : uint32_t
{
	LEVEL_HASFADETABLE = 0x8,
	LEVEL_SNDSEQTOTALCTRL = 0x1000,
	// MAPINFO "noallies": nothing but the players is friendly.
	LEVEL_NOALLIES = 0x20000000,
	// MAPINFO "doublesky": the second sky is drawn behind the first.
	LEVEL_DOUBLESKY = 0x4,
	// MAPINFO "forcenoskystretch": the sky is tiled, never stretched.
	LEVEL_FORCETILEDSKY = 0x2000,
	// MAPINFO "nofreelook".
	LEVEL_FREELOOK_NO = 0x10000,
	// The level shows its second sky where the first would be.
	LEVEL_SWAPSKIES = 0x10000000,
	// The level was left by a map-change command.
	LEVEL_CHANGEMAPCHEAT = 0x40000000,
};

// Bits of FLevelLocals::flags2.
enum : uint32_t
{
	// The whole map shows on the automap.
	LEVEL2_ALLMAP = 0x2,
	LEVEL2_LAXMONSTERACTIVATION = 0x4,
	LEVEL2_LAXACTIVATIONMAPINFO = 0x8,
	LEVEL2_CLIPMIDTEX = 0x200,
	LEVEL2_WRAPMIDTEX = 0x400,
	LEVEL2_CHECKSWITCHRANGE = 0x800,
	LEVEL2_DUMMYSWITCHES = 0x400000,
	LEVEL2_HEXENHACK = 0x800000,
	// MAPINFO "monsterfallingdamage".
	LEVEL2_MONSTERFALLINGDAMAGE = 0x100,
	// MAPINFO "totalinfighting" and "noinfighting".
	LEVEL2_TOTALINFIGHTING = 0x2000,
	LEVEL2_NOINFIGHTING = 0x4000,
	// The level was entered without monsters (a level change that asked
	// for none).
	LEVEL2_NOMONSTERS = 0x8000,
	// MAPINFO "noautosavehint": the map asks for no autosave of its own;
	// an Autosave special takes the hint back.
	LEVEL2_NOAUTOSAVEHINT = 0x40000000,
};

// Bits of FLevelLocals::i_compatflags that the actor tick, the hitscans and
// the renderer read.
enum : uint32_t
{
	COMPATF_WALLRUN = 0x40,
	COMPATF_RAVENSCROLL = 0x400,
	COMPATF_BOOMSCROLL = 0x8000,
	// Translucent sprites at equal depth draw the later spawned first.
	COMPATF_SPRITESORT = 0x8000000,
	// The old hitscan walk, and the blood of a hit drawn back along the shot.
	COMPATF_HITSCAN = 0x10000000,
};

// Bits of FLevelLocals::forcedbcompatflags (the per-map compatibility entry).
enum : uint32_t
{
	// Angle slopes form their normal in wrapping 16.16 arithmetic, as the
	// maps that need it were built against.
	BCOMPATF_SETSLOPEOVERFLOW = 0x1,
	BCOMPATF_BADTELEPORTERS = 0x8,
	BCOMPATF_REBUILDNODES = 0x20,
	BCOMPATF_FLOATBOB = 0x100,
	BCOMPATF_NOSLOPEID = 0x200,
	// The section builder keeps sides apart that it would merge.
	BCOMPATF_NOSECTIONMERGE = 0x800,
	// Lines with the mirror special draw as plain walls.
	BCOMPATF_NOMIRRORS = 0x1000,
};

enum EMapType : int
{
	MAPTYPE_UNKNOWN = 0,
	MAPTYPE_DOOM = 1,
	MAPTYPE_HEXEN = 2,
	MAPTYPE_UDMF = 4,
};

// Flags of the level's teleport starters and of P_Teleport.
enum ETeleportFlags
{
	// Fog at the destination, the view zoom and the freeze.
	TPF_DESTFOG = 0x1,
	TPF_SOURCEFOG = 0x2,
	TPF_KEEPANGLE = 0x4,
	// Keep the velocity: no freeze, no zoom.
	TPF_KEEPVELOCITY = 0x8,
	TPF_KEEPHEIGHT = 0x10,
	// Turn angle and velocity by the difference between the line's angle
	// and the destination's (or the inverse turn).
	TPF_ROTATEBOOM = 0x20,
	TPF_ROTATEBOOMINVERSE = 0x40,
	// Apply the compat_fdteleport height rule.
	TPF_FDCOMPAT = 0x80,
};

// The angle that EV_Thing_Spawn reads as "the spot's own".
constexpr double SpawnAtSpotAngle = 1000000;

struct FSoundID;
namespace hwrenderer { class LevelAABBTree; class LevelMesh; }

// Filled by render/scene/level_render_data.cpp: frees the AABB tree and the
// mesh the renderers built from a level, whose types the level cannot name,
// when a level goes without its teardown.
struct FLevelRenderDataHooks
{
	void (*FreeLevelRenderData)(FLevelLocals* level) = nullptr;
};
extern FLevelRenderDataHooks LevelRenderDataHooks;

struct FLevelLocals
{
	TArray<vertex_t> vertexes;
	TArray<sector_t> sectors;
	TArray<sectorextra_t> extsectors;
	// Every sector's Lines view points into this buffer.
	TArray<line_t*> linebuffer;
	TArray<line_t> lines;
	TArray<side_t> sides;
	TArray<seg_t*> segbuffer;
	TArray<seg_t> segs;
	TArray<subsector_t> subsectors;
	TArray<node_t> nodes;
	TArray<subsector_t> gamesubsectors;
	TArray<node_t> gamenodes;
	node_t* headgamenode = nullptr;
	// (sectors x sectors + 7) / 8 bytes, or empty when the map has none.
	TArray<uint8_t> rejectmatrix;
	TArray<zone_t> Zones;
	FBlockmap blockmap;
	FTagManager tagManager { this };
	// User keys of text-map lines, sides and sectors, by element kind.
	FUDMFKeyMap udmfUserKeys[UDMF_KindCount];
	int maptype = MAPTYPE_UNKNOWN;
	uint8_t md5[16] = {};
	int lumpnum = -1;
	FString MapName;
	// The line translator in use; shared, owned by the translator cache.
	FXlatTranslator* Translator = nullptr;
	uint32_t flags = 0;
	uint32_t flags2 = 0;
	// The map's own compatibility words from the compatibility table, reset
	// for every load; the first two are ORed into the effective flags.
	uint32_t forcedcompatflags = 0;
	uint32_t forcedcompatflags2 = 0;
	uint32_t forcedbcompatflags = 0;
	// The effective compatibility flags: the console variables with the
	// MAPINFO options applied, plus the map's own words. Scripts see them as
	// "compatflags" and "compatflags2"; the C++ names keep clear of the
	// console variables of those names.
	uint32_t i_compatflags = 0;
	uint32_t i_compatflags2 = 0;
	uint32_t fadeto = 0;
	uint32_t outsidefog = 0xFF000000;
	// High byte and low byte of a reverb environment's id.
	int defaultenvironment = 0;
	// Copies of the geometry as it stood when the load ended.
	TArray<sector_t> loadsectors;
	TArray<line_t> loadlines;
	TArray<side_t> loadsides;
	FSectionTable sections;
	// Map sections numbered by InitRenderInfo (1 to NumMapSections).
	int NumMapSections = 0;
	// Transfer_Heights is in use: the renderers test the view area.
	bool hasheightsecs = false;
	FLevelLightmaps lightmaps;
	TArray<FPlayerStart> deathmatchstarts;
	TArray<FPlayerStart> AllPlayerStarts;
	FPlayerStart playerstarts[8];
	FPortalOffsetTable portalOffsets;
	FPortalCellGrid portalCells;
	TArray<FLinePortal> linePortals;
	// The line portals of type Linked, in linePortals order.
	TArray<FLinePortal*> linkedLinePortals;
	TArray<FSectorPortal> sectorPortals;
	// Sectors point into it; it is only ever filled whole, so they stay valid.
	TArray<FSectorPortalGroup> sectorPortalGroups;
	TArray<FLinePortalSpan> portalSpans;
	// Scratch of CollectConnectedGroups: one bit per group.
	TArray<uint32_t> groupVisitMask;
	TArray<FLinePortal*> pendingPortals;
	TArray<int> pendingGroups;
	// The level's ACS modules.
	FBehaviorContainer Behaviors { this };
	// The automap of this level, made by its subsystem and destroyed by it.
	DObject* automap = nullptr;
	FTextureID skytexture1;
	FTextureID skytexture2;
	float MusicVolume = 1.f;
	// When the level's shaders started counting, in milliseconds.
	uint64_t ShaderStartTime = 0;
	AActor* bodyque[32] = {};
	int bodyqueslot = 0;
	TArray<FPolyObj> Polyobjects;
	// Per blockmap cell the polyobjects covering it.
	TArray<FPolyBlock*> PolyBlockMap;
	// Owns every entry of the lists.
	TDeletingArray<FPolyBlock*> PolyBlockStorage;
	void ClearPolyBlockMap();
	// Takes every polyobject's subsector pieces apart and empties the
	// process-wide free list of them (level/nodes/polyobject_links.cpp): the
	// level's data is going, or the rule that places the pieces changed.
	void ClearAllSubsectorLinks();
	// The conversation pages in load order; the level owns them.
	TArray<FStrifeDialogueNode*> StrifeDialogues;
	FThinkerCollection Thinkers;
	// Saved as "flags3".
	uint32_t flags3 = 0;
	// Head of the level's dynamic lights, newest first; the level owns them.
	FDynamicLight* lights = nullptr;
	// What the renderers build from the level's geometry and free with it
	// (render/scene/level_render_data.h); null until they are built.
	hwrenderer::LevelAABBTree* aabbTree = nullptr;
	hwrenderer::LevelMesh* levelMesh = nullptr;
	// Bit 0x1: the level is frozen (scripts: "frozen"); bit 0x2: the
	// global freeze.
	uint32_t frozenstate = 0;
	// The per-level event handlers, saved with the level.
	EventManager localEventManager { this };
	// The level's MAPINFO record, null before one is assigned.
	level_info_t* info = nullptr;
	// The level was reopened from a hub snapshot.
	bool fromsnapshot = false;
	// The level has been completed and its destination chosen; it stays
	// loaded under the intermission until the next load.
	bool completed = false;
	// What the intermission counts against: monsters that must die, items
	// and secrets to find.
	int total_monsters = 0;
	int total_items = 0;
	int total_secrets = 0;
	// Monsters that counted as kills and died.
	int killed_monsters = 0;
	// Tics played in this level and the ones before it in the session.
	int totaltime = 0;
	// Handed to each new actor's spawnorder, then incremented.
	int spawnindex = 0;
	// Actors with a thing id, chained through tidNext in bucket tid & 127.
	AActor* TIDHash[128] = {};
	// The first page of each speaker, by class name and by conversation ID;
	// set by the conversation loaders.
	TMap<FName, int> DialogueRoots;
	TMap<int, int> DialogueRootsById;
	// The health groups of destructible lines and planes by number; built
	// after the map is loaded, members never change afterwards.
	TMap<int, FHealthGroup> healthGroups;
	// Tics the level has run; timed effects count from it.
	int maptime = 0;
	// Tics of the game as a whole; poison, terrain damage and respawns
	// count from it so that they keep their rhythm across levels.
	int time = 0;
	// Map units per tic squared, times 800: the level's "gravity".
	double gravity = 800;
	// The factor a player's horizontal speed keeps per tic in the air.
	double airfriction = 1.0;
	// Per sector number the carry of the floor scrollers this tic; sectors
	// past its end are not scrolled.
	TArray<DVector2> scrolls;
	// Bots in the game.
	int botnum = 0;
	// Queued corpses, oldest first; saved as "corpsequeue". Destroyed ones
	// read as null once the collector has marked the level.
	TArray<AActor*> corpsequeue;

	// Identity, from MAPINFO.
	FString LevelName;
	FString NextMap;
	FString NextSecretMap;
	FString AuthorName;
	FString F1Pic;
	int cluster = 0;
	int clusterflags = 0;
	int levelnum = 0;

	// Clocks in tics: when the level started in game time, and its par and
	// "sucks" times from MAPINFO.
	int starttime = 0;
	int partime = 0;
	int sucktime = 0;

	// Physics: air control gives airfriction (AirControlChanged); air
	// supply in tics.
	// 1/256, the control the original games gave: full momentum in the air.
	double aircontrol = 0.00390625;
	int airsupply = 0;
	double teamdamage = 0;

	// Look.
	uint32_t hazardcolor = 0;
	uint32_t hazardflash = 0;
	int fogdensity = 0;
	int outsidefogdensity = 0;
	int skyfog = 0;
	float pixelstretch = 1.2f;
	int8_t globalcolormap = 0;
	int8_t vertwallshade = 0;
	int8_t horizwallshade = 0;
	bool brightfog = false;
	bool lightadditivesurfaces = false;
	bool notexturefill = false;
	float skyspeed1 = 0;
	float skyspeed2 = 0;
	// The skies' scroll positions, moved every frame by the renderer: in
	// 16.16 units for the software renderer, in degrees for the hardware one.
	double sky1pos = 0;
	double sky2pos = 0;
	float hw_sky1pos = 0;
	float hw_sky2pos = 0;
	// The sky texture is stretched to cover the view's free-look range.
	bool skystretch = false;
	FName deathsequence;

	// Sound.
	FString Music;
	int musicorder = 0;
	FString LightningSound = "world/thunder";
	int cdtrack = 0;
	uint32_t cdid = 0;

	// Play statistics: items and secrets found, and the console player's
	// top and average speed in map units per tic. The hub records and the
	// velocity display read them; a new level starts them at 0.
	int found_items = 0;
	int found_secrets = 0;
	double max_velocity = 0;
	double avg_velocity = 0;

	// Entry i is the global players entry i.
	player_t* levelplayers[8] = {};

	// Services the level owns besides its thinkers, scripts and handlers.
	FInterpolator interpolator;
	FCanvasTextureInfo canvasTextureInfo;

	// Collected objects of the level, marked by Mark. (The spot state is
	// kept per level by the actors' registry, which marks it itself.)
	DThinker* fragglethinker = nullptr;
	DThinker* acsthinker = nullptr;
	DThinker* visualthinkerhead = nullptr;
	DObject* sndseqlisthead = nullptr;
	// Marks the map's sectors, sides and polyobjects in bounded steps; none
	// while the level has no geometry.
	DSectorMarker* sectormarker = nullptr;
	// Impact decals alive in the level, against the decal limit.
	int ImpactDecalCount = 0;
	// Actors alive in the level and spawned in the tic that runs, against
	// the spawn limits (spawning.cpp), which leave room for the map's own
	// things; whether each limit was reported.
	int ActorCount = 0;
	int MapThingCount = 0;
	int TicSpawnCount = 0;
	bool ActorLimitReported = false;
	bool TicSpawnLimitReported = false;
	// While a player's body is given its starting inventory, which the
	// limits spare with the body.
	bool GivingStartInventory = false;
	// The summons each player's stream asked for in a tic, against the
	// summon limit (net_commands.cpp), and when a refusal was last told; one
	// a player slot.
	struct SummonCount
	{
		int tic = -1;
		int summons = 0;
		int reportedAt = -1;
	};
	SummonCount SummonCounts[8];
	// The particle pool: every element is on the free list (singly linked
	// through nextActive) or the active list (newest at the head); the
	// frame's per-subsector lists start at ParticleSubsectorHeads.
	TArray<particle_t> ParticlePool;
	uint32_t ParticleActiveHead = PARTICLE_NONE;
	uint32_t ParticleActiveTail = PARTICLE_NONE;
	uint32_t ParticleFreeHead = PARTICLE_NONE;
	TArray<uint16_t> ParticleSubsectorHeads;
	// The frame's per-subsector lists of visual thinkers, chained through
	// the thinkers (simulation/movement/visual_thinker.h).
	TArray<DThinker*> VisualThinkerSubsectorHeads;

	FLevelLocals();
	~FLevelLocals();
	FLevelLocals(const FLevelLocals&) = delete;
	FLevelLocals& operator=(const FLevelLocals&) = delete;

	// The flags of the last ChangeLevel (nomonsters 0x4, weapon raised 0x40).
	int changeflags = 0;

	DThinker* FirstThinker(int statnum) { return Thinkers.FirstThinker(statnum); }
	// The old-style line record's flags, type and tag in the engine's form,
	// through the level's translator (level/setup/line_translator.cpp).
	void TranslateLineDef(line_t* line, const maplinedef_t* record, int lineIndexForId = -1);
	int TranslateSectorSpecial(int special);
	// Recompute i_compatflags and i_compatflags2.
	void ApplyCompatibility();
	void ApplyCompatibility2();
	// The console variable's word with the map's MAPINFO compatibility
	// settings applied in the bits their mask names.
	int GetCompatibility(int mask);
	int GetCompatibility2(int mask);
	// Sets the fixed side-test flag on every line while compat_pointonline
	// is in effect and state is true, else clears it.
	void SetCompatLineOnSide(bool state);
	// 1: every monster fights any other, -1: none do, else the skill's rule.
	int GetInfighting();
	void AirControlChanged();
	// The sector-scroll carry; the accumulators start zeroed on first use.
	void AddScroller(int secnum);
	// The level's per-tic hook.
	void Tick();
	// The level's part of the collector's root marking.
	void Mark();
	// The (index + 1)-th actor with the thing id; id 0 gives defactor.
	AActor* SelectActorFromTID(int tid, unsigned index, AActor* defactor);
	// Starts the level's lightning thinker when the level qualifies
	// (simulation/specials/effects/lightning.cpp).
	void StartLightning();
	// Mode 0 flashes on the next tic, 1 flashes once more and then stops,
	// 2 stops once no flash runs; tempSound (0: none) plays instead of the
	// level's lightning sound at the next flash.
	void ForceLightning(int mode, FSoundID tempSound);
	// The sector light starters over the tagged sectors
	// (simulation/specials/effects/light_starters.cpp).
	void EV_StartLightFlickering(int tag, int upper, int lower);
	void EV_StartLightStrobing(int tag, int upper, int lower, int utics, int ltics);
	void EV_StartLightStrobing(int tag, int utics, int ltics);
	void EV_TurnTagLightsOff(int tag);
	void EV_LightTurnOn(int tag, int bright);
	// Part way between the darkest and the brightest neighbour: fraction 0
	// the darkest, 1 the brightest.
	void EV_LightTurnOnPartway(int tag, double frac);
	void EV_LightChange(int tag, int value);
	void EV_StartLightGlowing(int tag, int upper, int lower, int tics);
	void EV_StartLightFading(int tag, int value, int tics);
	void EV_StopLightEffect(int tag);
	void SetMusic();
	void SetMusicVolume(float volume);
	void SetInterMusic(const char* nextmap);
	// Ends the level's thinkers and lights; fullCollection runs the collector
	// over what they leave.
	void ClearLevelData(bool fullCollection);
	void ClearPortals();
	// The BSP leaf holding the point; null without nodes.
	subsector_t* PointInSubsector(double x, double y) const;

	// Portal records, built and changed at run time by
	// simulation/movement/line_portals.cpp and portal_groups.cpp.
	line_t* FindPortalDestination(line_t* source, int tag, int matchSpecial = -1);
	void UpdatePortal(FLinePortal* portal);
	bool ChangePortalLine(line_t* line, int destinationId);
	bool ChangePortal(line_t* line, int thisId, int destinationId);
	unsigned GetSkyboxPortal(AActor* viewpoint);
	unsigned GetPortal(int type, int plane, sector_t* from, sector_t* to, const DVector2& displacement);
	unsigned GetStackPortal(AActor* point, int plane);
	void FinalizePortals();
	void CollectLinkedPortals();
	void BuildPortalBlockmap();
	void CreateLinkedPortals();
	void AddDisplacementForPortal(FSectorPortal* portal);
	void AddDisplacementForPortal(FLinePortal* portal);
	void ConnectPortalGroups();
	bool CollectConnectedGroups(int startgroup, const TVector3<double>& position, double upperz, double checkradius,
		FPortalGroupArray& out);
	DVector2 GetPortalOffsetPosition(double x, double y, double dx, double dy);
	// Map geometry changes of the specials
	// (simulation/specials/movers/map_geometry.cpp): a sector's floor
	// (plane 0) or ceiling (1) aligned to the front (side 0) or back side of
	// a line, false without that sector; texture names replaced across the
	// level, flags 1, 2, 4 leaving lower, middle, upper wall parts, 8 and 16
	// floors and ceilings alone.
	bool AlignFlat(int linenum, int side, int plane);
	void ReplaceTextures(const char* from, const char* to, int flags);
	// Whether players may look up and down: the server's settings first,
	// then the level's own.
	bool IsFreelookAllowed() const;
	// The offset from group a to group b; zero when they are the same or
	// either lies outside the table.
	DVector2 Displacement(int a, int b) const;
	// Places a converted map thing; null when nothing is spawned for it
	// (simulation/actors).
	AActor* SpawnMapThing(int index, FMapThing* mthing, int position);
	AActor* SpawnMapThing(FMapThing* mthing, int position);
	// A player's body at the start (null: none); flags are SPF_ bits
	// (simulation/actors/player_spawn.h).
	AActor* SpawnPlayer(FPlayerStart* mthing, int playernum, int flags = 0);
	void PlayerSpawnPickClass(int playernum);
	// Thing ids (simulation/actors).
	bool IsTIDUsed(int tid);
	// A free thing id: start 0 draws random ones; 0 when none was found.
	int FindUniqueTID(int start, int limit);
	// Teleports (simulation/actors/teleport.cpp). The destination spot by
	// thing id and sector tag; flags are ETeleportFlags bits.
	AActor* SelectTeleDest(int tid, int tag, bool norandom, bool isplayer);
	bool EV_Teleport(int tid, int tag, line_t* line, int side, AActor* thing, int flags);
	bool EV_SilentLineTeleport(line_t* line, int side, AActor* thing, int id, int reverse);
	bool EV_TeleportOther(int other_tid, int dest_tid, bool fog);
	bool EV_TeleportGroup(int group_tid, AActor* victim, int source_tid, int dest_tid, bool moveSource, bool fog);
	bool EV_TeleportSector(int tag, int source_tid, int dest_tid, bool fog, int group_tid);
	// The thing functions (simulation/actors/thing_functions.cpp): things
	// and projectiles spawned at the spots of a tid (or at source for tid
	// 0), a thing moved onto a map spot, and damage or healing by tid.
	bool EV_Thing_Spawn(int tid, AActor* source, int type, double angle, bool fog, int newtid);
	bool EV_Thing_Move(int tid, AActor* source, int mapspot, bool fog);
	bool EV_Thing_Projectile(int tid, AActor* source, int type, const char* type_name, double angle, double speed,
		double vspeed, int dest, AActor* forcedest, int gravity, int newtid, bool leadTarget);
	int EV_Thing_Damage(int tid, AActor* whofor, int amount, FName type);
	// Conversations (level/conversation_pages.cpp): a speaker's first page
	// by conversation ID (-1 registers none) and by class; -1 for none.
	void SetConversation(int convid, PClassActor* info, int index);
	int GetConversation(int convid);
	int GetConversation(FName classname);
	// The page's index in the page list, -1 when it is not there.
	int FindNode(const FStrifeDialogueNode* node);
	// Deletes the pages and empties both indexes.
	void ClearConversations();

	// Player starts and rebirth (simulation/actors/player_starts.cpp). Flags of
	// PickPlayerStart: 1 chooses at random even when the player's own start
	// is there, 2 takes a start without checking that the pawn fits.
	void DoReborn(int playernum, bool force);
	void PlayerReborn(int playernum);
	bool CheckSpot(int playernum, FPlayerStart* start);
	double PlayersRangeFromSpot(FPlayerStart* start);
	FPlayerStart* SelectFarthestDeathmatchSpot(size_t selections);
	FPlayerStart* SelectRandomDeathmatchSpot(int playernum, unsigned selections);
	void DeathMatchSpawnPlayer(int playernum);
	FPlayerStart* PickPlayerStart(int playernum, int flags = 0);
	void QueueBody(AActor* body);

	// Level loading: the level object's part of a load (simulation/actors/
	// level_load.cpp, it runs the game flow's map set-up through the world's
	// hooks), and the copy of the map's MAPINFO settings into it
	// (level/map_settings.cpp).
	void DoLoadLevel(const FString& nextmapname, int position, bool autosave, bool newGame);
	void Init();
	// Runs and empties the queue of script actions other maps deferred to
	// this one.
	void DoDeferedScripts();

	// Leaves the level for the map (null: the next one) at the start
	// position; nextSkill -1 keeps the skill. The change, the exits and the
	// completion are the level's behaviour (simulation/actors/
	// level_change.cpp); the intermission around them is the game flow's.
	void ChangeLevel(const char* levelName, int position, int flags, int nextSkill);
	void ExitLevel(int position, bool keepFacing);
	void SecretExitLevel(int position);
	// The secret exit's map, else the next map (level/level_exits.cpp, with
	// ShouldDoIntermission and WorldDone).
	FString GetSecretExitMap();
	// Whether the actor may leave the level toward the map of info (null:
	// none, the end of the game); a refused exit in deathmatch names the
	// rule (simulation/specials/actions/exit_check.cpp).
	bool CheckIfExitIsGood(AActor* self, level_info_t* info);
	bool ShouldDoIntermission(cluster_info_t* nextCluster, cluster_info_t* thisCluster);
	// Fills the statistics and settles what the level keeps for its hub;
	// true when the statistics screen is shown. nextLevel becomes the
	// warp-translated destination.
	bool DoCompleted(FString& nextLevel, wbstartstruct_t& statistics);
	// The text screen or end-of-game finale of the level change; null for
	// none.
	DObject* CreateIntermission();
	// Asks the game flow for the next level (the world-done action).
	void WorldDone();
	// The living players' pawns and their items leave the map for the next
	// (simulation/actors/player_travel.cpp, with FinishTravel).
	void StartTravel();
	// Puts the travelling pawns at their starts; 0, or the number (from 1)
	// of the first player for whom no start existed.
	int FinishTravel();
	// Destroys what waits to travel, pawns and items: nothing is left to
	// reach them once the game they travel in is over.
	void DestroyTravellers();
	// How the level was left: 0 within its hub, 1 to another hub, 2 to no
	// hub.
	int finishstate = 0;
	// Kills the monsters of the class (NAME_None: all); returns how many died.
	int Massacre(bool excludeFriends, FName className);
	// Removes the actors of exactly the class, players excepted; returns
	// how many went.
	int RemoveActors(FName className);

	// The level document (simulation/actors/level_serialization.cpp, with the
	// snapshots): the level's state as differences against the map as
	// loaded. hubLoad: the document is the snapshot of a hub level
	// re-entered in the same game.
	void Serialize(FSerializer& arc, bool hubLoad);
	// Keeps the level's document in its MAPINFO record for a hub return.
	void SnapshotLevel();
	// Restores the level from its record's snapshot, then drops it.
	void UnSnapshotLevel(bool hubLoad);
	// The document's players (simulation/actors/player_serialization.cpp).
	void SerializePlayers(FSerializer& arc, bool skipLoad);
	void ReadOnePlayer(FSerializer& arc, bool skipLoad);
	void ReadMultiplePlayers(FSerializer& arc, int count, bool skipLoad);
	void CopyPlayer(player_t* destination, player_t* loaded, const char* loadedName);
	void SpawnExtraPlayers();
	// The document's sounds and music (level/sound_serialization.cpp).
	void SerializeSounds(FSerializer& arc);
	// The automap's drawn marks of the subsectors
	// (level/drawn_subsectors.cpp).
	void SerializeSubsectors(FSerializer& arc, const char* key);
	// Marks every subsector drawn that has a line the automap already shows.
	void RecalculateDrawnSubsectors();
	// Every actor drops its attached lights and attaches its class's lights
	// again (simulation/movement/dynamic_lights.cpp): restored actors come
	// without them. A light actor without a light makes its own.
	void RecreateAllAttachedLights();
	void DeleteAllAttachedLights();
};

// The primary level: the one shown and, to scripts, "level". It lives from
// static initialisation to process exit; every map is loaded into it.
extern FLevelLocals PrimaryLevel;
// Points to PrimaryLevel; a test may point it at a level of its own.
extern FLevelLocals* Level;

// The light mode the renderer uses: the map's, else gl_maplightmode, else
// (for the 3D view) the one gl_lightmode selects; the automap gets 2.
int getRealLightmode(FLevelLocals* level, bool for3D);
