// Tic commands: the delta packing of a player's input, the tic-command
// record that carries it with the queued net commands, demo chunks, the
// saved form, and the refusal of records cut short or malformed.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/network/network.h"
#include "world/world_state.h"
#include "objects/serializer.h"
#include "../objects/objects_support.h"

namespace
{

using Bytes = std::vector<uint8_t>;
using objectstest::PrintCapture;

// A heap copy of exactly the given bytes, so that any read past them is
// caught by the address sanitizer.
struct ExactBuffer
{
	explicit ExactBuffer(const Bytes& bytes) : data(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]), size(bytes.size())
	{
		if (!bytes.empty())
		{
			memcpy(data.get(), bytes.data(), bytes.size());
		}
	}
	FByteReader Reader() const { return FByteReader(data.get(), size); }

	std::unique_ptr<uint8_t[]> data;
	size_t size;
};

Bytes Pack(const usercmd_t& cmd, const usercmd_t* basis, int* result = nullptr)
{
	uint8_t buffer[MaxPackedUserCmd + 8];
	uint8_t* cursor = buffer;
	const int written = PackUserCmd(cmd, basis, &cursor);
	if (result != nullptr)
	{
		*result = written;
	}
	EXPECT_EQ(written, cursor - buffer);
	return Bytes(buffer, cursor);
}

usercmd_t Command(uint32_t buttons, int16_t pitch, int16_t yaw, int16_t roll, int16_t forward, int16_t side, int16_t up)
{
	usercmd_t cmd;
	cmd.buttons = buttons;
	cmd.pitch = pitch;
	cmd.yaw = yaw;
	cmd.roll = roll;
	cmd.forwardmove = forward;
	cmd.sidemove = side;
	cmd.upmove = up;
	return cmd;
}

class TicCommands : public ::testing::Test
{
protected:
	void SetUp() override { Reset(); }
	void TearDown() override { Reset(); }

	static void Reset()
	{
		for (auto& playerCommands : netcmds)
		{
			for (ticcmd_t& cmd : playerCommands)
			{
				cmd = ticcmd_t();
			}
		}
		for (auto& playerSpecs : NetSpecs)
		{
			for (FDynamicBuffer& buffer : playerSpecs)
			{
				buffer.SetData(nullptr, 0);
			}
		}
		ticdup = 1;
		gametic = 0;
		demorecording = false;
	}
};

TEST_F(TicCommands, PackingAgainstOneBasis)
{
	const usercmd_t basis = Command(0, 0, 300, 0, 1000, -200, 0);
	struct Case
	{
		const char* what;
		usercmd_t cmd;
		Bytes packed;
		// What the receiver ends with, when not cmd itself.
		bool keepsBasisHighBits;
	};
	const Case cases[] = {
		{ "identical", basis, { 0x00 }, false },
		{ "buttons 0 to 0x80", Command(0x80, 0, 300, 0, 1000, -200, 0), { 0x01, 0x80, 0x01 }, false },
		{ "low buttons only", Command(0x05, 0, 300, 0, 1000, -200, 0), { 0x01, 0x05 }, false },
		{ "a change in bits 21-28 only", Command(0x10200000, 0, 300, 0, 1000, -200, 0), { 0x01, 0x80, 0x80, 0x80, 0x81 },
			false },
		{ "a change in bits 29-31 only", Command(0x40000000, 0, 300, 0, 1000, -200, 0), { 0x01, 0x80, 0x80, 0x80, 0x00 },
			true },
		{ "pitch 1 and roll 2, roll last", Command(0, 1, 300, 2, 1000, -200, 0), { 0x42, 0x00, 0x01, 0x00, 0x02 },
			false },
		{ "yaw", Command(0, 0, -300, 0, 1000, -200, 0), { 0x04, 0xFE, 0xD4 }, false },
		{ "negative forward move", Command(0, 0, 300, 0, -1, -200, 0), { 0x08, 0xFF, 0xFF }, false },
		{ "side move", Command(0, 0, 300, 0, 1000, 200, 0), { 0x10, 0x00, 0xC8 }, false },
		{ "up move", Command(0, 0, 300, 0, 1000, -200, -32768), { 0x20, 0x80, 0x00 }, false },
		{ "every field", Command(0x12345678, -1, 1, 2, 3, 4, 5),
			{ 0x7F, 0xF8, 0xAC, 0xD1, 0x91, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x02 },
			false },
	};
	for (const Case& c : cases)
	{
		int result = 0;
		const Bytes packed = Pack(c.cmd, &basis, &result);
		EXPECT_EQ(packed, c.packed) << c.what;
		EXPECT_EQ(result, int(c.packed.size())) << c.what;

		ExactBuffer buffer(packed);
		FByteReader reader = buffer.Reader();
		usercmd_t unpacked;
		EXPECT_EQ(UnpackUserCmd(unpacked, &basis, reader), int(packed.size())) << c.what;
		EXPECT_FALSE(reader.Failed()) << c.what;
		usercmd_t expected = c.cmd;
		if (c.keepsBasisHighBits)
		{
			expected.buttons = (c.cmd.buttons & 0x1FFFFFFF) | (basis.buttons & 0xE0000000);
		}
		EXPECT_EQ(unpacked, expected) << c.what;
	}
}

