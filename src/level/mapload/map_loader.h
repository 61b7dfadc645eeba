#pragma once
// The working state of one map load. P_SetupLevel makes one per load and
// deletes it when the load ends, on success and on error alike; everything
// it builds into the level belongs to the level.

#include <cstddef>
#include <cstdint>

#include "console/cvars.h"
#include "level/mapload/binary_records.h"
#include "level/mapload/map_records.h"
#include "level/mapload/udmf_keys.h"
#include "level/nodes/node_builder.h"
#include "level/textmap/extra_data.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FLevelLocals;
class MapData;
class FScanner;
namespace FileSys { class FileReader; }

// Uses of one missing texture name during a load.
struct FMissingCount
{
	int Count = 0;
};
using FMissingTextureTracker = TMap<FString, FMissingCount>;

// The three texture names of one stored side, at most 8 characters each.
struct intmapsidedef_t
{
	FString toptexture;
	FString bottomtexture;
	FString midtexture;
};


// Per side: while sides are read, the data handed from the line readers to
// the side reader; during the loop pass, the loop links.
struct sidei_t
{
	union
	{
		struct
		{
			int16_t tag;
			int16_t special;
			int16_t alpha;
			uint32_t map;
		} a;
		struct
		{
			uint32_t first;
			uint32_t next;
			uint8_t lineside;
		} b;
	};
};

// Plane heights a text map gives at a vertex, for slope set-up.
struct TextMapVertexHeights
{
	double zCeiling = 0;
	double zFloor = 0;
	uint32_t flags = 0; // 0x1 ceiling given, 0x2 floor given
};

// Kinds of scrollers a map asks for.
enum class EScroll
{
	sc_side = 0,
	sc_floor = 1,
	sc_ceiling = 2,
	sc_carry = 3,
	sc_carry_ceiling = 4,
};

// A scroller or thruster with the arguments it was made with; the
// simulation's thinkers take them over when specials are spawned.
struct FScrollerRequest
{
	EScroll type = EScroll::sc_side;
	double dx = 0, dy = 0;
	sector_t* sector = nullptr;
	side_t* side = nullptr;
	int accel = 0;
	int scrollpos = 0;
	int scrollmode = 0;
};

struct FThrusterRequest
{
	sector_t* sector = nullptr;
	double x = 0, y = 0;
	int group = 0;
	int location = 0;
};

struct LightmapSurface;
struct FPolyObj;
struct FStrifeDialogueNode;
struct FStrifeDialogueReply;
struct FSection;
class AActor;

class MapLoader
{
public:
	explicit MapLoader(FLevelLocals* level);
	~MapLoader() = default;
	MapLoader(const MapLoader&) = delete;
	MapLoader& operator=(const MapLoader&) = delete;

	FLevelLocals* Level;
	int FirstGLVertex = 0;
	bool GLFormat5 = false;
	TMap<unsigned, unsigned> MapThingsUserDataIndex;
	TArray<FUDMFKeyValue> MapThingsUserData;
	int sidecount = 0;
	TArray<int> linemap;
	TArray<sidei_t> sidetemp;
	TArray<FMapThing> MapThingsConverted;
	bool NeedNodeBuild = false;
	TArray<int> KnownPolySides;
	TArray<TextMapVertexHeights> vertexdatas;
	TArray<FScrollerRequest> Scrollers;
	TArray<FThrusterRequest> Thrusters;
	// ExtraData records by number (level/textmap/extra_data.cpp), read from
	// the lump on the first use in a load.
	EDLinedefMap EDLines;
	EDSectorMap EDSectors;
	EDMapthingMap EDThings;
	bool EDRead = false;

	// The whole load, in its order; position selects the player starts.
	void LoadLevel(MapData* map, const char* lumpname, int position);
	// The map's BEHAVIOR as the level's ACS module; a level whose modules
	// are not all sound loses its scripts.
	void LoadBehavior(MapData* map);

