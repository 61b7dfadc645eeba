#pragma once
// The in-memory records of a loaded map. The level owns them in contiguous
// arrays; records point at one another inside those arrays, and each knows
// its own number in its array (refreshed by MapLoader::CalcIndices).

#include <cstdint>

#include "textures/textures.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FLevelLocals;
struct sector_t;
struct line_t;
struct side_t;
class DInterpolation;
struct subsector_t;
struct seg_t;
struct node_t;
class AActor;
struct EditorNumberEntry;
struct ReverbContainer;
class DThinker;
class DObject;
struct FPolyNode;
struct FMiniBSP;
struct LightmapSurface;
struct FSectorPortalGroup;
struct FSectorPortal;

// The constructors let `DVector2(x, y)` build one on every compiler, not
// only those that take parentheses for aggregate initialisation.
struct DVector2
{
	double X = 0, Y = 0;

	constexpr DVector2() = default;
	constexpr DVector2(double x, double y) : X(x), Y(y) {}
};

struct DVector3
{
	double X = 0, Y = 0, Z = 0;

	constexpr DVector3() = default;
	constexpr DVector3(double x, double y, double z) : X(x), Y(y), Z(z) {}
};

struct vertex_t
{
	DVector2 p;
	int index = 0;
	// The scene clipper's pseudo-angle of the vertex, valid while
	// clipAngleStamp equals clipAngleGeneration (render/scene/clipper.h).
	uint32_t clipAngle = 0;
	int32_t clipAngleStamp = -1;
	// The renderers recompute the vertex's heights when set.
	bool dirty = true;

	// Vertex heights: the distinct plane heights of the sectors that touch
	// the vertex, ascending. Rebuilt by the renderers' set-up.
	int numheights = 0;
	int numsectors = 0;
	TArray<sector_t*> sectors;
	TArray<float> heightlist;

	double fX() const { return p.X; }
	double fY() const { return p.Y; }
	// Rebuilds heightlist from the touching sectors' planes at the vertex
	// and clears dirty (level/map_record_geometry.cpp).
	void RecalcVertexHeights();
	void set(double x, double y)
	{
		p.X = x;
		p.Y = y;
	}
};

struct secplane_t
{
	DVector3 normal;
	double D = 0;
	double negiC = 0;
	// Drawn dithered for one frame: it hides the player from the camera.
	bool dithertransflag = false;

	// Height of the plane at (x, y).
	double ZatPoint(double x, double y) const { return (D + normal.X * x + normal.Y * y) * negiC; }
	bool isSlope() const { return normal.X != 0 || normal.Y != 0; }
	// Copies this plane into dest when it may stand there: it is tilted
	// otherwise than dest, or lies lower than dest without passing through
	// opposite (when opposite faces exactly the other way).
	bool CopyPlaneIfValid(secplane_t* dest, const secplane_t* opposite) const
	{
		bool copy = false;
		if (normal.X != dest->normal.X || normal.Y != dest->normal.Y || normal.Z != dest->normal.Z)
		{
			copy = true;
		}
		else if (D < dest->D)
		{
			const bool facing = opposite->normal.X == -dest->normal.X && opposite->normal.Y == -dest->normal.Y
				&& opposite->normal.Z == -dest->normal.Z;
			copy = !facing || D > -opposite->D;
		}
		if (copy)
		{
			dest->normal = normal;
			dest->D = D;
			dest->negiC = negiC;
		}
		return copy;
	}
	// A flat plane at height h; floors face up, ceilings down.
	void SetAtHeight(double height, int which)
	{
		normal.X = normal.Y = 0;
		if (which == 0)
		{
			normal.Z = 1;
			D = -height;
			negiC = -1;
		}
		else
		{
			normal.Z = -1;
			D = height;
			negiC = 1;
		}
	}
	double fD() const { return D; }
};

struct FTransform
{
	double xOffs = 0, yOffs = 0, baseyOffs = 0;
	double xScale = 1, yScale = 1;
	double Angle = 0, baseAngle = 0;
};