TEST_F(TicCommands, NullBasisSendsNoZeroFieldAndRoundTrips)
{
	const usercmd_t cmd = Command(0x200001, 0, -7, 0, 0, 12, 0);
	const Bytes packed = Pack(cmd, nullptr);
	EXPECT_EQ(packed, (Bytes { 0x15, 0x81, 0x80, 0x80, 0x01, 0xFF, 0xF9, 0x00, 0x0C }));
	ExactBuffer buffer(packed);
	FByteReader reader = buffer.Reader();
	usercmd_t unpacked = Command(9, 9, 9, 9, 9, 9, 9);
	UnpackUserCmd(unpacked, nullptr, reader);
	EXPECT_EQ(unpacked, cmd);
	EXPECT_EQ(Pack(usercmd_t(), nullptr), Bytes { 0x00 });
}

TEST_F(TicCommands, UserCommandMessages)
{
	const usercmd_t basis = Command(1, 2, 3, 4, 5, 6, 7);
	struct Case
	{
		const char* what;
		usercmd_t cmd;
		const usercmd_t* basis;
		Bytes written;
	};
	const Case cases[] = {
		{ "equal to the basis", basis, &basis, { NETCMD_EMPTYUSERCMD } },
		{ "all zero without a basis", usercmd_t(), nullptr, { NETCMD_EMPTYUSERCMD } },
		{ "a change", Command(1, 2, 3, 4, 5, 6, 8), &basis, { NETCMD_USERCMD, 0x20, 0x00, 0x08 } },
		{ "against zeros", Command(0, 0, 0, 0, 9, 0, 0), nullptr, { NETCMD_USERCMD, 0x08, 0x00, 0x09 } },
	};
	for (const Case& c : cases)
	{
		uint8_t buffer[MaxPackedUserCmd + 1];
		uint8_t* cursor = buffer;
		EXPECT_EQ(WriteUserCmdMessage(c.cmd, c.basis, &cursor), int(c.written.size())) << c.what;
		EXPECT_EQ(Bytes(buffer, cursor), c.written) << c.what;
	}
}

TEST_F(TicCommands, ChunksFrameDemoData)
{
	uint8_t buffer[32] = {};
	uint8_t* cursor = buffer;
	FinishChunk(&cursor);
	EXPECT_EQ(cursor, buffer) << "no open chunk: nothing written";

	StartChunk(('B' << 24) | ('O' << 16) | ('D' << 8) | 'Y', &cursor);
	const uint8_t data[] = { 7, 8, 9 };
	for (uint8_t byte : data)
	{
		WriteInt8(byte, &cursor);
	}
	memset(cursor, 0xEE, 4);
	FinishChunk(&cursor);
	ASSERT_EQ(cursor - buffer, 12);
	EXPECT_EQ(Bytes(buffer, buffer + 12), (Bytes { 'B', 'O', 'D', 'Y', 0, 0, 0, 3, 7, 8, 9, 0 }));

	FByteReader reader(buffer + 4, 8);
	EXPECT_TRUE(SkipChunk(reader));
	EXPECT_EQ(reader.Offset(), 8u);

	// A length beyond the data, and a negative one, are refused.
	const Bytes longer = { 0, 0, 0, 9, 1, 2 };
	const Bytes negative = { 0xFF, 0xFF, 0xFF, 0xFE, 1, 2 };
	for (const Bytes& bytes : { longer, negative })
	{
		ExactBuffer exact(bytes);
		FByteReader bad = exact.Reader();
		EXPECT_FALSE(SkipChunk(bad));
	}
}

