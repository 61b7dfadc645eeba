// Demos: the file a recording writes, the chunks playback accepts and
// refuses, the tic stream read back command by command, and the commands and
// the timed playback around them.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "game/demos/demos.h"
#include "game/flow/game_ticker.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "game/flow/title_sequence.h"
#include "world/world_state.h"
#include "game/network/tic_command.h"
#include "support/gl_node_support.h"
#include "level/level_locals.h"
#include "support/map_load_support.h"
#include "utility/clock.h"
#include "world/player.h"
#include "support/console_commands.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/allocator.h"
#include "utility/engine_errors.h"
#include "utility/random.h"
#include "console/printf.h"

namespace
{

using DemoBytes = std::vector<uint8_t>;

void DemoPutBig(DemoBytes& out, uint64_t value, int count)
{
	for (int i = count - 1; i >= 0; i--)
	{
		out.push_back(uint8_t(value >> (8 * i)));
	}
}

void DemoPutText(DemoBytes& out, const std::string& text, bool terminated = true)
{
	out.insert(out.end(), text.begin(), text.end());
	if (terminated)
	{
		out.push_back(0);
	}
}

uint32_t DemoReadBig32(const DemoBytes& data, size_t at)
{
	return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
}

DemoBytes DemoChunk(const char* id, const DemoBytes& data, int64_t statedLength = -1)
{
	DemoBytes out(id, id + 4);
	DemoPutBig(out, statedLength >= 0 ? uint64_t(statedLength) : data.size(), 4);
	out.insert(out.end(), data.begin(), data.end());
	if (data.size() & 1)
	{
		out.push_back(0);
	}
	return out;
}

DemoBytes DemoHeader(int version = 545, int minimum = 0x0203, const std::string& map = "MAP01", uint32_t seed = 1234,
	uint8_t player = 0)
{
	DemoBytes data;
	DemoPutBig(data, uint16_t(version), 2);
	DemoPutBig(data, uint16_t(minimum), 2);
	if (version < 538)
	{
		DemoBytes name(8, 0);
		memcpy(name.data(), map.data(), std::min<size_t>(map.size(), 8));
		data.insert(data.end(), name.begin(), name.end());
	}
	else
	{
		DemoPutText(data, map);
	}
	DemoPutBig(data, seed, 4);
	data.push_back(player);
	return DemoChunk("QVHD", data);
}

DemoBytes DemoPlayerChunk(uint8_t player)
{
	DemoBytes data { player };
	DemoPutText(data, "\\name\\Demo Player", false);
	return DemoChunk("UINF", data);
}

// A FORM around the chunks; the stated length is the true one unless given.
DemoBytes DemoForm(const std::vector<DemoBytes>& chunks, const char* type = "QVEM", int64_t statedLength = -1)
{
	DemoBytes rest(type, type + 4);
	for (const DemoBytes& chunk : chunks)
	{
		rest.insert(rest.end(), chunk.begin(), chunk.end());
	}
	DemoBytes out { 'F', 'O', 'R', 'M' };
	DemoPutBig(out, statedLength >= 0 ? uint64_t(statedLength) : rest.size(), 4);
	out.insert(out.end(), rest.begin(), rest.end());
	return out;
}

// A well-formed demo of one player with the given body.
DemoBytes PlainDemoFile(const DemoBytes& body, const DemoBytes& header = DemoHeader())
{
	return DemoForm({ header, DemoPlayerChunk(0), DemoChunk("BODY", body) });
}

void LoadDemo(const DemoBytes& bytes)
{
	M_Free(demobuffer);
	demobuffer = static_cast<uint8_t*>(M_Malloc(std::max<size_t>(bytes.size(), 1)));
	if (!bytes.empty())
	{
		memcpy(demobuffer, bytes.data(), bytes.size());
	}
	demolength = bytes.size();
}

// The chunk ids of a file in order, with their data; the walk checks the
// pad bytes and that the chunks fill the form exactly.
struct StoredDemoChunk
{
	std::string id;
	DemoBytes data;
};

std::vector<StoredDemoChunk> WalkDemoChunks(const DemoBytes& file)
{
	std::vector<StoredDemoChunk> chunks;
	size_t at = 12;
	while (at + 8 <= file.size())
	{
		const uint32_t length = DemoReadBig32(file, at + 4);
		StoredDemoChunk chunk { std::string(file.begin() + at, file.begin() + at + 4), {} };
		EXPECT_LE(at + 8 + length + (length & 1), file.size()) << chunk.id;
		chunk.data.assign(file.begin() + at + 8, file.begin() + at + 8 + length);
		if (length & 1)
		{
			EXPECT_EQ(file[at + 8 + length], 0) << "pad byte of " << chunk.id;
		}
		at += 8 + length + (length & 1);
		chunks.push_back(std::move(chunk));
	}
	EXPECT_EQ(at, file.size()) << "the chunks end where the form does";
	return chunks;
}

usercmd_t DemoTestCommand(int tic)
{
	usercmd_t cmd;
	cmd.buttons = uint32_t(tic * 7) & 0x1FFFFFFF;
	cmd.forwardmove = int16_t(tic * 3);
	cmd.yaw = int16_t(tic % 5 == 0 ? 0 : -tic);
	cmd.upmove = int16_t(tic / 4);
	return cmd;
}

class DemoTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedSeed = rngseed;
		Reset();
		playeringame[0] = true;
		// Ending a demo restores the settings it changed, and colour settings
		// look their names up in the mounted files: a WAD an earlier test left
		// mounted would print its own complaints into the playback's text.
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
	}

	void TearDown() override
	{
		if (demoplayback || demorecording)
		{
			PrintCapture quiet;
			singledemo = true;
			timingdemo = false;
			G_CheckDemoStatus();
		}
		M_Free(demobuffer);
		demobuffer = demo_p = nullptr;
		demolength = maxdemosize = 0;
		Reset();
		rngseed = savedSeed;
	}

	static void Reset()
	{
		demoplayback = demorecording = false;
		singledemo = timingdemo = stoprecording = nodrawers = singletics = false;
		netgame = multiplayer = false;
		gameaction = ga_nothing;
		consoleplayer = 0;
		gametic = 0;
		fraglimit = 0;
		demo_compress = true;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].cmd = ticcmd_t();
			for (int slot = 0; slot < BACKUPTICS; slot++)
			{
				NetSpecs[i][slot].SetData(nullptr, 0);
			}
		}
	}

	// Records tics of player 0 (with a print command every few tics) and
	// returns the file.
	DemoBytes Record(const std::string& name, int tics, std::vector<usercmd_t>* written = nullptr)
	{
		G_RecordDemo((dir.path() / name).string().c_str());
		G_BeginRecording("MAP01");
		for (int tic = 0; tic < tics; tic++)
		{
			ticcmd_t cmd;
			cmd.ucmd = DemoTestCommand(tic);
			if (tic % 50 == 0)
			{
				const uint8_t print[] = { NETCMD_PRINT, 'x', '\n', 0 };
				NetSpecs[0][tic % BACKUPTICS].SetData(print, sizeof(print));
			}
			G_WriteDemoTiccmd(&cmd, 0, tic % BACKUPTICS);
			players[0].cmd = cmd;
			if (written != nullptr)
			{
				written->push_back(cmd.ucmd);
			}
		}
		PrintCapture capture;
		G_CheckDemoStatus();
		EXPECT_EQ(capture.Take(), "Demo " + (dir.path() / name).string() + ".lmp recorded\n");
		return testsupport::readFile(dir.path() / (name + ".lmp"));
	}

	// Reads every tic of player 0 until playback ends.
	std::vector<usercmd_t> PlayBack(std::string* printed = nullptr)
	{
		std::vector<usercmd_t> read;
		ticcmd_t cmd;
		PrintCapture capture;
		singledemo = true;
		for (int guard = 0; demoplayback && guard < 100000; guard++)
		{
			G_ReadDemoTiccmd(&cmd, 0);
			if (demoplayback)
			{
				read.push_back(cmd.ucmd);
			}
		}
		if (printed != nullptr)
		{
			*printed = capture.Take();
		}
		return read;
	}

	testsupport::TempDir dir;
	uint32_t savedSeed = 0;
};

