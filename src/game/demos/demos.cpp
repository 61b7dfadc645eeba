#include "game/demos/demos.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "console/cvar_info.h"
#include "console/cvars.h"
#include "console/dispatch.h"
#include "console/printf.h"
#include "draw2d/frame_time_split.h"
#include "filesystem/filesystem.h"
#include "game/network/network.h"
#include "game/flow/new_game.h"
#include "world/world_state.h"
#include "game/network/tic_command.h"
#include "game/flow/title_sequence.h"
#include "world/user_info.h"
#include "hud/status_bar.h"
#include "level/level_locals.h"
#include "world/weapon_slots.h"
#include "utility/clock.h"
#include "ui/console_pane.h"
#include "utility/allocator.h"
#include "utility/arguments.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/random.h"

CVAR(Bool, demo_compress, true, Archived)

FString demoname;
FString defdemoname;
uint8_t* demobuffer = nullptr;
uint8_t* demo_p = nullptr;
size_t maxdemosize = 0;
size_t demolength = 0;
uint8_t* democompspot = nullptr;
uint8_t* demobodyspot = nullptr;
uint8_t* qvembodyend = nullptr;
uint8_t* qvemformend = nullptr;
bool singledemo = false;
bool timingdemo = false;
uint64_t timedDemoStartNS = 0;
bool nodrawers = false;
bool stoprecording = false;
bool demonew = false;

namespace
{

constexpr int MakeDemoId(const char (&name)[5])
{
	return int((uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
		(uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3])));
}

constexpr int DEMO_ID_FORM = MakeDemoId("FORM");
constexpr int DEMO_ID_QVEM = MakeDemoId("QVEM");
constexpr int DEMO_ID_QVHD = MakeDemoId("QVHD");
constexpr int DEMO_ID_UINF = MakeDemoId("UINF");
constexpr int DEMO_ID_NETD = MakeDemoId("NETD");
constexpr int DEMO_ID_VARS = MakeDemoId("VARS");
constexpr int DEMO_ID_WEAP = MakeDemoId("WEAP");
constexpr int DEMO_ID_COMP = MakeDemoId("COMP");
constexpr int DEMO_ID_BODY = MakeDemoId("BODY");

// The variables a demo carries and may set: the server settings (0x4) and
// those that change how a recorded game plays (0x40).
constexpr uint32_t DemoCVarFlags = CVarFlags::ServerInfo | CVarFlags::DemoSaved;

// Room kept free at the end of the recording buffer: one tic's command
// message always fits into it.
constexpr size_t DemoBufferMargin = 64;

// Per drawn frame of a timed demo: the renderer's scene, its back end and
// the present, and what the run's time per frame has beyond them (the play
// simulation, the status bar and the 2D lists). A run that drew nothing
// (-nodraw) has no split.
void PrintFrameTimeSplit(double milliseconds)
{
	const FFrameTimeTotals totals = FrameTimeTotals();
	if (totals.frames == 0)
		return;
	const double frames = double(totals.frames);
	double parts[FramePartCount];
	double sum = 0;
	for (int i = 0; i < FramePartCount; i++)
	{
		parts[i] = double(totals.nanoseconds[i]) / 1e6 / frames;
		sum += parts[i];
	}
	Printf("frame time split over %llu frames: scene %.3f ms, back end %.3f ms, present %.3f ms, the rest %.3f ms\n",
		(unsigned long long)totals.frames, parts[int(EFramePart::Scene)], parts[int(EFramePart::BackEnd)],
		parts[int(EFramePart::Present)], milliseconds / frames - sum);
}

void FreeDemoBuffer()
{
	M_Free(demobuffer);
	demobuffer = demo_p = nullptr;
	democompspot = demobodyspot = qvembodyend = qvemformend = nullptr;
	maxdemosize = 0;
	demolength = 0;
}