TEST_F(TicCommands, RecordsFillTheRings)
{
	{
		ExactBuffer record({ 0x12, 0x34, NETCMD_EMPTYUSERCMD });
		FByteReader reader = record.Reader();
		netcmds[2][0].ucmd = Command(5, 5, 5, 5, 5, 5, 5);
		ASSERT_TRUE(ReadTicCmd(reader, 2, 0));
		EXPECT_TRUE(reader.AtEnd());
		EXPECT_EQ(netcmds[2][0].consistency, 0x1234);
		EXPECT_EQ(netcmds[2][0].ucmd, usercmd_t());
		EXPECT_EQ(NetSpecs[2][0].GetData(), nullptr);
	}
	{
		netcmds[2][4].ucmd = Command(1, 2, 3, 4, 5, 6, 7);
		ExactBuffer record({ 0x00, 0x00, NETCMD_EMPTYUSERCMD });
		FByteReader reader = record.Reader();
		ASSERT_TRUE(ReadTicCmd(reader, 2, 5));
		EXPECT_EQ(netcmds[2][5].ucmd, netcmds[2][4].ucmd);
		EXPECT_EQ(netcmds[2][5].consistency, 0);
	}
	{
		// Tic 36 lies in slot 0 and packs against slot 35; its net commands
		// are kept for the tic to run.
		netcmds[1][35].ucmd = Command(0, 0, 0, 0, 100, 0, 0);
		const Bytes record = { 0xFF, 0xFE, NETCMD_PRINT, 'h', 'i', 0, NETCMD_PAUSE, NETCMD_USERCMD, 0x08, 0x00, 0x65 };
		ExactBuffer exact(record);
		FByteReader reader = exact.Reader();
		ASSERT_TRUE(ReadTicCmd(reader, 1, 36));
		EXPECT_EQ(netcmds[1][0].consistency, -2);
		EXPECT_EQ(netcmds[1][0].ucmd.forwardmove, 0x65);
		int length = 0;
		const uint8_t* specials = NetSpecs[1][0].GetData(&length);
		ASSERT_NE(specials, nullptr);
		EXPECT_EQ(Bytes(specials, specials + length), (Bytes { NETCMD_PRINT, 'h', 'i', 0, NETCMD_PAUSE }));

		FByteReader skipper = exact.Reader();
		EXPECT_EQ(SkipTicCmd(skipper, 1), int(record.size()));
	}
}

TEST_F(TicCommands, SkippingAgreesWithReading)
{
	// Two records: one with four button bytes and every value, one empty.
	const Bytes records = { 0, 1, NETCMD_GENERICCHEAT, 3, NETCMD_USERCMD, 0x7F, 0x81, 0x82, 0x83, 0x04, 0, 1, 0, 2,
		0, 3, 0, 4, 0, 5, 0, 6, 0, 2, NETCMD_EMPTYUSERCMD };
	ExactBuffer exact(records);
	FByteReader reader = exact.Reader();
	ASSERT_TRUE(ReadTicCmd(reader, 0, 1));
	const size_t first = reader.Offset();
	EXPECT_EQ(first, records.size() - 3);
	ASSERT_TRUE(ReadTicCmd(reader, 0, 2));
	EXPECT_TRUE(reader.AtEnd());
	EXPECT_EQ(netcmds[0][2].ucmd, netcmds[0][1].ucmd);

	FByteReader skipper = exact.Reader();
	EXPECT_EQ(SkipTicCmd(skipper, 1), int(first));
	FByteReader both = exact.Reader();
	EXPECT_EQ(SkipTicCmd(both, 2), int(records.size()));
	EXPECT_FALSE(both.Failed());
}