TEST_F(DemoTest, RecordingWritesTheFormAndItsChunksInOrder)
{
	rngseed = 0xCAFE;
	consoleplayer = 0;
	const DemoBytes file = Record("layout", 3);

	ASSERT_GE(file.size(), 12u);
	EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
	EXPECT_EQ(DemoReadBig32(file, 4), file.size() - 8);
	EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "QVEM");

	const std::vector<StoredDemoChunk> chunks = WalkDemoChunks(file);
	std::vector<std::string> ids;
	for (const StoredDemoChunk& chunk : chunks)
	{
		ids.push_back(chunk.id);
	}
	EXPECT_EQ(ids, (std::vector<std::string> { "QVHD", "UINF", "VARS", "WEAP", "COMP", "BODY" }));

	DemoBytes header;
	DemoPutBig(header, 545, 2);
	header.push_back(2);
	header.push_back(3);
	DemoPutText(header, "MAP01");
	DemoPutBig(header, 0xCAFE, 4);
	header.push_back(0);
	EXPECT_EQ(chunks[0].data, header);
	ASSERT_FALSE(chunks[1].data.empty());
	EXPECT_EQ(chunks[1].data[0], 0) << "the player number leads the user info";
	EXPECT_EQ(chunks[2].data.back(), 0) << "the variables are one string";
	// Three small tics do not shrink under zlib: stored as they are.
	EXPECT_EQ(chunks[4].data, DemoBytes(4, 0));
	EXPECT_EQ(chunks[5].data.back(), DEM_STOP);
}

