#include "fixture_demo.h"

#include "game/demos/demos.h"
#include "game/network/tic_command.h"
#include "world/byte_stream.h"

namespace
{

constexpr int FixtureChunkId(const char (&name)[5])
{
	return int((uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
		(uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3])));
}

}

std::vector<uint8_t> WriteFixtureDemo(const FFixtureDemo& demo)
{
	const int tics = demo.tics > 0 ? demo.tics : 0;
	static const char userInfo[] = "\\name\\Bench";
	// Form and chunk heads, the header, the user info and, per tic, at most a
	// message byte and a whole packed command.
	std::vector<uint8_t> file(256 + size_t(tics) * (1 + MaxPackedUserCmd));
	uint8_t* out = file.data();

	WriteInt32(FixtureChunkId("FORM"), &out);
	uint8_t* formLength = out;
	WriteInt32(0, &out);
	WriteInt32(FixtureChunkId("QVEM"), &out);

	StartChunk(FixtureChunkId("QVHD"), &out);
	WriteInt16(DEMOGAMEVERSION, &out);
	WriteInt8(2, &out);
	WriteInt8(3, &out);
	WriteString("MAP01", &out);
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