// Every stored position moves with the buffer when it is reallocated.
void ResizeDemoBuffer(size_t size)
{
	uint8_t* const old = demobuffer;
	auto offset = [old](uint8_t* position) { return position != nullptr ? size_t(position - old) : SIZE_MAX; };
	const size_t write = offset(demo_p), comp = offset(democompspot), body = offset(demobodyspot);
	demobuffer = static_cast<uint8_t*>(M_Realloc(demobuffer, size));
	maxdemosize = size;
	auto rebase = [](size_t at) { return at != SIZE_MAX ? demobuffer + at : nullptr; };
	demo_p = rebase(write);
	democompspot = rebase(comp);
	demobodyspot = rebase(body);
}

// Grows the buffer in whole steps until count more bytes fit with the
// margin behind them.
void EnsureDemoSpace(size_t count)
{
	const size_t used = size_t(demo_p - demobuffer);
	size_t size = maxdemosize;
	while (used + count + DemoBufferMargin > size)
	{
		size += DEMOBUFFERSTEP;
	}
	if (size != maxdemosize)
	{
		ResizeDemoBuffer(size);
	}
}

void WriteDemoBytes(const void* data, size_t count)
{
	if (count > 0)
	{
		memcpy(demo_p, data, count);
		demo_p += count;
	}
}

void WriteDemoInt32At(uint8_t* at, uint32_t value)
{
	WriteInt32(int32_t(value), &at);
}

// The map name of a header: 8 bytes, zero-padded, in the oldest demos.
FString ReadDemoMapName(FByteReader& chunk)
{
	if (demover >= DEMOMAPNAMEVERSION)
	{
		return chunk.ReadString();
	}
	const uint8_t* name = chunk.ReadBytes(8);
	if (name == nullptr)
	{
		return FString();
	}
	const void* end = memchr(name, 0, 8);
	return FString(reinterpret_cast<const char*>(name), end != nullptr ? size_t(static_cast<const uint8_t*>(end) - name) : 8);
}

enum class EDemoHeader
{
	Read,
	TooNew,
	Mangled,
};

EDemoHeader ReadDemoHeader(FByteReader chunk, FString& mapname)
{
	demover = chunk.ReadInt16();
	if (chunk.Failed())
	{
		return EDemoHeader::Mangled;
	}
	if (demover < DEMOGAMEVERSION)
	{
		Printf("Demo requires an older version of Velmor!\n");
	}
	if (chunk.ReadInt16() > DEMOGAMEVERSION)
	{
		return EDemoHeader::TooNew;
	}
	mapname = ReadDemoMapName(chunk);
	const uint32_t seed = uint32_t(chunk.ReadInt32());
	const int player = chunk.ReadInt8();
	// The console player indexes the player slots.
	if (chunk.Failed() || player >= MAXPLAYERS)
	{
		return EDemoHeader::Mangled;
	}
	rngseed = seed;
	if (mapname.IsNotEmpty())
	{
		FRandom::StaticClearRandom();
	}
	consoleplayer = player;
	return EDemoHeader::Read;
}

// Replaces the body by its inflated form; the reason when it does not
// inflate to exactly the size the demo states, else empty.
FString InflateDemoBody(uint32_t uncompressedSize)
{
	if (uncompressedSize > MAXDEMOBODYSIZE)
	{
		return FStringf("Could not decompress demo! %s\n", "Stated size too large");
	}
	uint8_t* inflated = static_cast<uint8_t*>(M_Malloc(std::max<size_t>(uncompressedSize, 1)));
	uLongf length = uncompressedSize;
	int result = uncompress(inflated, &length, demobodyspot, uLong(qvembodyend - demobodyspot));
	// Data that ends before the stated size is as damaged as data that
	// overruns it: the tics after its end would be read from nothing.
	if (result == Z_OK && length != uncompressedSize)
	{
		result = Z_DATA_ERROR;
	}
	if (result != Z_OK)
	{
		M_Free(inflated);
		return FStringf("Could not decompress demo! %s\n", M_ZLibError(result).GetChars());
	}
	M_Free(demobuffer);
	demobuffer = demobodyspot = demo_p = inflated;
	demolength = uncompressedSize;
	qvembodyend = qvemformend = inflated + uncompressedSize;
	democompspot = nullptr;
	return FString();
}

// Ends playback at a body that stops inside a message, as its end does.
void EndDemoBody()
{
	G_CheckDemoStatus();
}

}