TEST_F(DemoTest, ALongRecordingGrowsItsBufferAndPlaysBackEveryCommand)
{
	for (bool compress : { true, false })
	{
		SCOPED_TRACE(compress ? "compressed" : "stored");
		demo_compress = compress;
		players[0].cmd = ticcmd_t();
		std::vector<usercmd_t> written;
		// Over 0x20000 bytes of changing commands.
		const int tics = 20000;
		const DemoBytes file = Record(compress ? "long_z" : "long", tics, &written);
		const std::vector<StoredDemoChunk> chunks = WalkDemoChunks(file);
		ASSERT_EQ(chunks.back().id, "BODY");
		const uint32_t stored = DemoReadBig32(chunks[chunks.size() - 2].data, 0);
		if (compress)
		{
			ASSERT_GT(stored, DEMOBUFFERSTEP);
			DemoBytes inflated(stored);
			uLongf length = stored;
			ASSERT_EQ(uncompress(inflated.data(), &length, chunks.back().data.data(), chunks.back().data.size()), Z_OK);
			EXPECT_EQ(length, stored);
		}
		else
		{
			EXPECT_EQ(stored, 0u);
			EXPECT_GT(file.size(), DEMOBUFFERSTEP);
		}

		LoadDemo(file);
		players[0].cmd = ticcmd_t();
		FString mapname;
		ASSERT_FALSE(G_ProcessIFFDemo(mapname));
		EXPECT_STREQ(mapname.GetChars(), "MAP01");
		std::string printed;
		const std::vector<usercmd_t> read = PlayBack(&printed);
		EXPECT_EQ(read, written);
		// The queued net commands ran where they were recorded, once each.
		std::string expected;
		for (int i = 0; i < tics / 50; i++)
		{
			expected += "x\n";
		}
		EXPECT_EQ(printed, expected + "Demo ended.\n");
	}
}

TEST_F(DemoTest, HeaderVersionsDecideWhetherADemoPlays)
{
	struct Case
	{
		const char* name;
		DemoBytes header;
		bool fails;
		const char* printed;
		const char* map;
	};
	const Case cases[] = {
		{ "current", DemoHeader(), false, "", "MAP01" },
		{ "older version warns", DemoHeader(544), false, "Demo requires an older version of Velmor!\n", "MAP01" },
		{ "newer minimum refused", DemoHeader(545, 546), true, "Demo requires a newer version of Velmor!\n", "" },
		{ "8-byte map name", DemoHeader(537, 0x0203, "E1M1"), false, "Demo requires an older version of Velmor!\n",
			"E1M1" },
		{ "full 8-byte map name", DemoHeader(537, 0x0203, "LONGNAME"), false,
			"Demo requires an older version of Velmor!\n", "LONGNAME" },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		LoadDemo(PlainDemoFile({ NETCMD_EMPTYUSERCMD, DEM_STOP }, test.header));
		FString mapname;
		PrintCapture capture;
		EXPECT_EQ(G_ProcessIFFDemo(mapname), test.fails);
		EXPECT_EQ(capture.Take(), test.printed);
		if (!test.fails)
		{
			EXPECT_STREQ(mapname.GetChars(), test.map);
			EXPECT_EQ(rngseed, 1234u);
			EXPECT_TRUE(playeringame[0]);
			EXPECT_FALSE(netgame);
		}
		demoplayback = false;
	}
}

TEST_F(DemoTest, TwoPlayersPlayAsANetworkGame)
{
	LoadDemo(DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoPlayerChunk(3), DemoPlayerChunk(3), DemoChunk("NETD", {}),
		DemoChunk("ZZZZ", { 1, 2, 3 }), DemoChunk("BODY", { DEM_STOP }) }));
	FString mapname;
	ASSERT_FALSE(G_ProcessIFFDemo(mapname));
	EXPECT_TRUE(netgame);
	EXPECT_TRUE(multiplayer);
	EXPECT_TRUE(playeringame[0]);
	EXPECT_TRUE(playeringame[3]);
	EXPECT_FALSE(playeringame[1]);
}