struct FColormap
{
	uint32_t LightColor = 0xFFFFFF;
	uint32_t FadeColor = 0;
	uint8_t Desaturation = 0;
	uint8_t BlendFactor = 0;
	uint16_t FogDensity = 0;
};

struct F3DFloor
{
	// One surface of a slab: a plane borrowed from a sector, never owned.
	struct planeref
	{
		secplane_t* plane = nullptr;
		FTextureID* texture = nullptr;
		sector_t* model = nullptr;
		int isCeiling = 0;
		// The renderers' vertex slot; -1 until they assign one.
		int vertexIndex = -1;
		bool copied = false;
	};

	planeref bottom;
	planeref top;
	int16_t* topLightLevel = nullptr;
	uint32_t flags = 0;
	line_t* master = nullptr;
	sector_t* model = nullptr;
	sector_t* target = nullptr;
	// Kept for the renderers.
	int lastLight = 0;
	int alpha = 255;

	// Colour handling of the slab (simulation/movement/extra_floors.cpp).
	FColormap GetColormap() const;
	uint32_t GetBlend() const;
	void UpdateColormap(FColormap& out) const;
};

// One band of a sector's light list: what holds below `plane` down to the
// next entry's plane.
struct lightlist_t
{
	secplane_t plane;
	int16_t* lightLevelRef = nullptr;
	FColormap colormap;
	uint32_t blendColor = 0;
	uint32_t flags = 0;
	F3DFloor* lightSource = nullptr;
	F3DFloor* shadowCaster = nullptr;
};

// Link types of FLinkedSector: which planes of the linked sector follow,
// and mirrored ones.
enum
{
	LINK_FLOOR = 1,
	LINK_CEILING = 2,
	LINK_FLOORMIRROR = 4,
	LINK_CEILINGMIRROR = 8,
};

// A sector that moves along with a control sector's floor or ceiling.
struct FLinkedSector
{
	sector_t* Sector = nullptr;
	int Type = 0;
};

struct sectorextra_t
{
	sectorextra_t() = default;
	// The slabs are owned here; a copy would free them twice.
	sectorextra_t(const sectorextra_t&) = delete;
	sectorextra_t& operator=(const sectorextra_t&) = delete;
	~sectorextra_t()
	{
		for (F3DFloor* floor : extraFloors) delete floor;
	}

	// The slabs this sector holds, ordered from the top down.
	TArray<F3DFloor*> extraFloors;
	TArray<lightlist_t> lightList;
	// The sectors that use this one as a slab's model.
	TArray<sector_t*> attachedSectors;

	// Solid middle textures carried by this sector's floor and ceiling, and
	// the sectors beside them.
	struct midtexAttachment
	{
		TArray<sector_t*> attachedSectors;
		TArray<line_t*> attachedLines;
	};
	struct
	{
		midtexAttachment Floor, Ceiling;
	} Midtex;
	// Sectors whose heights this sector transfers (Transfer_Heights).
	TArray<sector_t*> fakefloor_sectors;
	// Sectors moving with this one's floor and ceiling.
	TArray<FLinkedSector> FloorLinks, CeilingLinks;
	// The vertices of the sector's lines, each once, for the renderers.
	TArray<vertex_t*> vertices;
};

enum : uint32_t
{
	SECF_FLOORDROP = 0x4,
	SECF_FRICTION = 0x10,
	SECF_PUSH = 0x20,
	SECF_DMGTERRAINFX = 0x80,
	SECF_ENDGODMODE = 0x100,
	SECF_ENDLEVEL = 0x200,
	SECF_HAZARD = 0x400,
	SECF_EXIT1 = 0x1000,
	SECF_EXIT2 = 0x2000,
	SECF_KILLMONSTERS = 0x4000,
	// Every bit a damage setting may bring along.
	SECF_DAMAGEFLAGS = 0x3780,
	SECF_SECRET = 0x40000000,
	SECF_WASSECRET = 0x80000000,
};