void G_RecordDemo(const char* name)
{
	usergame = false;
	demoname = name;
	FixPathSeperator(demoname);
	DefaultExtension(demoname, ".lmp");
	FreeDemoBuffer();
	maxdemosize = DEMOBUFFERSTEP;
	demobuffer = static_cast<uint8_t*>(M_Malloc(maxdemosize));
	demo_p = demobuffer;
	demorecording = true;
}

void G_BeginRecording(const char* startMap)
{
	if (demobuffer == nullptr)
	{
		return;
	}
	FString mapname = startMap != nullptr ? FString(startMap) : FString();
	if (startMap == nullptr && ::Level != nullptr)
	{
		mapname = ::Level->MapName;
	}

	// Everything of the header first, so that the buffer can be sized before
	// a chunk is open: growing moves the buffer under an open chunk's length.
	FString userInfo[MAXPLAYERS];
	size_t needed = 12 + 8 * 8 + 8 + mapname.Len() + 1 + 5;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i])
		{
			userInfo[i] = D_GetUserInfoStrings(i, false);
			needed += 8 + 2 + userInfo[i].Len();
		}
	}
	const FString cvars = C_GetMassCVarString(DemoCVarFlags);
	TArray<uint8_t> weapons;
	P_WriteDemoWeaponsChunk(weapons);
	needed += cvars.Len() + 2 + weapons.Size() + 1 + 4 + 2;
	demo_p = demobuffer;
	EnsureDemoSpace(needed);

	WriteInt32(DEMO_ID_FORM, &demo_p);
	WriteInt32(0, &demo_p);
	WriteInt32(DEMO_ID_QVEM, &demo_p);

	StartChunk(DEMO_ID_QVHD, &demo_p);
	WriteInt16(DEMOGAMEVERSION, &demo_p);
	// The minimum version word, read back as 0x0203.
	WriteInt8(2, &demo_p);
	WriteInt8(3, &demo_p);
	WriteString(mapname.GetChars(), &demo_p);
	WriteInt32(int32_t(rngseed), &demo_p);
	WriteInt8(uint8_t(consoleplayer), &demo_p);
	FinishChunk(&demo_p);

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i])
		{
			StartChunk(DEMO_ID_UINF, &demo_p);
			WriteInt8(uint8_t(i), &demo_p);
			WriteDemoBytes(userInfo[i].GetChars(), userInfo[i].Len());
			FinishChunk(&demo_p);
		}
	}

	if (multiplayer)
	{
		StartChunk(DEMO_ID_NETD, &demo_p);
		FinishChunk(&demo_p);
	}

	StartChunk(DEMO_ID_VARS, &demo_p);
	WriteDemoBytes(cvars.GetChars(), cvars.Len() + 1);
	FinishChunk(&demo_p);

	StartChunk(DEMO_ID_WEAP, &demo_p);
	WriteDemoBytes(weapons.Data(), weapons.Size());
	FinishChunk(&demo_p);

	StartChunk(DEMO_ID_COMP, &demo_p);
	democompspot = demo_p;
	WriteInt32(0, &demo_p);
	FinishChunk(&demo_p);

	StartChunk(DEMO_ID_BODY, &demo_p);
	demobodyspot = demo_p;
}

void G_WriteDemoTiccmd(ticcmd_t* cmd, int player, int slot)
{
	if (stoprecording)
	{
		G_CheckDemoStatus();
		if (!netgame)
		{
			gameaction = ga_fullconsole;
		}
		return;
	}
	if (demobuffer == nullptr || player < 0 || player >= MAXPLAYERS)
	{
		return;
	}
	FDynamicBuffer& queued = NetSpecs[player][slot % BACKUPTICS];
	int length = 0;
	const uint8_t* commands = queued.GetData(&length);
	if (commands != nullptr && length > 0 && gametic % ticdup == 0)
	{
		EnsureDemoSpace(size_t(length));
		WriteDemoBytes(commands, size_t(length));
		queued.SetData(nullptr, 0);
	}
	WriteUserCmdMessage(cmd->ucmd, &players[player].cmd.ucmd, &demo_p);
	if (demo_p > demobuffer + maxdemosize - DemoBufferMargin)
	{
		ResizeDemoBuffer(maxdemosize + DEMOBUFFERSTEP);
	}
}