TEST_F(DemoTest, MalformedDemosAreRefusedWithTheirReason)
{
	const DemoBytes body = DemoChunk("BODY", { DEM_STOP });
	DemoBytes bigCompSize;
	DemoPutBig(bigCompSize, (64u << 20) + 1, 4);
	DemoBytes shortCompSize, longCompSize;
	const DemoBytes realBody(300, NETCMD_EMPTYUSERCMD);
	DemoBytes deflated(400);
	uLongf deflatedLength = deflated.size();
	ASSERT_EQ(compress2(deflated.data(), &deflatedLength, realBody.data(), realBody.size(), 9), Z_OK);
	deflated.resize(deflatedLength);
	DemoPutBig(shortCompSize, 200, 4);
	DemoPutBig(longCompSize, 400, 4);
	DemoBytes bigPlayer = DemoPlayerChunk(8);
	DemoBytes bigConsolePlayer = DemoHeader(545, 0x0203, "MAP01", 1, 8);
	DemoBytes truncatedHeader = DemoChunk("QVHD", { 2, 0x21, 2 });
	const DemoBytes tail = DemoForm({ DemoHeader(), DemoPlayerChunk(0), body });

	struct Case
	{
		const char* name;
		DemoBytes demo;
		std::string printed;
	};
	const std::vector<Case> cases = {
		{ "form type", DemoForm({ DemoHeader(), DemoPlayerChunk(0), body }, "XXXX"), "Not a Velmor demo file!\n" },
		{ "chunk past the form", DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("BODY", { 2, 7 }, 40) }),
			"Demo is mangled!\n" },
		{ "form longer than the data", DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("BODY", { 2, 7 }, 40) },
			"QVEM", 4000),
			"Demo is mangled!\n" },
		{ "chunk past a shortened form", DemoForm({ DemoHeader(), DemoPlayerChunk(0), body }, "QVEM", 20),
			"Demo is mangled!\n" },
		{ "form shorter than its type", DemoForm({ DemoHeader(), DemoPlayerChunk(0), body }, "QVEM", 2),
			"Demo is mangled!\n" },
		{ "no header", DemoForm({ DemoPlayerChunk(0), body }), "Demo has no header!\n" },
		{ "no players", DemoForm({ DemoHeader(), body }), "Demo has no players!\n" },
		{ "no body", DemoForm({ DemoHeader(), DemoPlayerChunk(0) }), "Demo has no BODY chunk!\n" },
		{ "form longer than the data, no body", DemoForm({ DemoHeader(), DemoPlayerChunk(0) }, "QVEM", 4000),
			"Demo has no BODY chunk!\n" },
		{ "player number above 7", DemoForm({ DemoHeader(), bigPlayer, body }), "Demo is mangled!\n" },
		{ "console player above 7", DemoForm({ bigConsolePlayer, DemoPlayerChunk(0), body }), "Demo is mangled!\n" },
		{ "header cut short", DemoForm({ truncatedHeader, DemoPlayerChunk(0), body }), "Demo is mangled!\n" },
		{ "huge inflated size", DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("COMP", bigCompSize), body }),
			"Could not decompress demo! Stated size too large\n" },
		{ "inflates to more than stated",
			DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("COMP", shortCompSize), DemoChunk("BODY", deflated) }),
			"Could not decompress demo! Buffer Error\n" },
		{ "inflates to less than stated",
			DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("COMP", longCompSize), DemoChunk("BODY", deflated) }),
			"Could not decompress demo! Data Error\n" },
		{ "body not deflated",
			DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("COMP", longCompSize), DemoChunk("BODY", realBody) }),
			"Could not decompress demo! Data Error\n" },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		LoadDemo(test.demo);
		FString mapname;
		PrintCapture capture;
		EXPECT_TRUE(G_ProcessIFFDemo(mapname));
		EXPECT_EQ(capture.Take(), test.printed);
		demoplayback = false;
	}

	// The stated size taken when the data is right.
	LoadDemo(DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoChunk("COMP", { 0, 0, 1, 44 }), DemoChunk("BODY", deflated) }));
	FString mapname;
	ASSERT_FALSE(G_ProcessIFFDemo(mapname));
	EXPECT_EQ(size_t(qvembodyend - demobodyspot), 300u);
	EXPECT_EQ(PlayBack().size(), 300u);
}