TEST_F(TicCommands, RecordsCutShortFailWithoutReadingPastTheirEnd)
{
	// Flags 7F promise buttons and six values; three bytes follow.
	const Bytes cut = { 0, 0, NETCMD_USERCMD, 0x7F, 0x01, 0x02, 0x03 };
	const ticcmd_t before = netcmds[3][1];
	{
		ExactBuffer exact(cut);
		FByteReader reader = exact.Reader();
		EXPECT_FALSE(ReadTicCmd(reader, 3, 1));
		EXPECT_TRUE(reader.Failed());
		EXPECT_EQ(netcmds[3][1].ucmd, before.ucmd) << "a failed record leaves the ring as it was";
		FByteReader skipper = exact.Reader();
		SkipTicCmd(skipper, 1);
		EXPECT_TRUE(skipper.Failed());
		ExactBuffer packed(Bytes(cut.begin() + 3, cut.end()));
		FByteReader unpacker = packed.Reader();
		usercmd_t cmd = Command(1, 1, 1, 1, 1, 1, 1);
		UnpackUserCmd(cmd, nullptr, unpacker);
		EXPECT_TRUE(unpacker.Failed());
		EXPECT_EQ(cmd, Command(1, 1, 1, 1, 1, 1, 1)) << "a command cut short is not half applied";
	}

	// Every prefix of a good record fails, for reading and for skipping.
	const Bytes record = { 0, 7, NETCMD_GIVECHEAT, 'a', 0, 0, 0, 0, 1, NETCMD_NETCOMMAND, 'n', 0, 0, 2, 9, 9,
		NETCMD_USERCMD, 0x03, 0x81, 0x01, 0x00, 0x05 };
	for (size_t length = 0; length < record.size(); length++)
	{
		ExactBuffer exact(Bytes(record.begin(), record.begin() + long(length)));
		FByteReader reader = exact.Reader();
		EXPECT_FALSE(ReadTicCmd(reader, 0, 3)) << length;
		FByteReader skipper = exact.Reader();
		SkipTicCmd(skipper, 1);
		EXPECT_TRUE(skipper.Failed()) << length;
	}
	ExactBuffer whole(record);
	FByteReader reader = whole.Reader();
	EXPECT_TRUE(ReadTicCmd(reader, 0, 3));

	// A net command whose 16-bit length is negative or beyond the record.
	for (const Bytes& bad : { Bytes { 0, 0, NETCMD_NETCOMMAND, 'n', 0, 0x80, 0x00, NETCMD_EMPTYUSERCMD },
			 Bytes { 0, 0, NETCMD_NETCOMMAND, 'n', 0, 0x00, 0x09, NETCMD_EMPTYUSERCMD } })
	{
		ExactBuffer exact(bad);
		FByteReader hostile = exact.Reader();
		EXPECT_FALSE(ReadTicCmd(hostile, 0, 4));
	}
}

TEST_F(TicCommands, StringsMustEndBeforeTheData)
{
	ExactBuffer open({ 'a', 'b', 'c' });
	FByteReader reader = open.Reader();
	EXPECT_STREQ(reader.ReadStringConst(), "");
	EXPECT_TRUE(reader.Failed());
	EXPECT_EQ(reader.ReadInt32(), 0) << "the failure is sticky";

	ExactBuffer closed({ 'a', 0, 0x12, 0x34, 0x56, 0x78, 0x3F, 0x80, 0, 0 });
	FByteReader good = closed.Reader();
	EXPECT_STREQ(good.ReadString().GetChars(), "a");
	EXPECT_EQ(good.ReadInt32(), 0x12345678);
	EXPECT_EQ(good.ReadFloat(), 1.0f);
	EXPECT_TRUE(good.AtEnd());
	EXPECT_FALSE(good.Failed());
	EXPECT_EQ(good.ReadInt8(), 0);
	EXPECT_TRUE(good.Failed());

	FByteReader empty(nullptr, 0);
	EXPECT_STREQ(empty.ReadStringConst(), "");
	EXPECT_TRUE(empty.Failed());
}