void G_ReadDemoTiccmd(ticcmd_t* cmd, int player)
{
	for (;;)
	{
		if (!demoplayback || demobuffer == nullptr)
		{
			return;
		}
		if (!demorecording && demo_p >= qvembodyend)
		{
			G_CheckDemoStatus();
			return;
		}
		FByteReader body(demo_p, size_t(qvembodyend - demo_p));
		const uint8_t code = body.ReadInt8();
		switch (code)
		{
		case NETCMD_USERCMD:
			UnpackUserCmd(cmd->ucmd, &cmd->ucmd, body);
			if (body.Failed())
			{
				EndDemoBody();
				return;
			}
			demo_p = const_cast<uint8_t*>(body.Position());
			return;

		case NETCMD_EMPTYUSERCMD:
			demo_p = const_cast<uint8_t*>(body.Position());
			return;

		case DEM_STOP:
			G_CheckDemoStatus();
			return;

		case DEM_DROPPLAYER:
		{
			const int dropped = body.ReadInt8();
			if (body.Failed())
			{
				EndDemoBody();
				return;
			}
			demo_p = const_cast<uint8_t*>(body.Position());
			if (dropped < MAXPLAYERS)
			{
				playeringame[dropped] = false;
			}
			break;
		}

		default:
			Net_DoCommand(code, body, player);
			// A command may end the demo itself, and with it the buffer.
			if (!demoplayback || demobuffer == nullptr)
			{
				return;
			}
			if (body.Failed())
			{
				EndDemoBody();
				return;
			}
			demo_p = const_cast<uint8_t*>(body.Position());
			break;
		}
	}
}

namespace
{

// Reads the chunks of the demo in the buffer: why it cannot be played, or
// empty when it can.
FString ReadIFFDemo(FString& mapname)
{
	demoplayback = true;
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		playeringame[i] = false;
	}
	mapname = "";
	demobodyspot = qvembodyend = nullptr;

	FByteReader form(demobuffer, demolength);
	form.Skip(4);
	const uint32_t formLength = uint32_t(form.ReadInt32());
	// The form ends where it says or where the data does, whichever comes
	// first: a length beyond the data must not let a chunk be read from
	// past its end.
	const uint64_t statedEnd = 8 + uint64_t(formLength) + (formLength & 1);
	qvemformend = demobuffer + std::min<uint64_t>(statedEnd, demolength);
	if (form.ReadInt32() != DEMO_ID_QVEM || form.Failed())
	{
		return "Not a Velmor demo file!\n";
	}
	// A form too short for its own type leaves no room for chunks.
	if (qvemformend < form.Position())
	{
		return "Demo is mangled!\n";
	}

	FByteReader chunks(form.Position(), size_t(qvemformend - form.Position()));
	bool headerRead = false;
	bool bodyFound = false;
	int numPlayers = 0;
	uint32_t uncompressedSize = 0;
	while (!chunks.AtEnd() && !bodyFound)
	{
		const int id = chunks.ReadInt32();
		const uint32_t length = uint32_t(chunks.ReadInt32());
		if (chunks.Failed() || uint64_t(length) + (length & 1) > chunks.Remaining())
		{
			return "Demo is mangled!\n";
		}
		const uint8_t* data = chunks.Position();
		FByteReader chunk(data, length);
		chunks.Skip(size_t(length) + (length & 1));

		switch (id)
		{
		case DEMO_ID_QVHD:
			switch (ReadDemoHeader(chunk, mapname))
			{
			case EDemoHeader::TooNew:
				return "Demo requires a newer version of Velmor!\n";
			case EDemoHeader::Mangled:
				return "Demo is mangled!\n";
			case EDemoHeader::Read:
				headerRead = true;
				break;
			}
			break;

		case DEMO_ID_VARS:
		{
			uint8_t* cursor = const_cast<uint8_t*>(data);
			C_ReadCVars(&cursor, data + length, DemoCVarFlags);
			break;
		}

		case DEMO_ID_UINF:
		{
			const int player = chunk.ReadInt8();
			// The number indexes the eight player slots.
			if (chunk.Failed() || player >= MAXPLAYERS)
			{
				return "Demo is mangled!\n";
			}
			if (!playeringame[player])
			{
				playeringame[player] = true;
				numPlayers++;
			}
			const FString info(reinterpret_cast<const char*>(chunk.Position()), chunk.Remaining());
			D_ReadUserInfoStrings(player, info.GetChars(), false);
			break;
		}

		case DEMO_ID_NETD:
			multiplayer = true;
			break;

		case DEMO_ID_WEAP:
		{
			const uint8_t* stream = data;
			P_ReadDemoWeaponsChunk(stream, data + length);
			break;
		}

		case DEMO_ID_COMP:
			uncompressedSize = uint32_t(chunk.ReadInt32());
			if (chunk.Failed())
			{
				return "Demo is mangled!\n";
			}
			break;

		case DEMO_ID_BODY:
			bodyFound = true;
			demobodyspot = const_cast<uint8_t*>(data);
			qvembodyend = demobodyspot + length;
			break;

		default:
			break;
		}
	}