TEST_F(DemoTest, AFailedDemoLeavesTheVariablesAsTheyWere)
{
	auto vars = [](const std::string& text) {
		DemoBytes data;
		DemoPutText(data, text);
		return DemoChunk("VARS", data);
	};
	struct Case
	{
		const char* name;
		DemoBytes demo;
		const char* reason;
	};
	const Case cases[] = {
		{ "form type", DemoForm({ DemoHeader(), vars("\\fraglimit\\7"), DemoPlayerChunk(0) }, "XXXX"),
			"Not a Velmor demo file!\n" },
		{ "no players", DemoForm({ DemoHeader(), vars("\\fraglimit\\7"), DemoChunk("BODY", { 7 }) }),
			"Demo has no players!\n" },
		{ "no body", DemoForm({ DemoHeader(), vars("\\fraglimit\\7"), DemoPlayerChunk(0) }), "Demo has no BODY chunk!\n" },
		{ "no header", DemoForm({ vars("\\fraglimit\\7"), DemoPlayerChunk(0), DemoChunk("BODY", { 7 }) }),
			"Demo has no header!\n" },
		{ "mangled", DemoForm({ DemoHeader(), vars("\\fraglimit\\7"), DemoChunk("BODY", { 7 }, 99) }),
			"Demo is mangled!\n" },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		fraglimit = 3;
		defdemoname = dir.write(std::string(test.name) + ".lmp", test.demo).string().c_str();
		singledemo = false;
		PrintCapture capture;
		G_DoPlayDemo();
		EXPECT_EQ(capture.Take(), test.reason);
		EXPECT_EQ(*fraglimit, 3);
		EXPECT_FALSE(demoplayback);
		EXPECT_EQ(gameaction, ga_nothing);
		EXPECT_EQ(demobuffer, nullptr);
		EXPECT_TRUE(advancedemo) << "the title loop goes on with its next page";
		advancedemo = false;
	}

	// Not even the start of a demo: with one demo to play that is an error.
	defdemoname = dir.write("text.lmp", std::string_view("not a demo")).string().c_str();
	singledemo = true;
	PrintCapture capture;
	try
	{
		G_DoPlayDemo();
		ADD_FAILURE() << "a file without a form plays";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Cannot play non-Velmor demos.\n");
	}
	EXPECT_EQ(capture.Take(), "Playing demo " + std::string(defdemoname.GetChars()) + "\n");

	defdemoname = (dir.path() / "missing").string().c_str();
	try
	{
		G_DoPlayDemo();
		ADD_FAILURE() << "a missing file plays";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_EQ(std::string(error.GetMessage()), "Unable to open demo '" + (dir.path() / "missing.lmp").string() + "'");
	}
}

// A demo asked for that cannot be played leaves a timing, or a run that draws
// nothing, nobody at the console to read why: the run ends with the reason,
// as a fatal error (a failure status). A run with a console shows it there.
TEST_F(DemoTest, ADemoThatCannotPlayEndsARunWithNobodyAtTheConsole)
{
	const DemoBytes whole = PlainDemoFile({ NETCMD_EMPTYUSERCMD, NETCMD_EMPTYUSERCMD, DEM_STOP });
	const DemoBytes cut(whole.begin(), whole.end() - 2);
	const std::string missing = (dir.path() / "missing.lmp").string();
	struct Case
	{
		const char* what;
		std::string file;
		const char* reason;
	};
	const Case cases[] = {
		{ "missing", missing, nullptr },
		{ "cut short", dir.write("cut.lmp", cut).string(), "Demo is mangled!" },
		{ "another format", dir.write("old.lmp", DemoBytes { 109, 2, 0, 1, 0, 0, 0 }).string(),
			"Cannot play non-Velmor demos." },
	};
	enum Run
	{
		Timed,
		PlayedWithoutDrawing,
		PlayedOnScreen
	};
	for (const Case& test : cases)
	{
		const std::string reason = test.reason != nullptr ? test.reason : "Unable to open demo '" + missing + "'";
		for (Run run : { Timed, PlayedWithoutDrawing, PlayedOnScreen })
		{
			SCOPED_TRACE(std::string(test.what) + " " + std::to_string(int(run)));
			Reset();
			defdemoname = test.file.c_str();
			timingdemo = singletics = run == Timed;
			singledemo = run != Timed;
			nodrawers = run != PlayedOnScreen;
			PrintCapture capture;
			std::string ended;
			bool recoverable = false;
			try
			{
				G_DoPlayDemo();
			}
			catch (const CFatalError& error)
			{
				ended = error.GetMessage();
			}
			catch (const CRecoverableError& error)
			{
				recoverable = true;
				ended = error.GetMessage();
			}
			FatalErrorRaised = false;
			ConsoleOutputClosed = false;
			const std::string printed = capture.Take();
			EXPECT_FALSE(demoplayback);
			EXPECT_FALSE(timingdemo);
			EXPECT_FALSE(singletics) << "the loop would run empty tics at full speed";
			if (run != PlayedOnScreen)
			{
				EXPECT_FALSE(recoverable);
				EXPECT_EQ(ended, reason);
				EXPECT_EQ(printed.find(reason), std::string::npos) << "said once, as the run's end: " << printed;
				continue;
			}
			// On screen the console says it; the "mangled" reader prints.
			if (recoverable)
			{
				EXPECT_EQ(ended.substr(0, reason.size()), reason);
			}
			else
			{
				EXPECT_TRUE(ended.empty()) << ended;
				EXPECT_NE(printed.find(reason + "\n"), std::string::npos) << printed;
			}
		}
	}
	Reset();
}