enum
{
	SECMF_FAKEFLOORONLY = 0x2,
	SECMF_CLIPFAKEPLANES = 0x4,
	SECMF_NOFAKELIGHT = 0x8,
	SECMF_IGNOREHEIGHTSEC = 0x10,
	SECMF_UNDERWATER = 0x20,
	SECMF_FORCEDUNDERWATER = 0x40,
	// The scene reached the sector in some view.
	SECMF_DRAWN = 0x80,
	SECMF_HIDDEN = 0x100,
	// The ceiling lies below the floor: seen from behind, the renderers
	// draw the ceiling's plane as the floor.
	SECMF_OVERLAPPING = 0x200,
	SECMF_LIFT = 0x800,
	// The sector's damage hurts monsters too, not only players.
	SECMF_HURTMONSTERS = 0x1000,
	// The sector harms actors in the air, not only those on its floor.
	SECMF_HARMINAIR = 0x2000,
};

// The activations of sector actions (sector_t::TriggerSectorActions) that
// an actor hitting a floor or a ceiling, a 3D floor's too, reports.
enum
{
	SECSPAC_HitFloor = 4,
	SECSPAC_HitCeiling = 8,
};

// The result of one plane step of a mover.
enum class EMoveOutcome : int
{
	Moving = 0,
	// The step was blocked or undone.
	Blocked = 1,
	// The plane reached or passed its destination (the step may have been
	// undone all the same).
	Arrived = 2,
};

// A sector's special as one record: what a floor or ceiling mover carries
// to give the sector when it arrives.
struct secspecial_t
{
	FName damagetype;
	int damageamount = 0;
	int special = 0;
	int16_t damageinterval = 0;
	int16_t leakydamage = 0;
	// Only the special-related flag bits (SECF_SPECIALFLAGS) count.
	uint32_t Flags = 0;

	void Clear() { *this = secspecial_t(); }
};

// The sector flag bits that belong to its special.
constexpr uint32_t SECF_SPECIALFLAGS = 0x77B0;

struct sector_t
{
	enum
	{
		floor = 0,
		ceiling = 1,
		walltop = 0,
		wallbottom = 1,
		sprites = 2,
	};

	// Positions of the plane interpolations.
	enum
	{
		CeilingMove = 0,
		FloorMove = 1,
		CeilingScroll = 2,
		FloorScroll = 3,
	};

	// splane::Flags: the plane's light replaces the sector's.
	static constexpr int PLANEF_ABSLIGHTING = 1;

	struct splane
	{
		FTransform xform;
		int Flags = 0;
		int Light = 0;
		double alpha = 1;
		double TexZ = 0;
		uint32_t GlowColor = 0;
		float GlowHeight = 0;
		FTextureID Texture;
		FTextureID skyTexture[2];
		TextureManipulation TextureFx;
	};

