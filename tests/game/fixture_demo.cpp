#include "fixture_demo.h"

#include <cstring>
#include <iterator>

#include "game/demos/demos.h"
#include "game/network/tic_command.h"
#include "world/byte_stream.h"
#include "world/net_command_stream.h"

namespace
{

constexpr int FixtureChunkId(const char (&name)[5])
{
	return int((uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
		(uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3])));
}

// One stretch of the route: its command holds until the tic named.
struct FRouteStretch
{
	int untilTic;
	int16_t forwardmove;
	int16_t sidemove;
	int16_t yaw;
	uint32_t buttons;
};

// Running forward is 12800, walking 6400; a yaw of 2048 a tic turns left by
// 180 degrees in sixteen tics. Down the steps of the start room's hall the
// player is in the air and slides far: the route stops on the flat floor
// beyond and walks on to the door east of it, which it opens with the use
// key, walks through and fires; then it turns, waits and opens the door once
// more from the other side, so that the door is moving at tic 1000, walks back
// through and fires again. Its shots wake the monsters that hear them, which
// come for the player as he stands: he plays in god mode, or the zombies
// would kill him before the level time of the end state.
constexpr FRouteStretch Route[] = {
	{ 20, 0, 0, 0, 0 },
	{ 60, 0, 0, 0, FixtureAttackButton },
	{ 70, 0, 0, 0, 0 },
	{ 102, 12800, 0, 0, 0 },
	{ 150, 0, 0, 0, 0 },
	{ 190, 6400, 0, 0, 0 },
	{ 196, 0, 0, 0, FixtureUseButton },
	{ 220, 0, 0, 0, 0 },
	{ 240, 6400, 0, 0, 0 },
	{ 270, 0, 0, 0, 0 },
	{ 300, 0, 0, 0, FixtureAttackButton },
	{ 310, 0, 0, 0, 0 },
	{ 326, 0, 0, 2048, 0 },
	{ 950, 0, 0, 0, 0 },
	{ 990, 6400, 0, 0, 0 },
	{ 996, 0, 0, 0, FixtureUseButton },
	{ 1020, 0, 0, 0, 0 },
	{ 1060, 6400, 0, 0, 0 },
	{ 1100, 0, 0, 0, 0 },
	{ 1140, 0, 0, 0, FixtureAttackButton },
	{ 1150, 0, 0, 0, 0 },
	{ 2100, 0, 0, 64, 0 },
};

}

usercmd_t FixtureRouteCommand(int tic)
{
	const FRouteStretch* stretch = std::begin(Route);
	while (stretch + 1 != std::end(Route) && tic >= stretch->untilTic)
	{
		stretch++;
	}
	usercmd_t cmd;
	cmd.forwardmove = stretch->forwardmove;
	cmd.sidemove = stretch->sidemove;
	cmd.yaw = stretch->yaw;
	cmd.buttons = stretch->buttons;
	return cmd;
}

std::vector<uint8_t> WriteFixtureDemo(const FFixtureDemo& demo)
{
	const int tics = demo.tics > 0 ? demo.tics : 0;
	static const char userInfo[] = "\\name\\Bench";
	// Form and chunk heads, the header, the user info, the map change and the
	// status screen's end, and per tic at most a message byte and a whole
	// packed command.
	std::vector<uint8_t> file(256 + strlen(demo.exitMap) + size_t(tics) * (1 + MaxPackedUserCmd));
	uint8_t* out = file.data();

	WriteInt32(FixtureChunkId("FORM"), &out);
	uint8_t* formLength = out;
	WriteInt32(0, &out);
	WriteInt32(FixtureChunkId("QVEM"), &out);

	StartChunk(FixtureChunkId("QVHD"), &out);
	WriteInt16(DEMOGAMEVERSION, &out);
	WriteInt8(2, &out);
	WriteInt8(3, &out);
	WriteString(demo.map, &out);
	WriteInt32(int32_t(demo.seed), &out);
	WriteInt8(0, &out);
	FinishChunk(&out);

	StartChunk(FixtureChunkId("UINF"), &out);
	WriteInt8(0, &out);
	for (const char* c = userInfo; *c != '\0'; c++)
	{
		WriteInt8(uint8_t(*c), &out);
	}
	FinishChunk(&out);

	StartChunk(FixtureChunkId("BODY"), &out);
	usercmd_t previous;
	usercmd_t cmd;
	cmd.forwardmove = FixtureDemoForwardMove;
	cmd.yaw = FixtureDemoYaw;
	for (int tic = 0; tic < tics; tic++)
	{
		if (demo.route)
		{
			cmd = FixtureRouteCommand(tic);
		}
		if (demo.route && tic == 0)
		{
			WriteInt8(NETCMD_GENERICCHEAT, &out);
			WriteInt8(uint8_t(FixtureRouteCheat), &out);
		}
		if (tic == demo.exitTic)
		{
			WriteInt8(NETCMD_CHANGEMAP, &out);
			WriteInt8(0, &out);
			WriteString(demo.exitMap, &out);
		}
		if (demo.exitTic >= 0 && tic == demo.exitTic + 35)
		{
			WriteInt8(NETCMD_ENDOFTIC, &out);
		}
		WriteUserCmdMessage(cmd, &previous, &out);
		previous = cmd;
	}
	WriteInt8(DEM_STOP, &out);
	FinishChunk(&out);

	const size_t size = size_t(out - file.data());
	WriteInt32(int32_t(uint32_t(size - 8) + demo.formLengthExcess), &formLength);
	file.resize(size);
	return file;
}