// The title loop plays the base game's demos in turn; one the engine cannot
// play is passed over with one line, and the loop goes on at once. The loop
// comes back to it every few minutes without saying so again.
TEST_F(DemoTest, ATitleDemoTheEngineCannotPlayIsSkippedWithOneLineOnce)
{
	struct Case
	{
		const char* name;
		DemoBytes demo;
		const char* reason;
	};
	// A recording of the old format starts with its version byte and skill.
	const Case cases[] = {
		{ "old format", DemoBytes { 109, 2, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x80 }, "not a Velmor demo" },
		{ "empty", DemoBytes {}, "not a Velmor demo" },
		{ "continues a savegame", PlainDemoFile({ DEM_STOP }, DemoHeader(545, 0x0203, "")), "it continues a savegame" },
	};
	FLevelLocals* const savedLevel = Level;
	Level = nullptr;
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		defdemoname = dir.write(std::string(test.name) + ".lmp", test.demo).string().c_str();
		for (int turn = 0; turn < 2; turn++)
		{
			singledemo = timingdemo = false;
			advancedemo = false;
			playeringame[0] = true;
			PrintCapture capture;
			G_DoPlayDemo();
			const std::string line = turn == 0 ? "Skipped demo " + std::string(defdemoname.GetChars()) + ": " + test.reason + "\n" : "";
			EXPECT_EQ(capture.Take(), line) << "turn " << turn;
			EXPECT_TRUE(advancedemo);
			EXPECT_FALSE(demoplayback);
			EXPECT_FALSE(netgame);
			EXPECT_EQ(gameaction, ga_nothing);
			EXPECT_EQ(demobuffer, nullptr);
		}
	}
	advancedemo = false;
	Level = savedLevel;
}

TEST_F(DemoTest, ADemoSetsOnlyTheGamesRuleVariables)
{
	developer = 0;
	demo_compress = true;
	DemoBytes text;
	DemoPutText(text, "\\fraglimit\\9\\developer\\4\\demo_compress\\false");
	LoadDemo(DemoForm({ DemoHeader(), DemoChunk("VARS", text), DemoPlayerChunk(0), DemoChunk("BODY", { 7 }) }));
	FString mapname;
	ASSERT_FALSE(G_ProcessIFFDemo(mapname));
	EXPECT_EQ(*fraglimit, 9);
	EXPECT_EQ(*developer, 0) << "the user's own setting";
	EXPECT_TRUE(*demo_compress);
}

TEST_F(DemoTest, ABodyEndingInsideAMessageEndsPlaybackLikeItsEnd)
{
	struct Case
	{
		const char* name;
		DemoBytes body;
		size_t commands;
		std::string printed;
	};
	const Case cases[] = {
		{ "empty", {}, 0, "Demo ended.\n" },
		{ "inside a packed command", { NETCMD_EMPTYUSERCMD, NETCMD_USERCMD, 0x02, 0x01 }, 1, "Demo ended.\n" },
		{ "inside the buttons", { NETCMD_USERCMD, 0x01, 0x80 }, 0, "Demo ended.\n" },
		{ "flag byte missing", { NETCMD_USERCMD }, 0, "Demo ended.\n" },
		{ "inside a net command", { NETCMD_PRINT, 'h', 'i' }, 0, "Demo ended.\n" },
		{ "dropped player number missing", { NETCMD_EMPTYUSERCMD, DEM_DROPPLAYER }, 1, "Demo ended.\n" },
		{ "no end byte", { NETCMD_PRINT, 'o', 'k', 0, NETCMD_EMPTYUSERCMD }, 1, "okDemo ended.\n" },
		{ "stop byte", { NETCMD_EMPTYUSERCMD, DEM_STOP, NETCMD_EMPTYUSERCMD }, 1, "Demo ended.\n" },
	};
	for (const Case& test : cases)
	{
		SCOPED_TRACE(test.name);
		LoadDemo(PlainDemoFile(test.body));
		FString mapname;
		ASSERT_FALSE(G_ProcessIFFDemo(mapname));
		std::string printed;
		EXPECT_EQ(PlayBack(&printed).size(), test.commands);
		EXPECT_EQ(printed, test.printed);
		EXPECT_FALSE(demoplayback);
		EXPECT_EQ(demobuffer, nullptr);
	}

	// A dropped player leaves the game; a number beyond the slots is ignored.
	LoadDemo(DemoForm({ DemoHeader(), DemoPlayerChunk(0), DemoPlayerChunk(2),
		DemoChunk("BODY", { DEM_DROPPLAYER, 9, DEM_DROPPLAYER, 2, NETCMD_EMPTYUSERCMD, DEM_STOP }) }));
	FString mapname;
	ASSERT_FALSE(G_ProcessIFFDemo(mapname));
	ASSERT_TRUE(playeringame[2]);
	ticcmd_t cmd;
	G_ReadDemoTiccmd(&cmd, 0);
	EXPECT_FALSE(playeringame[2]);
	EXPECT_TRUE(demoplayback);
}