	// Conversations (simulation/specials/dialogues): the map's script, found
	// by the map's DIALOGUE lump, the game's lists or the map's number. A
	// lump is loaded by name or opened: type 0 takes either form, 1 only the
	// binary one, 2 only text; name (null for none) builds the string-table
	// keys of the games' own scripts.
	void LoadStrifeConversations(MapData* map, const char* mapname);
	bool LoadScriptFile(const char* name, bool include, int type);
	bool LoadScriptFile(const char* name, int lumpnum, FileSys::FileReader& lump, int numnodes, bool include,
		int type);
	// One binary page record at byte position in its lump; prevSpeakerType
	// tells when a new speaker's conversation starts.
	FStrifeDialogueNode* ReadRetailNode(const char* name, const uint8_t* record, int position,
		uint32_t& prevSpeakerType);
	FStrifeDialogueNode* ReadTeaserNode(const char* name, const uint8_t* record, int position,
		uint32_t& prevSpeakerType);
	// The five reply records of a page, appended to its reply chain.
	void ParseReplies(const char* name, int position, FStrifeDialogueReply** replyptr, const uint8_t* replies);
	// A text conversation script; false when it failed, with the reason
	// printed.
	bool ParseUSDF(int lumpnum, FileSys::FileReader& lump, int lumplen);
	// The text lumps being read, outermost first: an include of one of them
	// is refused.
	TArray<int> ConversationLumpsReading;

	// Loaded segs of a line with one sector on both sides take the side
	// they run along.
	void RepairSameSectorSegs();

	// The map's compatibility entry into the level's per-map words; the
	// result is the checksum name for the post-processors, None unless a
	// script declared it (level/textmap/compatibility.cpp).
	FName CheckCompatibility(MapData* map);
	// Runs every level post-processor class's Apply on the freshly read
	// level (level/textmap/level_postprocessor.cpp).
	void PostProcessLevel(FName checksum);

	// ExtraData. A missing record prints why and leaves the thing with
	// editor number 0, the line with special 0, the sector unchanged; a
	// malformed lump is a script error that ends the load.
	void InitED();
	void ProcessEDMapthing(FMapThing* mt, int recordnum);
	void ProcessEDLinedef(line_t* line, int recordnum);
	// The records of the front sectors of Static_Init lines whose second
	// argument is 253; called once the lines know their sectors.
	void ProcessEDSectors();
	void ProcessEDSector(sector_t* sec, int recordnum);
	void parseEDLinedef(FScanner& sc, EDLinedefMap& table);
	// MAPINFO's "loadacs" library as one more ACS module.
	void LoadMapinfoACSLump();

	// Slopes (level/setup/slopes.cpp). oldvertextable maps the vertex
	// numbers of the text map's vertex-height records to the built ones.
	void SpawnSlopeMakers(TArray<FMapThing>& things, TArray<int>& oldvertextable);
	void SlopeLineToPoint(int lineid, const DVector3& pos, bool slopeCeil);
	void SetSlope(secplane_t* plane, bool setCeil, int xyangi, int zangi, const DVector3& pos);
	void VavoomSlope(sector_t* sec, int id, const DVector3& pos, int which);
	void SetSlopesFromVertexHeights(TArray<FMapThing>& things, TArray<int>& oldvertextable);
	void CopyPlane(int tag, sector_t* dest, bool copyCeil);
	void CopyPlane(int tag, const DVector2& pos, bool copyCeil);
	void AlignPlane(sector_t* sec, line_t* line, int which);
	void CopySlopes();

	// 3D floors (level/setup/floors3d.cpp).
	void Spawn3DFloors();
	int Set3DFloor(line_t* line, int type, int flags2, int alpha);

	// Special-driven set-up (level/setup/line_action_setup.cpp) with the
	// sector types (sector_types.cpp), scrollers and pushers
	// (scrollers.cpp) and portals (portals.cpp).
	void SpawnSpecials();
	void SpawnFriction();
	void SpawnStaticInit(line_t& line);
	void SpawnTransferHeights(line_t& line);
	void SpawnSectorPortalLine(line_t* line);
	void InitSectorSpecial(sector_t* sector);
	void SpawnLights(sector_t* sector);
	void SpawnScrollers();
	void SpawnPushers();
	AActor* GetPushThing(int sectorIndex);
	void SetupPortals();
	void SetupFloorPortal(AActor* point);
	void SetupCeilingPortal(AActor* point);
	void SpawnLinePortal(line_t* line);
	void SetPortal(sector_t* sector, int plane, unsigned portalIndex, double alpha);
	void CopyPortal(int sectortag, int plane, unsigned portalIndex, double alpha, bool tolines);
	void SpawnPortal(line_t* line, int sectortag, int plane, int bytealpha, int linked);
	void SpawnSkybox(AActor* origin);