	splane planes[2];
	FLevelLocals* Level = nullptr;
	sectorextra_t* e = nullptr;
	secplane_t floorplane, ceilingplane;
	DVector2 centerspot;
	// A view into the level's line pointer buffer.
	line_t** Lines = nullptr;
	int LinesCount = 0;
	sector_t* heightsec = nullptr;
	uint32_t SpecialColors[5] = { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF };
	uint32_t AdditiveColors[5] = {};
	FColormap Colormap;
	int sky = 0;
	int validcount = 0;
	int colormapNumber = 0;
	uint32_t bottommap = 0, midmap = 0, topmap = 0;
	// Next to the light on one cache line: a lightning flash reads both of
	// every sector of the level.
	int special = 0;
	int16_t lightlevel = 0;
	uint16_t MoreFlags = 0;
	uint32_t Flags = 0;
	int Portals[2] = {};
	int PortalGroup = 0;
	// The renderers' groups of the floor and ceiling portals; null for none.
	FSectorPortalGroup* portals[2] = {};
	int sectornum = 0;
	float reflect[2] = {};
	TArray<subsector_t*> subsectors;
	// The flat vertex buffer's blocks of the floor and ceiling: first vertex
	// and count, and the plane heights the vertices were last built for,
	// per pipeline slot of the buffer.
	int vboindex[2] = {};
	int vbocount[2] = {};
	double vboheight[2][2] = {};
	// First index of the floor and ceiling; slots 2 and 3: the sector drawn
	// at its height sector's floor and ceiling.
	int iboindex[4] = {};
	int ibocount = -1;
	bool HasLightmaps = false;
	AActor* SoundTarget = nullptr;
	AActor* thinglist = nullptr;
	double gravity = 1.0;
	DThinker* floordata = nullptr;
	DThinker* ceilingdata = nullptr;
	DThinker* lightingdata = nullptr;
	// The renderer's interpolations of the moving and scrolling planes, by
	// the positions below; made on first use (SetInterpolation). Read
	// through GC::ReadBarrier.
	DInterpolation* interpolations[4] = {};
	void* touching_thinglist = nullptr;
	AActor* SecActTarget = nullptr;
	double friction = 0.90625;
	double movefactor = 0.03125;
	int terrainnum[2] = { -1, -1 };
	FName SeqName;
	int16_t seqType = -1;
	int8_t soundtraversed = 0;
	int8_t stairlock = 0;
	int prevsec = -1, nextsec = -1;
	FName damagetype;
	int damageamount = 0;
	int16_t damageinterval = 0;
	int16_t leakydamage = 0;
	uint16_t ZoneNumber = 0xFFFF;
	int healthfloor = 0, healthceiling = 0, health3d = 0;
	int healthfloorgroup = 0, healthceilinggroup = 0, health3dgroup = 0;
	// Set by CheckOverlap: a flat floor stands above a flat ceiling.
	bool PlanesOverlap = false;
	// A door the renderers draw see-through (a sector 1 unit above its
	// neighbours with no lower textures towards them).
	bool transdoor = false;
	double transdoorheight = 0;