TEST_F(DemoTest, CommandsAskForPlaybackAndRecordingsEnd)
{
	PrintCapture capture;
	demorecording = true;
	testsupport::RunCommand("playdemo one");
	EXPECT_EQ(capture.Take(), "End your current demo first!\n");
	EXPECT_EQ(gameaction, ga_nothing);
	demorecording = false;

	netgame = true;
	testsupport::RunCommand("playdemo one");
	EXPECT_EQ(capture.Take(), "End your current netgame first!\n");
	EXPECT_EQ(gameaction, ga_nothing);
	netgame = false;

	testsupport::RunCommand("playdemo one");
	EXPECT_EQ(gameaction, ga_playdemo);
	EXPECT_STREQ(defdemoname.GetChars(), "one");
	EXPECT_TRUE(singledemo);

	// After a pending load the demo plays on top of the loaded game.
	singledemo = false;
	gameaction = ga_loadgame;
	testsupport::RunCommand("timedemo two");
	EXPECT_EQ(gameaction, ga_loadgameplaydemo);
	EXPECT_STREQ(defdemoname.GetChars(), "two");
	EXPECT_TRUE(timingdemo);
	EXPECT_TRUE(singletics);
	EXPECT_TRUE(singledemo);
	EXPECT_EQ(capture.Take(), "");

	// "stop" ends the recording at its next tic, which writes nothing more.
	gameaction = ga_nothing;
	G_RecordDemo((dir.path() / "stopped.dem").string().c_str());
	G_BeginRecording("MAP01");
	ticcmd_t cmd;
	cmd.ucmd.forwardmove = 50;
	G_WriteDemoTiccmd(&cmd, 0, 0);
	testsupport::RunCommand("stop");
	EXPECT_TRUE(stoprecording);
	G_WriteDemoTiccmd(&cmd, 0, 1);
	EXPECT_FALSE(demorecording);
	EXPECT_FALSE(stoprecording);
	EXPECT_EQ(gameaction, ga_fullconsole);
	EXPECT_EQ(capture.Take(), "Demo " + (dir.path() / "stopped.dem").string() + " recorded\n");
	const std::vector<StoredDemoChunk> chunks = WalkDemoChunks(testsupport::readFile(dir.path() / "stopped.dem"));
	ASSERT_FALSE(chunks.empty());
	DemoBytes body { NETCMD_USERCMD, 0x08, 0, 50, DEM_STOP };
	EXPECT_EQ(chunks.back().data, body);

	// A file that cannot be written is reported with the system's reason and
	// leaves nothing behind.
	G_RecordDemo((dir.path() / "no_folder" / "x").string().c_str());
	G_BeginRecording("MAP01");
	G_CheckDemoStatus();
	EXPECT_EQ(capture.Take(), "Demo " + (dir.path() / "no_folder" / "x.lmp").string() + " could not be saved: No such file or directory\n");
	EXPECT_FALSE(demorecording);
}

