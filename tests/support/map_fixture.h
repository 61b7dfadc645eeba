#pragma once
// Byte-exact binary map lumps (Doom and Hexen layouts), text maps and whole
// map WADs for tests, built from a short description. Raw lumps of any name
// and content can be placed anywhere, so broken orders, truncated records and
// lumps the loader does not know can be made as easily as sound maps.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace testsupport
{

struct MapVertexDef
{
	int16_t x = 0, y = 0;
};

struct MapSectorDef
{
	int16_t floor = 0, ceiling = 128;
	std::string floorTexture = "FLOOR0_1", ceilingTexture = "CEIL1_1";
	int16_t light = 160, special = 0, tag = 0;
};

struct MapSideDef
{
	int16_t xOffset = 0, yOffset = 0;
	std::string top = "-", bottom = "-", middle = "-";
	int16_t sector = 0;
};

// One line in either layout: the Doom layout uses type and tag, the Hexen
// layout special and args.
struct MapLineDef
{
	uint16_t v1 = 0, v2 = 0;
	uint16_t flags = 0;
	int16_t type = 0, tag = 0;
	uint8_t special = 0;
	uint8_t args[5] = {};
	uint16_t front = 0, back = 0xFFFF;
};

struct MapThingDef
{
	int16_t tid = 0, x = 0, y = 0, z = 0, angle = 0, type = 1;
	uint16_t flags = 7;
	uint8_t special = 0;
	uint8_t args[5] = {};
};

class MapBuilder
{
public:
	enum Format { Doom, Hexen };
	explicit MapBuilder(Format format = Doom) : format(format) {}

	int vertex(int16_t x, int16_t y);
	int sector(const MapSectorDef& sector = {});
	int side(const MapSideDef& side);
	int line(const MapLineDef& line);
	int thing(const MapThingDef& thing);

	// A closed rectangle facing inwards with a sector of its own; returns
	// the sector.
	int room(int16_t x, int16_t y, int16_t width, int16_t height, const MapSectorDef& sector = {});
	// `count` square rooms in a row, each joined to the next by a two-sided
	// line with the given flags; returns the first sector. Two rooms are a
	// pair of joined rooms. A joining line has the later room in front,
	// unless earlierInFront (as stairs and other walks along a row of rooms
	// expect: each line faces the next room).
	int chain(int count, int16_t size = 128, uint16_t joinFlags = 0, const MapSectorDef& sector = {},
		bool earlierInFront = false);
	// Shapes of damaged or special geometry for the node builder:
	// a one-sided line of the sector standing alone in the void;
	void voidLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int sector);
	// a second one-sided line over an existing line's vertices (the
	// overlapping segs of a badly joined map), facing the given sector;
	void overlappingLine(int line, int sector);
	// a Hexen polyobject: a square outline facing out, its first line a
	// Polyobj_StartLine (special 1) for the number, drawn at (x, y) in the
	// given sector, with its anchor thing (9300) at the square's middle and
	// a start spot (9301) at (spotX, spotY). Returns the first line.
	int polyobject(int number, int16_t x, int16_t y, int16_t size, int sector, int16_t spotX, int16_t spotY);

	std::vector<uint8_t> vertexesLump() const;
	std::vector<uint8_t> sectorsLump() const;
	std::vector<uint8_t> sidedefsLump() const;
	std::vector<uint8_t> linedefsLump() const;
	std::vector<uint8_t> thingsLump() const;

	// The map's lumps under a label, in the usual order: label, THINGS,
	// LINEDEFS, SIDEDEFS, VERTEXES, SECTORS, then `extra` (name and bytes,
	// e.g. REJECT, BLOCKMAP, BEHAVIOR). A Hexen map gets an empty BEHAVIOR
	// unless extra has one.
	void addTo(WadBuilder& wad, const std::string& label,
		const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {}) const;
	std::vector<uint8_t> wad(const std::string& label,
		const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {}) const;
	// The map's lumps under a label with the three node lumps in their
	// places, between VERTEXES and SECTORS.
	void addWithNodesTo(WadBuilder& wad, const std::string& label, const std::vector<uint8_t>& segs,
		const std::vector<uint8_t>& subsectors, const std::vector<uint8_t>& nodes) const;

	Format format;
	std::vector<MapVertexDef> vertices;
	std::vector<MapSectorDef> sectors;
	std::vector<MapSideDef> sides;
	std::vector<MapLineDef> lines;
	std::vector<MapThingDef> things;
};

// A TEXTMAP lump: the namespace statement and blocks of key = value pairs
// (values written as given, so strings carry their quotes).
class TextMapBuilder
{
public:
	explicit TextMapBuilder(const std::string& nameSpace = "Orvik") : nameSpace(nameSpace) {}
	TextMapBuilder& block(const std::string& type, const std::vector<std::pair<std::string, std::string>>& keys);
	std::string build() const;

private:
	std::string nameSpace;
	std::string blocks;
};

// A text map under a label: label, TEXTMAP, the extra lumps in order, then
// ENDMAP unless `end` is false (a map the loader must refuse).
void addTextMap(WadBuilder& wad, const std::string& label, const std::string& textmap,
	const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {}, bool end = true);

// Bytes of an 8-character name field.
void putName(std::vector<uint8_t>& out, const std::string& name);


// A LIGHTMAP lump: the header, probes, surfaces, texture coordinates and
// texels, zlib-compressed as the lump stores them. The counts written are
// the sizes of the lists unless overridden, so a lump can claim more than
// it holds.
struct LightmapProbeDef
{
	float x = 0, y = 0, z = 0, red = 1, green = 1, blue = 1;
};

struct LightmapSurfaceDef
{
	uint32_t type = 1, element = 0, controlSector = 0xFFFFFFFF, texture = 0, firstCoord = 0;
};

class LightmapBuilder
{
public:
	int32_t version = 0;
	uint16_t textureSize = 2;
	uint16_t textureCount = 1;
	std::vector<LightmapProbeDef> probes;
	std::vector<LightmapSurfaceDef> surfaces;
	std::vector<std::pair<float, float>> coords = { { 0, 0 } };
	// Overrides of the counts in the header; -1 writes the list's size.
	int64_t probeCount = -1, surfaceCount = -1, coordCount = -1;
	// Texels written; -1 writes textureSize² x textureCount of them.
	int64_t texelCount = -1;

	std::vector<uint8_t> uncompressed() const;
	std::vector<uint8_t> lump() const;
};

}