	if (!headerRead)
	{
		return "Demo has no header!\n";
	}
	if (numPlayers == 0)
	{
		return "Demo has no players!\n";
	}
	if (!bodyFound)
	{
		return "Demo has no BODY chunk!\n";
	}
	if (numPlayers > 1)
	{
		netgame = multiplayer = true;
	}
	if (uncompressedSize != 0)
	{
		FString failure = InflateDemoBody(uncompressedSize);
		if (failure.IsNotEmpty())
		{
			return failure;
		}
	}
	demo_p = demobodyspot;
	return FString();
}

}

bool G_ProcessIFFDemo(FString& mapname)
{
	const FString failure = ReadIFFDemo(mapname);
	if (failure.IsEmpty())
	{
		return false;
	}
	Printf("%s", failure.GetChars());
	return true;
}

namespace
{
// A demo that cannot be played. One asked for by name (-playdemo, -timedemo,
// the console's commands) in a timing or a run that draws nothing has nobody
// at the console to read why, and the run would wait there for ever: it ends
// with the reason and a failure status. Anywhere else the reason is the
// console's, raised as the recoverable error it is or printed.
enum class EDemoFailure
{
	Raised,
	Printed,
};

void RefuseDemo(const FString& reason, EDemoFailure how)
{
	if (timingdemo || (singledemo && nodrawers))
	{
		timingdemo = false;
		singletics = false;
		FString message = reason;
		message.StripRight("\n");
		I_FatalError("%s", message.GetChars());
	}
	if (how == EDemoFailure::Raised)
	{
		I_Error("%s", reason.GetChars());
	}
	Printf("%s", reason.GetChars());
}

// A title demo the engine cannot play is passed over and the loop goes on
// with its next page at once. The loop comes back to it every few minutes:
// it is named once a run, not at every turn.
void SkipTitleDemo(const char* reason)
{
	static TArray<FString> named;
	bool seen = false;
	for (const FString& name : named)
	{
		seen |= name.CompareNoCase(defdemoname) == 0;
	}
	if (!seen)
	{
		named.Push(defdemoname);
		if (reason != nullptr)
		{
			// For the console and the log: the title goes on with its next
			// page, which is all a player sees of it.
			Printf(PRINT_HIGH | PRINT_NONOTIFY, "Skipped demo %s: %s\n", defdemoname.GetChars(), reason);
		}
	}
	D_TitleDemoSkipped();
}
}