TEST_F(DemoTest, ATimedDemoEndsTheEngineWithItsRate)
{
	// Both lines measure the wall time since the demo's first tic, however
	// late the level it ends on started: a run shorter than a real tic still
	// gets a rate, and ten seconds are 350 real tics when the demo ended on a
	// level entered at game tic 1300 of 1660.
	struct FCase
	{
		int gametics;
		int levelStart;
		int64_t elapsedNS;
		const char* printed;
	};
	const FCase cases[] = {
		{ 70, 0, 28'000'000, "timed 70 gametics in 1 realtics (2450.0 fps)\n(This is not really an error.)\n"
							 "timed 70 gametics in 28.000 ms (2500.0 tics/s)\n" },
		{ 1660, 1300, 10'000'000'000, "timed 1660 gametics in 350 realtics (166.0 fps)\n(This is not really an "
									  "error.)\ntimed 1660 gametics in 10000.000 ms (166.0 tics/s)\n" },
	};
	FLevelLocals level;
	FLevelLocals* const savedLevel = ::Level;
	::Level = &level;
	// A clock that stands still, the case's time after the demo was ready.
	static const ClockSource stopped = { [] { return int64_t(50'000'000'000); }, [](uint64_t) {} };
	const ClockSource savedClock = I_SetClockSource(&stopped);
	for (const FCase& run : cases)
	{
		SCOPED_TRACE(run.gametics);
		level.starttime = run.levelStart;
		LoadDemo(PlainDemoFile({ DEM_STOP }));
		FString mapname;
		ASSERT_FALSE(G_ProcessIFFDemo(mapname));
		timingdemo = true;
		singledemo = true;
		gametic = run.gametics;
		timedDemoStartNS = I_nsTime() - uint64_t(run.elapsedNS);
		PrintCapture capture;
		try
		{
			ticcmd_t cmd;
			G_ReadDemoTiccmd(&cmd, 0);
			ADD_FAILURE() << "the timed demo did not end the engine";
		}
		catch (const CExitEvent& exit)
		{
			EXPECT_EQ(exit.Reason(), 0);
		}
		EXPECT_EQ(capture.Take(), run.printed);
		EXPECT_FALSE(demoplayback);
		EXPECT_FALSE(timingdemo);
	}
	I_SetClockSource(&savedClock);
	::Level = savedLevel;
}

// Every prefix of a recording and a sweep of single-byte changes to it are
// read to their end: refused or played, never past the data.
TEST_F(DemoTest, CutAndChangedDemosAreReadWithinTheirData)
{
	demo_compress = false;
	const DemoBytes stored = Record("fuzz", 40);
	demo_compress = true;
	players[0].cmd = ticcmd_t();
	const DemoBytes compressed = Record("fuzz_z", 400);
	PrintCapture quiet;
	auto play = [this](const DemoBytes& demo) {
		LoadDemo(demo);
		// As a demo about to play: whatever it sets is put back at its end.
		C_BackupCVars();
		FString mapname;
		if (G_ProcessIFFDemo(mapname))
		{
			C_RestoreCVars();
			demoplayback = false;
			return;
		}
		try
		{
			PlayBack();
		}
		catch (const CRecoverableError&)
		{
			G_CheckDemoStatus();
		}
		EXPECT_FALSE(demoplayback);
	};
	for (const DemoBytes* demo : { &stored, &compressed })
	{
		for (size_t length = 0; length < demo->size(); length++)
		{
			play(DemoBytes(demo->begin(), demo->begin() + length));
		}
		for (size_t at = 0; at < demo->size(); at += 3)
		{
			for (uint8_t value : { uint8_t(0), uint8_t(0xFF), uint8_t((*demo)[at] ^ 0x41) })
			{
				DemoBytes changed = *demo;
				changed[at] = value;
				play(changed);
			}
		}
	}
}

// A game recorded through the game's tic on a small map and played back
// through it: each tic the player gets the command that was recorded. The
// tics run the title pages' state instead of the play simulation, which
// needs the player classes of the engine archive.
TEST_F(DemoTest, PlaybackThroughTheTickerRepeatsTheRecordedCommands)
{
	gltest::CacheHome home;
	FLevelLocals level;
	FLevelLocals* const savedLevel = ::Level;
	::Level = &level;
	testsupport::MapBuilder map;
	map.room(0, 0, 1024, 1024);
	map.thing({ .x = 512, .y = 512, .type = 1 });
	maptest::MountWad(dir, map.wad("MAP01"));
	const int savedTicdup = ticdup;
	ticdup = 1;

	const std::string name = (dir.path() / "walk.lmp").string();
	G_RecordDemo(name.c_str());
	G_BeginRecording("MAP01");
	G_InitNew("MAP01", false);
	gamestate = GS_DEMOSCREEN;
	players[0].playerstate = PST_LIVE;
	std::vector<usercmd_t> recorded;
	PrintCapture capture;
	for (gametic = 0; gametic < 60; gametic++)
	{
		usercmd_t& cmd = netcmds[0][gametic % BACKUPTICS].ucmd;
		cmd = usercmd_t();
		cmd.forwardmove = int16_t(gametic < 30 ? 3200 : -1600);
		cmd.sidemove = int16_t(gametic % 7 == 0 ? 1200 : 0);
		cmd.yaw = int16_t(gametic * 37);
		G_Ticker();
		recorded.push_back(players[0].cmd.ucmd);
	}
	G_CheckDemoStatus();
	ASSERT_FALSE(demorecording);

	defdemoname = name.c_str();
	singledemo = true;
	G_DoPlayDemo();
	ASSERT_TRUE(demoplayback);
	EXPECT_STREQ(level.MapName.GetChars(), "MAP01");
	gamestate = GS_DEMOSCREEN;
	players[0].playerstate = PST_LIVE;
	std::vector<usercmd_t> played;
	for (gametic = 0; gametic < 100 && demoplayback; gametic++)
	{
		// What the network would agree on is ignored while a demo plays.
		netcmds[0][gametic % BACKUPTICS] = ticcmd_t();
		G_Ticker();
		if (demoplayback)
		{
			played.push_back(players[0].cmd.ucmd);
		}
	}
	EXPECT_EQ(played, recorded);
	EXPECT_FALSE(demoplayback);
	EXPECT_NE(capture.Text().find("Demo ended.\n"), std::string::npos);

	// The title loop names its demos by their lump: a WAD lump plays as a
	// file does.
	maptest::MountWad(dir, map.wad("MAP01", { { "DEMO1", testsupport::readFile(name) } }), "titledemo.wad");
	defdemoname = "DEMO1";
	G_DoPlayDemo();
	EXPECT_TRUE(demoplayback);
	G_CheckDemoStatus();
	EXPECT_FALSE(demoplayback);
	// The new game left the player to enter at the next tic, and a mounted
	// DEMO1 would be played by the title loop: later tests must see neither.
	players[0].playerstate = PST_LIVE;
	maptest::MountWad(dir, map.wad("MAP01"));

	gameaction = ga_nothing;
	ticdup = savedTicdup;
	level.ClearLevelData(true);
	::Level = savedLevel;
	gamestate = GS_STARTUP;
}

}