	void SetPlaneTexZ(int pos, double value) { planes[pos].TexZ = value; }
	// The same for a plane that moves in a running level: with dirty, the
	// vertex heights of the sector and of the sectors attached to it are
	// rebuilt (level/map_record_geometry.cpp).
	void SetPlaneTexZ(int pos, double value, bool dirty);
	void MarkVerticesDirty();
	// Moves the plane's texture height and marks what depends on it
	// (simulation/specials/movers/plane_moves.cpp).
	void AddPlaneTexZ(int pos, double delta);
	// One step of a floor or ceiling mover toward the plane distance dest
	// (simulation/specials/movers/plane_moves.cpp). crush: damage per crush,
	// -1 for none; direction 1 up, -1 down.
	EMoveOutcome MoveFloor(double speed, double dest, int crush, int direction, bool hexencrush, bool instant = false);
	EMoveOutcome MoveCeiling(double speed, double dest, int crush, int direction, bool hexencrush);
	bool MoveAttached(int crush, double move, int floorOrCeiling, bool resetfailed, bool instant = false);
	// The plane's interpolation (a position above), made on first use, with
	// one more reference for the caller; a plane's made with attach also
	// carries those of what moves with it. Null for other positions
	// (level/interpolations.cpp).
	DInterpolation* SetInterpolation(int position, bool attach);
	// Neighbour searches (simulation/specials/movers/sector_queries.cpp):
	// heights of the planes around the sector, v receiving the vertex where
	// the answer was measured. Neighbours are across two-sided lines.
	double FindLowestFloorSurrounding(vertex_t** v = nullptr) const;
	double FindHighestFloorSurrounding(vertex_t** v = nullptr) const;
	double FindLowestCeilingSurrounding(vertex_t** v = nullptr) const;
	double FindHighestCeilingSurrounding(vertex_t** v = nullptr) const;
	double FindNextHighestFloor(vertex_t** v = nullptr) const;
	double FindNextLowestFloor(vertex_t** v = nullptr) const;
	double FindNextHighestCeiling(vertex_t** v = nullptr) const;
	double FindNextLowestCeiling(vertex_t** v = nullptr) const;
	double FindHighestFloorPoint(vertex_t** v = nullptr) const;
	double FindLowestCeilingPoint(vertex_t** v = nullptr) const;
	double FindShortestTextureAround() const;
	double FindShortestUpperAround() const;
	sector_t* FindModelFloorSector(double height) const;
	sector_t* FindModelCeilingSector(double height) const;
	int FindMinSurroundingLight(int max) const;
	// The special between the sector and a record, or from a model sector
	// (simulation/specials/movers/sector_queries.cpp): special, damage and
	// the special-related flag bits; the other flags stay.
	void GetSpecial(secspecial_t* record) const;
	void SetSpecial(const secspecial_t* record);
	void TransferSpecial(const sector_t* model);
	// The colour map's light colour and desaturation, its fade colour, its
	// fog density; the colours recalculate the lights of the 3D floors that
	// show this sector (simulation/specials/movers/sector_properties.cpp).
	void SetColor(uint32_t color, int desaturation);
	void SetFade(uint32_t color);
	void SetFogDensity(int density);
	// Every force field of the sector's two-sided lines goes, with its
	// blocking and its middle textures.
	void RemoveForceField();
	// The point of the sector's outline nearest to pos; (0, 0) for a sector
	// without lines.
	void ClosestPoint(const DVector2& pos, DVector2& out) const;
	// Whether other's floor (ceiling) moves with this sector's
	// (simulation/specials/movers/linked_sectors.cpp).
	bool IsLinked(sector_t* other, bool ceiling) const;
	double GetPlaneTexZ(int pos) const { return planes[pos].TexZ; }
	FTextureID GetTexture(int pos) const { return planes[pos].Texture; }
	void SetTexture(int pos, FTextureID texture) { planes[pos].Texture = texture; }
	void SetAlpha(int pos, double value) { planes[pos].alpha = value; }
	void SetXScale(int pos, double value) { planes[pos].xform.xScale = value; }
	void SetYScale(int pos, double value) { planes[pos].xform.yScale = value; }
	void CheckOverlap();
	// The light of the floor or ceiling: the plane's own when its light is
	// absolute, else the sector's plus the plane's offset.
	int GetFloorLight() const;
	int GetCeilingLight() const;
	// The glow colours of the ceiling (top) and floor (bottom) for walls,
	// four floats each with the glow height last; whether anything glows
	// (level/wall_light.cpp).
	bool GetWallGlow(float* top, float* bottom);
	// The light level of a sprite at pos, raised towards full brightness the
	// nearer it is to a glowing floor (level/wall_light.cpp).
	int CheckSpriteGlow(int lightlevel, const DVector3& pos);
	// The plane's sector portal when it can be used now, else null
	// (simulation/specials/sector_portals.cpp).
	FSectorPortal* ValidatePortal(int which);
	// Runs the sector's actions that answer the activation for the actor
	// (simulation/specials/sector_actions.cpp); true when one did.
	bool TriggerSectorActions(AActor* thing, int activation);
	// Whether standing at the spot would hurt: a damaging sector or floor
	// terrain (simulation/specials/sector_hazards.cpp).
	bool IsDangerous(double x, double y, double z, double height);
	// The plane shows and leads nowhere any more.
	void ClearPortal(int plane)
	{
		Portals[plane] = 0;
		portals[plane] = nullptr;
	}
};

enum
{
	WALLF_ABSLIGHTING = 0x1,
	WALLF_NOFAKECONTRAST = 0x4,
	WALLF_POLYOBJ = 0x40,
	WALLF_LIGHT_FOG = 0x100,
	WALLF_ABSLIGHTING_TIER = 0x200,
	// The tier is drawn see-through in this frame's out-of-bounds view.
	WALLF_DITHERTRANS_TOP = 0x2000,
	WALLF_DITHERTRANS_MID = 0x4000,
	WALLF_DITHERTRANS_BOTTOM = 0x8000,
};