void G_DoPlayDemo()
{
	gameaction = ga_nothing;
	FreeDemoBuffer();

	const int lump = fileSystem.CheckNumForFullName(defdemoname.GetChars(), true);
	if (lump >= 0)
	{
		demolength = size_t(fileSystem.FileLength(lump));
		demobuffer = static_cast<uint8_t*>(M_Malloc(std::max<size_t>(demolength, 1)));
		fileSystem.ReadFile(lump, demobuffer, demolength);
	}
	else
	{
		FString filename = defdemoname;
		FixPathSeperator(filename);
		DefaultExtension(filename, ".lmp");
		FileSys::FileReader reader;
		if (!reader.OpenFile(filename.GetChars()))
		{
			RefuseDemo(FStringf("Unable to open demo '%s'", filename.GetChars()), EDemoFailure::Raised);
		}
		const int64_t length = reader.GetLength();
		demobuffer = static_cast<uint8_t*>(M_Malloc(size_t(std::max<int64_t>(length, 1))));
		demolength = size_t(length);
		if (reader.Read(demobuffer, length) != length)
		{
			FreeDemoBuffer();
			RefuseDemo(FStringf("Unable to read demo '%s'", filename.GetChars()), EDemoFailure::Raised);
		}
	}

	if (singledemo)
	{
		Printf("Playing demo %s\n", defdemoname.GetChars());
	}

	C_BackupCVars();

	FByteReader start(demobuffer, demolength);
	if (start.ReadInt32() != DEMO_ID_FORM || start.Failed())
	{
		C_ForgetCVars();
		FreeDemoBuffer();
		// A demo asked for by name is an error; the title loop's are skipped.
		if (singledemo || timingdemo)
		{
			RefuseDemo("Cannot play non-Velmor demos.\n", EDemoFailure::Raised);
		}
		SkipTitleDemo("not a Velmor demo");
		return;
	}

	FString mapname;
	const FString failure = ReadIFFDemo(mapname);
	if (failure.IsNotEmpty())
	{
		if (!singledemo && !timingdemo)
		{
			// The players and settings the reader began to read are put
			// back as after a demo's end.
			Printf("%s", failure.GetChars());
			G_CheckDemoStatus();
			SkipTitleDemo(nullptr);
			return;
		}
		C_RestoreCVars();
		FreeDemoBuffer();
		gameaction = ga_nothing;
		demoplayback = false;
		RefuseDemo(failure, EDemoFailure::Printed);
		return;
	}

	demonew = true;
	if (mapname.IsNotEmpty())
	{
		// The recording began with a new game, whose players start from
		// empty commands; the first tics are deltas against those, not
		// against whatever the last game left.
		for (player_t& player : players)
		{
			player.cmd = ticcmd_t();
		}
		G_InitNew(mapname.GetChars(), false);
	}
	else if (::Level == nullptr || ::Level->sectors.Size() == 0)
	{
		demonew = false;
		if (singledemo || timingdemo)
		{
			RefuseDemo("Cannot play demo without its savegame\n", EDemoFailure::Raised);
		}
		G_CheckDemoStatus();
		SkipTitleDemo("it continues a savegame");
		return;
	}
	C_HideConsole();
	demonew = false;
	usergame = false;
	demoplayback = true;
	playedtitlemusic = false;
	timedDemoStartNS = I_nsTime();
	FrameTimeReset();
}