	// Render data (level/setup/render_info.cpp).
	void InitRenderInfo();
	void PrepareSegs();
	void PrepareSectorData();
	// Map sections: subsectors joined by partner segs or touching at a
	// vertex position share one; numbered from 1 (part of PrepareSectorData,
	// and of the load before the render sections are made).
	void NumberMapSections();
	void InitVertexData();
	void FloodSectorStacks();
	void PrepareTransparentDoors(sector_t* sector);
	void GetSideVertices(int sdnum, DVector2* v1, DVector2* v2);

	// Polyobjects (level/setup/polyobjects.cpp).
	void PO_Init();
	void InitSideLists();
	void SpawnPolyobj(int index, int tag, int type, int damage);
	void IterFindPolySides(FPolyObj* po, side_t* side);
	void TranslateToStartSpot(int tag, const DVector2& origin);
	void InitPolyBlockMap();

	// Text maps (level/mapload/text_map.cpp).
	void ParseTextMap(MapData* map, FMissingTextureTracker& missingtex);
	void CreateScroller(EScroll type, double dx, double dy, sector_t* sector, side_t* side, int accel,
		int scrollpos = 7, int scrollmode = 15);

	// Things: spawning in order with their user variables, and the thing
	// ids that Doom-format teleport lines find their destinations by.
	void SpawnThings(int position);
	void SetMapThingUserData(AActor* actor, unsigned udi);
	void TranslateTeleportThings();

	// The LIGHTMAP lump; any failure leaves the level without lightmaps.
	void LoadLightmap(MapData* map);
	void SetSubsectorLightmap(const LightmapSurface& surface);
	void SetSideLightmap(const LightmapSurface& surface);

	// Binary geometry.
	void LoadVertexes(MapData* map);
	void LoadSectors(MapData* map, FMissingTextureTracker& missingtex);
	void LoadLineDefs(MapData* map);
	void LoadLineDefs2(MapData* map);
	void AllocateSideDefs(MapData* map, int count);
	void LoadSideDefs2(MapData* map, FMissingTextureTracker& missingtex);
	void FinishLoadingLineDef(line_t* ld, int alpha);
	void FinishLoadingLineDefs();
	void SetSideNum(side_t** sidenum_p, uint16_t sidenum);
	void SetLineID(int i, line_t* ld);
	void SaveLineSpecial(line_t* ld);
	void ProcessSideTextures(bool checktranmap, side_t* sd, sector_t* sec, intmapsidedef_t* msd, int special, int tag,
		int16_t* alpha, FMissingTextureTracker& missingtex);
	void LoopSidedefs(bool firstloop);

	// Texture setters; the missing-texture tally counts every use of a name
	// that is not a texture.
	void SetTexture(side_t* side, int position, const char* name, FMissingTextureTracker& track);
	void SetTexture(sector_t* sector, int index, int position, const char* name, FMissingTextureTracker& track,
		bool truncate);
	void SetTexture(side_t* side, int position, uint32_t* blend, const char* name);
	void SetTextureNoErr(side_t* side, int position, uint32_t* color, const char* name, bool* validcolor, bool isFog);
	void SummarizeMissingTextures(const FMissingTextureTracker& missing);
	// The lines holding a side, for the missing-texture messages: built by
	// one pass over the lines at the first message of a load, so that each
	// message does not scan every line again.
	void ReportSideOwners(const side_t* side, int position, const char* name);
	TArray<int> sideOwnerFirst; // per side: the first entry, or -1
	TArray<int> sideOwnerNext;  // per entry (line * 2 + its side): the next, or -1

	// Things.
	void LoadThings(MapData* map);
	void LoadThings2(MapData* map);

	// Blockmap, reject, grouping, zones and numbers.
	void LoadBlockMap(MapData* map);
	void CreateBlockMap();
	void LoadReject(MapData* map, bool junk);
	void GroupLines(bool buildmap);
	void FloodZones();
	void FloodZone(sector_t* sec, int zonenum);
	void CalcIndices();
	void SetSlopes();