struct side_t
{
	enum ETexpart
	{
		top = 0,
		mid = 1,
		bottom = 2,
	};

	struct part
	{
		double xOffset = 0, yOffset = 0;
		double xScale = 1, yScale = 1;
		// The renderer's scroll interpolation, while a mover scrolls the
		// part. Read through GC::ReadBarrier.
		DInterpolation* interpolation = nullptr;
		int flags = 0;
		FTextureID texture;
		uint32_t SpecialColors[2] = { 0xFFFFFFFF, 0xFFFFFFFF };
		uint32_t AdditiveColor = 0;
		int skew = 0;
		TextureManipulation TextureFx;
	};

	sector_t* sector = nullptr;
	// The head of the decals stuck to the side.
	DObject* AttachedDecals = nullptr;
	part textures[3];
	line_t* linedef = nullptr;
	int LeftSide = -1, RightSide = -1;
	uint16_t TexelLength = 0;
	int16_t Light = 0;
	int16_t TierLights[3] = {};
	uint16_t Flags = 0;
	// Draws of the dithered middle tier left (side flag 0x4000).
	int dithertranscount = 0;
	int UDMFIndex = 0;
	struct FLightNode* lighthead = nullptr;
	// The side's run of lightmap surfaces, in the level's lightmap data.
	LightmapSurface* lightmap = nullptr;
	TArray<seg_t*> segs;
	int sidenum = 0;

	void SetTexture(int which, FTextureID texture) { textures[which].texture = texture; }
	FTextureID GetTexture(int which) const { return textures[which].texture; }
	void SetTextureXOffset(int which, double value) { textures[which].xOffset = value; }
	void SetTextureYOffset(int which, double value) { textures[which].yOffset = value; }
	void SetTextureXScale(int which, double value) { textures[which].xScale = value; }
	void SetTextureYScale(int which, double value) { textures[which].yScale = value; }
	int Index() const { return sidenum; }
	// The light level of a tier (top, mid, bottom) from the sector's base
	// light; the fake contrast goes to fakecontrast when given, else into
	// the result (level/wall_light.cpp).
	int GetLightLevel(bool foggy, int baselight, int part, bool noabsolute, int* fakecontrast) const;
	// The part's scroll interpolation, made on first use, with one more
	// reference for the caller; Stop gives one back (level/interpolations.cpp).
	DInterpolation* SetInterpolation(int position);
	void StopInterpolation(int position);
};

enum
{
	ML_BLOCKING = 0x1,
	ML_TWOSIDED = 0x4,
	// Unpegged from the other side's planes: an upper texture hangs from the
	// sector's own ceiling, and so does a lower one, as if its wall ran down
	// from that ceiling. A middle texture unpegged at the bottom stands on the
	// floor.
	ML_DONTPEGTOP = 0x8,
	ML_DONTPEGBOTTOM = 0x10,
	// The automap shows the line: the renderers saw it.
	ML_MAPPED = 0x100,
	ML_ADDTRANS = 0x400,
	// The side a point lies on is decided by the precise test (the
	// point-on-line compatibility option).
	ML_FIXEDSIDETEST = 0x800,
	ML_ZONEBOUNDARY = 0x10000,
	ML_CLIP_MIDTEX = 0x80000,
	ML_WRAP_MIDTEX = 0x100000,
	ML_CHECKSWITCHRANGE = 0x400000,
	ML_SECRET = 0x20,
	ML_REPEAT_SPECIAL = 0x200,
	ML_MONSTERSCANACTIVATE = 0x2000,
	ML_FIRSTSIDEONLY = 0x800000,
};