TEST_F(TicCommands, WritersAreBigEndian)
{
	uint8_t buffer[32];
	uint8_t* cursor = buffer;
	WriteInt16(-2, &cursor);
	WriteInt32(0x01020304, &cursor);
	WriteInt64(-1, &cursor);
	WriteDouble(1.0, &cursor);
	WriteString("ok", &cursor);
	EXPECT_EQ(Bytes(buffer, cursor), (Bytes { 0xFF, 0xFE, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
										  0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 'o', 'k', 0 }));
	FByteReader reader(buffer, size_t(cursor - buffer));
	EXPECT_EQ(reader.ReadInt16(), -2);
	EXPECT_EQ(reader.ReadInt32(), 0x01020304);
	EXPECT_EQ(reader.ReadInt64(), -1);
	EXPECT_EQ(reader.ReadDouble(), 1.0);
	EXPECT_STREQ(reader.ReadStringConst(), "ok");
	EXPECT_TRUE(reader.AtEnd());
}

TEST_F(TicCommands, QueuedCommandsRunOnceUnlessRecorded)
{
	const uint8_t specials[] = { NETCMD_PRINT, 'x', '\n', 0 };
	{
		PrintCapture capture;
		NetSpecs[1][4].SetData(specials, sizeof(specials));
		ticdup = 2;
		gametic = 3;
		RunNetSpecs(1, 4);
		EXPECT_EQ(capture.Take(), "") << "only on the first game tic of a network tic";
		gametic = 4;
		RunNetSpecs(1, 4);
		EXPECT_EQ(capture.Take(), "x\n");
		EXPECT_EQ(NetSpecs[1][4].GetData(), nullptr);
		RunNetSpecs(1, 4);
		EXPECT_EQ(capture.Take(), "");
	}
	{
		PrintCapture capture;
		demorecording = true;
		NetSpecs[1][4].SetData(specials, sizeof(specials));
		RunNetSpecs(1, 4);
		EXPECT_EQ(capture.Take(), "x\n");
		EXPECT_NE(NetSpecs[1][4].GetData(), nullptr) << "kept for the demo writer";
	}
}

TEST_F(TicCommands, DynamicBuffersGrowInSteps)
{
	FDynamicBuffer buffer;
	EXPECT_EQ(buffer.GetData(), nullptr);
	std::vector<uint8_t> bytes(300);
	for (size_t i = 0; i < bytes.size(); i++)
	{
		bytes[i] = uint8_t(i);
	}
	buffer.SetData(bytes.data(), 300);
	EXPECT_EQ(buffer.Capacity(), 512);
	int length = 0;
	const uint8_t* data = buffer.GetData(&length);
	ASSERT_EQ(length, 300);
	EXPECT_EQ(Bytes(data, data + length), bytes);
	buffer.SetData(nullptr, 0);
	EXPECT_EQ(buffer.GetData(&length), nullptr);
	EXPECT_EQ(length, 0);
	EXPECT_EQ(buffer.Capacity(), 512);
}

// ---------------------------------------------------------------------------

std::string SaveCommand(ticcmd_t& cmd)
{
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "cmd", cmd, nullptr);
	std::string text = arc.GetOutput();
	arc.Close();
	return text;
}

TEST(TicCommandSaves, EveryKeyInOrderEvenWhenZero)
{
	ticcmd_t zero;
	const std::string text = SaveCommand(zero);
	const char* keys[] = { "\"consistency\"", "\"ucmd\"", "\"buttons\"", "\"pitch\"", "\"yaw\"", "\"roll\"",
		"\"forwardmove\"", "\"sidemove\"", "\"upmove\"" };
	size_t previous = 0;
	for (const char* key : keys)
	{
		const size_t at = text.find(key);
		ASSERT_NE(at, std::string::npos) << key << " in " << text;
		EXPECT_GT(at, previous) << key;
		previous = at;
	}

	ticcmd_t full;
	full.consistency = -5;
	full.ucmd = Command(0xF0000001, -1, 2, -3, 4, -5, 6);
	const std::string saved = SaveCommand(full);
	FSerializer arc;
	ASSERT_TRUE(arc.OpenReader(saved.c_str(), saved.size()));
	ticcmd_t loaded;
	Serialize(arc, "cmd", loaded, nullptr);
	arc.Close();
	EXPECT_EQ(loaded.consistency, -5);
	EXPECT_EQ(loaded.ucmd, full.ucmd);
}

}
