// Writes a WAD whose MAP01 has a turning polyobject with line portals on its
// lines, for the ThreadSanitizer run of the software renderer's threads
// (scripts/tsan --engine), which translate their views through those
// portals while the polyobject code turns them between frames:
//   polyobject_portal_map_writer <file>
// The player starts facing the polyobject and runs the fixture demo's
// circle to the left, over a line that sets the polyobject turning for
// good. Exit status 0 when the file was written, 1 on a write error, 2 on
// bad use.
#include <cstdio>

#include "support/map_fixture.h"

using testsupport::MapBuilder;
using testsupport::MapLineDef;
using testsupport::MapThingDef;

namespace
{

constexpr uint8_t Polyobj_RotateLeft = 2;
constexpr uint8_t Line_SetIdentification = 121;
constexpr uint8_t Line_SetPortal = 156;
constexpr uint16_t TwoSidedLine = 4, RepeatableLine = 0x200;
constexpr uint16_t AllSkills = 7, SinglePlayer = 0x100;
constexpr uint8_t PortalDestinationId = 10;

std::vector<uint8_t> PolyobjectPortalMap()
{
	MapBuilder map(MapBuilder::Hexen);
	// Room enough for the demo's circle, some 650 units across.
	const int room = map.room(-256, -768, 1792, 2304);
	// The room's east wall is what the portals show.
	const int eastWall = int(map.lines.size()) - 2;
	map.lines[unsigned(eastWall)].special = Line_SetIdentification;
	map.lines[unsigned(eastWall)].args[0] = PortalDestinationId;

	// Drawn outside the room and moved to ahead of the player, big enough
	// to span several of the render threads' parts of the screen.
	const int first = map.polyobject(1, 3000, 3000, 384, room, 900, 300);
	for (int i = 1; i < 4; i++)
	{
		MapLineDef& line = map.lines[unsigned(first + i)];
		line.special = Line_SetPortal;
		line.args[0] = PortalDestinationId;
		line.args[1] = uint8_t(i);
	}

	// The line the circle crosses early: the polyobject turns left for good
	// (an angle of 255) at 16.
	MapLineDef trigger;
	trigger.v1 = uint16_t(map.vertex(-200, 64));
	trigger.v2 = uint16_t(map.vertex(800, 64));
	trigger.flags = TwoSidedLine | RepeatableLine;
	trigger.special = Polyobj_RotateLeft;
	trigger.args[0] = 1;
	trigger.args[1] = 16;
	trigger.args[2] = 255;
	trigger.front = uint16_t(map.side({ 0, 0, "-", "-", "-", int16_t(room) }));
	trigger.back = uint16_t(map.side({ 0, 0, "-", "-", "-", int16_t(room) }));
	map.line(trigger);

	MapThingDef start;
	start.type = 1;
	start.flags = AllSkills | SinglePlayer;
	map.thing(start);
	return map.wad("MAP01");
}

}

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: %s <file>\n", argv[0]);
		return 2;
	}
	const std::vector<uint8_t> bytes = PolyobjectPortalMap();
	FILE* file = fopen(argv[1], "wb");
	if (file == nullptr)
	{
		perror(argv[1]);
		return 1;
	}
	const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	if (fclose(file) != 0 || !written)
	{
		perror(argv[1]);
		return 1;
	}
	return 0;
}