// Activation bits of lines (line_t::activation), also the activation type of
// one attempt.
enum : uint32_t
{
	SPAC_Cross = 0x1,
	SPAC_Use = 0x2,
	SPAC_MCross = 0x4,
	SPAC_Impact = 0x8,
	SPAC_Push = 0x10,
	SPAC_PCross = 0x20,
	SPAC_UseThrough = 0x40,
	SPAC_AnyCross = 0x80,
	SPAC_MUse = 0x100,
	SPAC_MPush = 0x200,
	SPAC_UseBack = 0x400,
	SPAC_Damage = 0x800,
	SPAC_Death = 0x1000,
	SPAC_Walking = 0x2000,
};

// Bounding box order: top (largest y), bottom, left (smallest x), right.
enum
{
	BOXTOP,
	BOXBOTTOM,
	BOXLEFT,
	BOXRIGHT,
};

// The two corners of a bounding box that bound its silhouette as seen from
// a point, as indices into the box above, by where the point lies: row
// (above, level with, below the box) * 4 + column (left of, over, right of
// it). Entry 5, inside the box, and the unused entries 3 and 7 are zero.
inline constexpr uint8_t BoxSilhouetteCorners[11][4] = {
	{ BOXRIGHT, BOXTOP, BOXLEFT, BOXBOTTOM },
	{ BOXRIGHT, BOXTOP, BOXLEFT, BOXTOP },
	{ BOXRIGHT, BOXBOTTOM, BOXLEFT, BOXTOP },
	{ 0, 0, 0, 0 },
	{ BOXLEFT, BOXTOP, BOXLEFT, BOXBOTTOM },
	{ 0, 0, 0, 0 },
	{ BOXRIGHT, BOXBOTTOM, BOXRIGHT, BOXTOP },
	{ 0, 0, 0, 0 },
	{ BOXLEFT, BOXTOP, BOXRIGHT, BOXBOTTOM },
	{ BOXLEFT, BOXBOTTOM, BOXRIGHT, BOXBOTTOM },
	{ BOXLEFT, BOXBOTTOM, BOXRIGHT, BOXTOP },
};

struct line_t
{
	vertex_t* v1 = nullptr;
	vertex_t* v2 = nullptr;
	DVector2 delta;
	uint32_t flags = 0;
	uint32_t flags2 = 0;
	uint32_t activation = 0;
	int special = 0;
	int args[5] = {};
	double alpha = 1.0;
	side_t* sidedef[2] = {};
	double bbox[4] = {};
	sector_t* frontsector = nullptr;
	sector_t* backsector = nullptr;
	int validcount = 0;
	int locknumber = 0;
	int portalindex = -1;
	int portaltransferred = -1;
	int automapstyle = 0;
	int health = 0;
	int healthgroup = 0;
	int index = 0;

	// Recomputes delta and bbox from the vertices.
	void AdjustLine();
	int Index() const { return index; }
};

struct seg_t
{
	vertex_t* v1 = nullptr;
	vertex_t* v2 = nullptr;
	side_t* sidedef = nullptr;
	line_t* linedef = nullptr;
	sector_t* frontsector = nullptr;
	sector_t* backsector = nullptr;
	seg_t* PartnerSeg = nullptr;
	subsector_t* Subsector = nullptr;
	float sidefrac = 0;
	int segnum = 0;
};

// The subsectors that a subsector's outline, moved through a plane portal,
// covers on the far side.
struct FPortalCoverage
{
	TArray<uint32_t> subsectorIndices;
	int count = 0;
};

// subsector_t::flags.
enum
{
	// The automap shows it: the renderers saw it.
	SSECF_SEEN = 2,
	// A polyobject's origin subsector: the renderers leave it out.
	SSECF_POLYORG = 4,
};

