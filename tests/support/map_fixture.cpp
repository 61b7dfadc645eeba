#include "map_fixture.h"

#include <zlib.h>

#include <cstring>

namespace testsupport
{

void putName(std::vector<uint8_t>& out, const std::string& name)
{
	for (size_t i = 0; i < 8; i++) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

int MapBuilder::vertex(int16_t x, int16_t y)
{
	vertices.push_back({ x, y });
	return int(vertices.size() - 1);
}

int MapBuilder::sector(const MapSectorDef& sector)
{
	sectors.push_back(sector);
	return int(sectors.size() - 1);
}

int MapBuilder::side(const MapSideDef& side)
{
	sides.push_back(side);
	return int(sides.size() - 1);
}

int MapBuilder::line(const MapLineDef& line)
{
	lines.push_back(line);
	return int(lines.size() - 1);
}

int MapBuilder::thing(const MapThingDef& thing)
{
	things.push_back(thing);
	return int(things.size() - 1);
}

int MapBuilder::room(int16_t x, int16_t y, int16_t width, int16_t height, const MapSectorDef& sectorDef)
{
	const int s = sector(sectorDef);
	// Clockwise, so that every line's right (front) side faces the room.
	const int a = vertex(x, y);
	const int b = vertex(x, int16_t(y + height));
	const int c = vertex(int16_t(x + width), int16_t(y + height));
	const int d = vertex(int16_t(x + width), y);
	const int corners[5] = { a, b, c, d, a };
	for (int i = 0; i < 4; i++)
	{
		MapLineDef wall;
		wall.v1 = uint16_t(corners[i]);
		wall.v2 = uint16_t(corners[i + 1]);
		wall.flags = 1;
		wall.front = uint16_t(side({ 0, 0, "-", "-", "STARTAN2", int16_t(s) }));
		line(wall);
	}
	return s;
}

void MapBuilder::voidLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int sector)
{
	MapLineDef wall;
	wall.v1 = uint16_t(vertex(x1, y1));
	wall.v2 = uint16_t(vertex(x2, y2));
	wall.flags = 1;
	wall.front = uint16_t(side({ 0, 0, "-", "-", "STARTAN2", int16_t(sector) }));
	line(wall);
}

void MapBuilder::overlappingLine(int over, int sector)
{
	MapLineDef wall = lines[size_t(over)];
	wall.flags = 1;
	wall.front = uint16_t(side({ 0, 0, "-", "-", "STARTAN2", int16_t(sector) }));
	wall.back = 0xFFFF;
	line(wall);
}

int MapBuilder::polyobject(int number, int16_t x, int16_t y, int16_t size, int sector, int16_t spotX, int16_t spotY)
{
	// Counter-clockwise, so that every line's front faces out of the square.
	const int a = vertex(x, y);
	const int b = vertex(int16_t(x + size), y);
	const int c = vertex(int16_t(x + size), int16_t(y + size));
	const int d = vertex(x, int16_t(y + size));
	const int corners[5] = { a, b, c, d, a };
	const int first = int(lines.size());
	for (int i = 0; i < 4; i++)
	{
		MapLineDef wall;
		wall.v1 = uint16_t(corners[i]);
		wall.v2 = uint16_t(corners[i + 1]);
		wall.flags = 1;
		if (i == 0)
		{
			wall.special = 1;
			wall.args[0] = uint8_t(number);
		}
		wall.front = uint16_t(side({ 0, 0, "-", "-", "STARTAN2", int16_t(sector) }));
		line(wall);
	}
	MapThingDef anchor;
	anchor.type = 9300;
	anchor.angle = int16_t(number);
	anchor.x = int16_t(x + size / 2);
	anchor.y = int16_t(y + size / 2);
	thing(anchor);
	MapThingDef spot = anchor;
	spot.type = 9301;
	spot.x = spotX;
	spot.y = spotY;
	thing(spot);
	return first;
}

int MapBuilder::chain(int count, int16_t size, uint16_t joinFlags, const MapSectorDef& sectorDef, bool earlierInFront)
{
	const int first = int(sectors.size());
	for (int i = 0; i < count; i++) sector(sectorDef);
	std::vector<int> bottom, top;
	for (int i = 0; i <= count; i++)
	{
		bottom.push_back(vertex(int16_t(i * size), 0));
		top.push_back(vertex(int16_t(i * size), size));
	}
	const auto wall = [&](int v1, int v2, int frontSector, int backSector, uint16_t flags) {
		MapLineDef def;
		def.v1 = uint16_t(v1);
		def.v2 = uint16_t(v2);
		def.flags = flags;
		if (backSector < 0)
		{
			def.front = uint16_t(side({ 0, 0, "-", "-", "STARTAN2", int16_t(frontSector) }));
		}
		else
		{
			def.front = uint16_t(side({ 0, 0, "-", "-", "-", int16_t(frontSector) }));
			def.back = uint16_t(side({ 0, 0, "-", "-", "-", int16_t(backSector) }));
		}
		line(def);
	};
	wall(bottom[0], top[0], first, -1, 1);
	for (int i = 0; i < count; i++)
	{
		wall(bottom[i + 1], bottom[i], first + i, -1, 1);
		wall(top[i], top[i + 1], first + i, -1, 1);
		if (i > 0 && earlierInFront) wall(top[i], bottom[i], first + i - 1, first + i, uint16_t(4 | joinFlags));
		else if (i > 0) wall(bottom[i], top[i], first + i, first + i - 1, uint16_t(4 | joinFlags));
	}
	wall(top[count], bottom[count], first + count - 1, -1, 1);
	return first;
}

std::vector<uint8_t> MapBuilder::vertexesLump() const
{
	std::vector<uint8_t> out;
	for (const auto& v : vertices)
	{
		putLE16(out, uint16_t(v.x));
		putLE16(out, uint16_t(v.y));
	}
	return out;
}

std::vector<uint8_t> MapBuilder::sectorsLump() const
{
	std::vector<uint8_t> out;
	for (const auto& s : sectors)
	{
		putLE16(out, uint16_t(s.floor));
		putLE16(out, uint16_t(s.ceiling));
		putName(out, s.floorTexture);
		putName(out, s.ceilingTexture);
		putLE16(out, uint16_t(s.light));
		putLE16(out, uint16_t(s.special));
		putLE16(out, uint16_t(s.tag));
	}
	return out;
}

std::vector<uint8_t> MapBuilder::sidedefsLump() const
{
	std::vector<uint8_t> out;
	for (const auto& s : sides)
	{
		putLE16(out, uint16_t(s.xOffset));
		putLE16(out, uint16_t(s.yOffset));
		putName(out, s.top);
		putName(out, s.bottom);
		putName(out, s.middle);
		putLE16(out, uint16_t(s.sector));
	}
	return out;
}

std::vector<uint8_t> MapBuilder::linedefsLump() const
{
	std::vector<uint8_t> out;
	for (const auto& l : lines)
	{
		putLE16(out, l.v1);
		putLE16(out, l.v2);
		putLE16(out, l.flags);
		if (format == Doom)
		{
			putLE16(out, uint16_t(l.type));
			putLE16(out, uint16_t(l.tag));
		}
		else
		{
			out.push_back(l.special);
			out.insert(out.end(), l.args, l.args + 5);
		}
		putLE16(out, l.front);
		putLE16(out, l.back);
	}
	return out;
}

std::vector<uint8_t> MapBuilder::thingsLump() const
{
	std::vector<uint8_t> out;
	for (const auto& t : things)
	{
		if (format == Hexen) putLE16(out, uint16_t(t.tid));
		putLE16(out, uint16_t(t.x));
		putLE16(out, uint16_t(t.y));
		if (format == Hexen) putLE16(out, uint16_t(t.z));
		putLE16(out, uint16_t(t.angle));
		putLE16(out, uint16_t(t.type));
		putLE16(out, t.flags);
		if (format == Hexen)
		{
			out.push_back(t.special);
			out.insert(out.end(), t.args, t.args + 5);
		}
	}
	return out;
}

void MapBuilder::addTo(WadBuilder& wad, const std::string& label,
	const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra) const
{
	wad.marker(label)
		.lump("THINGS", thingsLump())
		.lump("LINEDEFS", linedefsLump())
		.lump("SIDEDEFS", sidedefsLump())
		.lump("VERTEXES", vertexesLump())
		.lump("SECTORS", sectorsLump());
	bool hasBehavior = false;
	for (const auto& [name, bytes] : extra)
	{
		wad.lump(name, bytes);
		hasBehavior |= name == "BEHAVIOR";
	}
	// The smallest module there is: the old header, a directory without
	// scripts or strings.
	std::vector<uint8_t> emptyModule(32, 0);
	emptyModule[0] = 'A';
	emptyModule[1] = 'C';
	emptyModule[2] = 'S';
	emptyModule[4] = 8;
	if (format == Hexen && !hasBehavior) wad.lump("BEHAVIOR", emptyModule);
}

std::vector<uint8_t> MapBuilder::wad(const std::string& label,
	const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra) const
{
	WadBuilder builder;
	addTo(builder, label, extra);
	return builder.build();
}

void MapBuilder::addWithNodesTo(WadBuilder& wad, const std::string& label, const std::vector<uint8_t>& segs,
	const std::vector<uint8_t>& subsectors, const std::vector<uint8_t>& nodes) const
{
	wad.marker(label)
		.lump("THINGS", thingsLump())
		.lump("LINEDEFS", linedefsLump())
		.lump("SIDEDEFS", sidedefsLump())
		.lump("VERTEXES", vertexesLump())
		.lump("SEGS", segs)
		.lump("SSECTORS", subsectors)
		.lump("NODES", nodes)
		.lump("SECTORS", sectorsLump());
}

TextMapBuilder& TextMapBuilder::block(const std::string& type,
	const std::vector<std::pair<std::string, std::string>>& keys)
{
	blocks += type + "\n{\n";
	for (const auto& [key, value] : keys) blocks += "  " + key + " = " + value + ";\n";
	blocks += "}\n";
	return *this;
}

void addTextMap(WadBuilder& wad, const std::string& label, const std::string& textmap,
	const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra, bool end)
{
	wad.marker(label).lump("TEXTMAP", textmap);
	for (const auto& [name, bytes] : extra) wad.lump(name, bytes);
	if (end) wad.marker("ENDMAP");
}

std::string TextMapBuilder::build() const
{
	return "namespace = \"" + nameSpace + "\";\n" + blocks;
}


std::vector<uint8_t> LightmapBuilder::uncompressed() const
{
	std::vector<uint8_t> out;
	auto put32 = [&out](uint32_t value) {
		for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
	};
	auto put16 = [&out](uint16_t value) {
		out.push_back(uint8_t(value));
		out.push_back(uint8_t(value >> 8));
	};
	auto putFloat = [&put32](float value) {
		uint32_t bits;
		memcpy(&bits, &value, 4);
		put32(bits);
	};
	put32(uint32_t(version));
	put16(textureSize);
	put16(textureCount);
	put32(uint32_t(surfaceCount >= 0 ? surfaceCount : int64_t(surfaces.size())));
	put32(uint32_t(coordCount >= 0 ? coordCount : int64_t(coords.size())));
	put32(uint32_t(probeCount >= 0 ? probeCount : int64_t(probes.size())));
	put32(0);
	for (const LightmapProbeDef& probe : probes)
	{
		for (float value : { probe.x, probe.y, probe.z, probe.red, probe.green, probe.blue }) putFloat(value);
	}
	for (const LightmapSurfaceDef& surface : surfaces)
	{
		for (uint32_t value : { surface.type, surface.element, surface.controlSector, surface.texture, surface.firstCoord })
		{
			put32(value);
		}
	}
	for (auto [u, v] : coords)
	{
		putFloat(u);
		putFloat(v);
	}
	const int64_t texels = texelCount >= 0 ? texelCount : int64_t(textureSize) * textureSize * textureCount;
	for (int64_t i = 0; i < texels * 3; i++) put16(uint16_t(i));
	return out;
}

std::vector<uint8_t> LightmapBuilder::lump() const
{
	const std::vector<uint8_t> body = uncompressed();
	uLongf size = compressBound(uLong(body.size()));
	std::vector<uint8_t> out(size);
	compress2(out.data(), &size, body.data(), uLong(body.size()), Z_BEST_SPEED);
	out.resize(size);
	return out;
}

}