	// Stored BSPs (classic, wide and extended node lumps). Every reader
	// checks each index against its table; on bad data it prints why, leaves
	// the seg, subsector and node lists empty and fails, so the caller can
	// fall back to building nodes.
	bool LoadBinarySubsectors(MapData* map, bool wide);
	bool LoadBinaryNodes(MapData* map, bool wide);
	bool LoadBinarySegs(MapData* map, bool wide);
	// fromCache: the node cache re-points every line afterwards, so its
	// vertex overwrites need no check against the lines.
	bool LoadExtendedNodes(FileSys::FileReader& reader, uint32_t signature, bool fromCache = false);
	void LoadONodes(FileSys::FileReader& reader, int type, bool fromCache = false);
	// The nodes the map brings itself, extended or binary: true when a
	// complete set was loaded.
	bool LoadStoredNodes(MapData* map);

	// Render sectors of the loaded BSP, partner clean-up and the degenerate
	// flag; then the repairs that pair and close the minisegs left without
	// a partner.
	void SetRenderSector();
	// The number of sides whose segs fall short of the line's length by a
	// map unit or more, and whether the loaded BSP is a GL one (closed
	// subsectors with minisegs) that the renderers can use as it is.
	int CheckForMissingSegs();
	bool CheckForGLNodes();
	void FixMinisegReferences();
	void FixHoles();

	// GL nodes: the decision whether the loaded BSP serves the renderers or
	// only the play simulation, and the sources of a render BSP in order
	// (extended GL nodes in the map, the node cache, GL lumps in the map's
	// WAD, a ".gwa" file beside it, the map's own archive). The four lump
	// readers fail silently on bad data; DoLoadGLNodes then empties the
	// lists. rebuilt: the loader itself just built GL nodes, in buildtime
	// milliseconds. True when CheckNodes loaded or built new GL nodes.
	bool CheckNodes(MapData* map, bool rebuilt, int buildtime);
	// Builds the level's BSP from its lines and returns the time it took in
	// ms; the vertex renumbering is kept when asked for.
	uint64_t BuildNodes(MapData* map, TArray<int>* oldVertexTable);
	bool LoadGLNodes(MapData* map);
	// Readers in the order GL_VERT, GL_SEGS, GL_SSECT, GL_NODES.
	bool DoLoadGLNodes(FileSys::FileReader* lumps);
	bool LoadGLVertexes(FileSys::FileReader& reader);
	bool LoadGLSegs(FileSys::FileReader& reader);
	bool LoadGLSubsectors(FileSys::FileReader& reader);
	bool LoadNodes(FileSys::FileReader& reader);
	// The level vertex of a GL lump's vertex number (16- and 32-bit fields).
	int64_t checkGLVertex(uint16_t num) const;
	int64_t checkGLVertex3(uint32_t num) const;

	// The node cache: a map's built render BSP kept in the cache folder,
	// used while the map's checksum and line count still match.
	bool CheckCachedNodes(MapData* map);
	void CreateCachedNodes(MapData* map);

	// Polyobject start spots and anchors among the converted things, in
	// 16.16 units, for the node builder.
	void GetPolySpots(MapData* map, TArray<FNodeBuilder::FPolyStart>& spots, TArray<FNodeBuilder::FPolyStart>& anchors);

	// The line and side number that messages name.
	int LumpLineNumber(const line_t* line) const;
};

uint16_t MakeSkill(int flags);

// The sections around a section, across planes that look exactly like the
// anchor's, that show the anchor's stacked ceiling (floor) portal; false
// when the area leaks into one that cannot (level/setup/render_info.cpp).
bool CollectSectorStacksCeiling(FSection* section, sector_t* anchor, TArray<FSection*>& found);
bool CollectSectorStacksFloor(FSection* section, sector_t* anchor, TArray<FSection*>& found);

// Whether a NODES lump holds the wide binary records: "xNd4" and four zero
// bytes. A lump shorter than that signature is narrow.
bool IsWideBinaryNodes(const uint8_t* data, size_t size);

// The blockmap words that MapLoader::CreateBlockMap builds from the lines and
// vertices: header, cell table and shared line lists. Empty without vertices.
void BuildBlockMapWords(const TArray<vertex_t>& vertexes, const TArray<line_t>& lines, TArray<int>& result);

EXTERN_CVAR(Bool, genblockmap)