struct subsector_t
{
	sector_t* sector = nullptr;
	// The polyobject pieces standing in this subsector.
	FPolyNode* polys = nullptr;
	// Their mini BSP, built on first use (simulation/specials/polyobject_bsp).
	FMiniBSP* BSP = nullptr;
	seg_t* firstline = nullptr;
	sector_t* render_sector = nullptr;
	void* section = nullptr;
	int subsectornum = 0;
	uint32_t numlines = 0;
	uint16_t flags = 0;
	int16_t mapsection = 0;
	double bbox[4] = {};
	int validcount = 0;
	uint8_t hacked = 0;
	// Runs 0 and 1 of the subsector's lightmap surfaces.
	LightmapSurface* lightmap[2] = {};
	// Floor and ceiling.
	FPortalCoverage portalcoverage[2];

	void BuildPolyBSP();
};

struct node_t
{
	int x = 0, y = 0, dx = 0, dy = 0;
	float bbox[2][4] = {};
	float len = 0;
	int nodenum = 0;
	// A child whose lowest bit is set is a subsector.
	void* children[2] = {};
};

// The subsector of the tree under root that holds the 16.16 point. The
// differences wrap as the fixed-point arithmetic always did: for a point more
// than 32768 units from a partition (a thing a script threw far out of the
// map) an int difference would overflow. The 64-bit cross product puts a
// point on a partition into the same child on every machine of a network game.
inline subsector_t* SubsectorOfFixedPoint(const node_t* root, int32_t x, int32_t y)
{
	const void* child = root;
	while (!(uintptr_t(child) & 1))
	{
		const node_t* node = static_cast<const node_t*>(child);
		const int32_t dy = int32_t(uint32_t(y) - uint32_t(node->y));
		const int32_t dx = int32_t(uint32_t(node->x) - uint32_t(x));
		const int64_t cross = int64_t(dy) * node->dx + int64_t(dx) * node->dy;
		child = node->children[int32_t(cross >> 32) > 0 ? 1 : 0];
	}
	return reinterpret_cast<subsector_t*>(uintptr_t(child) & ~uintptr_t(1));
}

struct FMapThing
{
	int thingid = 0;
	DVector3 pos;
	int16_t angle = 0;
	uint16_t SkillFilter = 0;
	uint16_t ClassFilter = 0;
	int16_t EdNum = 0;
	EditorNumberEntry* info = nullptr;
	uint32_t flags = 0;
	int special = 0;
	int args[5] = {};
	int Conversation = 0;
	double Gravity = 1;
	double Alpha = -1;
	uint32_t fillcolor = 0;
	float ScaleX = 0, ScaleY = 0;
	double Health = 1;
	int score = 0;
	int16_t pitch = 0;
	int16_t roll = 0;
	uint32_t RenderStyle = 19;
	int FloatbobPhase = -1;
	int friendlyseeblocks = 0;
	FName arg0str;
};

// Engine map-thing flags.
enum
{
	MTF_AMBUSH = 0x0008,
	MTF_CLASS1 = 0x0020,
	MTF_CLASS2 = 0x0040,
	MTF_CLASS3 = 0x0080,
	MTF_SINGLE = 0x0100,
	MTF_COOPERATIVE = 0x0200,
	MTF_DEATHMATCH = 0x0400,
	MTF_SHADOW = 0x0800,
	MTF_ALTSHADOW = 0x1000,
	MTF_FRIENDLY = 0x2000,
	MTF_STANDSTILL = 0x4000,
};

struct zone_t
{
	ReverbContainer* Environment = nullptr;
};

struct FBlockmap
{
	TArray<int> blockmaplump;
	// Points at word 4 of blockmaplump: one list offset per cell.
	int* blockmap = nullptr;
	int bmapwidth = 0;
	int bmapheight = 0;
	double bmaporgx = 0;
	double bmaporgy = 0;
	// One actor-link head per cell.
	TArray<void*> blocklinks;

	bool VerifyBlockMap(int count, unsigned numlines);
	bool isValid() const { return blockmap != nullptr; }
	void Clear()
	{
		blockmaplump.Clear();
		blockmap = nullptr;
		blocklinks.Clear();
		bmapwidth = bmapheight = 0;
	}
};

// Stamped on lines and polyobjects by a pass that must not report one twice;
// two line walks must never interleave.
extern int validcount;