bool G_CheckDemoStatus()
{
	if (!demorecording)
	{
		D_SetupUserInfo();
	}

	if (demoplayback)
	{
		// Both figures of a timed run measure the one span of wall time, from
		// its first tic to now. Real tics once came from the game clock less
		// the level's start: a game tic, of the last level only, on a clock
		// that stands still over wipes, so they missed every earlier level.
		const uint64_t elapsedNS = timingdemo ? I_nsTime() - timedDemoStartNS : 0;
		const int realTics = int(elapsedNS * uint64_t(GameTicRate) / 1'000'000'000u);
		C_RestoreCVars();
		FreeDemoBuffer();
		// The demo may have brought its own weapon numbering.
		P_SetupWeapons_ntohton();
		demoplayback = false;
		netgame = false;
		multiplayer = false;
		singletics = false;
		for (int i = 1; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
		}
		consoleplayer = 0;
		players[0].camera = nullptr;
		if (StatusBar != nullptr)
		{
			StatusBar->AttachToPlayer(&players[0]);
		}
		if (singledemo || timingdemo)
		{
			if (timingdemo)
			{
				// A timed demo is over when its result is shown: the engine
				// quits normally, and a demo shorter than one real tic
				// still gets a rate.
				const int tics = std::max(realTics, 1);
				Printf("timed %i gametics in %i realtics (%.1f fps)\n(This is not really an error.)\n", gametic, tics,
					double(float(gametic) / float(tics) * 35.f));
				// Real tics are 1/35 s: a fast run of a few of them is told
				// more finely by the same time in milliseconds, which follows.
				const double milliseconds = double(elapsedNS) / 1e6;
				Printf("timed %i gametics in %.3f ms (%.1f tics/s)\n", gametic, milliseconds,
					milliseconds > 0 ? double(gametic) * 1000.0 / milliseconds : 0.0);
				PrintFrameTimeSplit(milliseconds);
				timingdemo = false;
				throw CExitEvent(0);
			}
			Printf("Demo ended.\n");
			gameaction = ga_fullconsole;
			timingdemo = false;
			return false;
		}
		D_AdvanceDemo();
		return true;
	}

	if (demorecording)
	{
		if (demobuffer == nullptr || demobodyspot == nullptr)
		{
			FreeDemoBuffer();
			demorecording = false;
			stoprecording = false;
			return false;
		}
		EnsureDemoSpace(1);
		WriteInt8(DEM_STOP, &demo_p);

		const size_t bodyLength = size_t(demo_p - demobodyspot);
		if (demo_compress)
		{
			uLongf compressedLength = uLongf(bodyLength + bodyLength / 100 + 12);
			std::vector<uint8_t> compressed(compressedLength);
			const int result = compress2(compressed.data(), &compressedLength, demobodyspot, uLong(bodyLength), 9);
			if (result == Z_OK && compressedLength < bodyLength)
			{
				WriteDemoInt32At(democompspot, uint32_t(bodyLength));
				memcpy(demobodyspot, compressed.data(), compressedLength);
				demo_p = demobodyspot + compressedLength;
			}
		}
		// The body's chunk is framed anew at its end: it stayed open across
		// every growth of the buffer.
		const size_t storedLength = size_t(demo_p - demobodyspot);
		EnsureDemoSpace(1);
		demo_p = demobodyspot - 8;
		StartChunk(DEMO_ID_BODY, &demo_p);
		demo_p += storedLength;
		FinishChunk(&demo_p);
		WriteDemoInt32At(demobuffer + 4, uint32_t(demo_p - demobuffer - 8));

		const size_t fileLength = size_t(demo_p - demobuffer);
		bool saved = false;
		FileSys::FileWriter* file = FileSys::FileWriter::Open(demoname.GetChars());
		// The system's reason of whichever step failed first.
		int error = errno;
		if (file != nullptr)
		{
			const bool wrote = file->Write(demobuffer, fileLength) == fileLength;
			error = errno;
			const bool closed = file->Close();
			if (wrote && !closed) error = errno;
			saved = wrote && closed;
			delete file;
			if (!saved)
			{
				remove(demoname.GetChars());
			}
		}
		if (saved)
		{
			Printf("Demo %s recorded\n", demoname.GetChars());
		}
		else
		{
			Printf("Demo %s could not be saved: %s\n", demoname.GetChars(), strerror(error));
		}
		FreeDemoBuffer();
		demorecording = false;
		stoprecording = false;
		return false;
	}
	return false;
}

void G_DeferedPlayDemo(const char* name)
{
	defdemoname = name;
	gameaction = gameaction == ga_loadgame ? ga_loadgameplaydemo : ga_playdemo;
}

void G_TimeDemo(const char* name)
{
	nodrawers = Args != nullptr && Args->CheckParm("-nodraw") > 0;
	timingdemo = true;
	singletics = true;
	G_DeferedPlayDemo(name);
}

UNSAFE_CCMD(playdemo)
{
	if (netgame)
	{
		Printf("End your current netgame first!\n");
		return;
	}
	if (demorecording)
	{
		Printf("End your current demo first!\n");
		return;
	}
	if (argv.argc() > 1)
	{
		G_DeferedPlayDemo(argv[1]);
		singledemo = true;
	}
}

UNSAFE_CCMD(timedemo)
{
	if (argv.argc() > 1)
	{
		G_TimeDemo(argv[1]);
		singledemo = true;
	}
}

CCMD(stop)
{
	stoprecording = true;
}
