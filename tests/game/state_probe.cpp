// The engine program with a few console commands more, for the end-state,
// screen and wiring tests: the shipped engine has no use for them.
//   statehash [dump]        prints a hash over the level time, every actor's
//                           class, position, momentum, angle, health, state
//                           and inventory amount, and every sector's planes;
//                           "dump" prints the lines hashed, to find what
//                           differs between two runs
//   attime <tic> <text>     runs the command text (its further words joined
//                           by spaces) once the level time has reached the
//                           tic
//   fastticks               runs the game as a timed demo does, one tic
//                           after the other without waiting for the clock
//                           and without drawing, so that a game played by
//                           routedrive takes seconds, not minutes (commands
//                           that travel as network commands are lost)
//   everytic                runs one tic per pass of the main loop and
//                           draws a frame after each, as fast as the machine
//                           draws: a screenshot taken some tics after a
//                           change shows it, however loaded the machine
//                           (the clock would run several tics between two
//                           frames, and a screenshot takes the last frame
//                           drawn); after fastticks it draws again, so that
//                           a test passes a long time at once
//   savenow <name>          saves the game in the savegame folder as the
//                           save command's network command does
//   gameflow                prints the game state (level, cutscene for
//                           the intermission, ...), the map and its time
//   memory                  prints the process's resident size and its peak
//                           so far, in kB, as the system counts them
//   menustate               prints the menu on screen ("menustate none" when
//                           there is none) and, for a message box, each line
//                           it draws of its text as a "menutext" line
//   notifylines             prints each notify line shown now at the top of
//                           the screen as a "notifyline" line, and
//                           "notifylines none" when none shows
//   face <degrees>          turns the console player to face the angle
//                           (0 east, 90 north) at once, as no player's
//                           turning keys can do to the degree
//   soundcount              prints, per sound name, how many times the
//                           game has handed that sound to the output (the
//                           null output included) since the start
//   routedrive [sent]       from now on the console player's command of each
//                           tic is the fixture route's for the level time, so
//                           that a loaded game goes on as the demo it was
//                           saved from (with fastticks, which builds each
//                           command on the tic it runs); with "sent" only the
//                           commands the player sends carry the route, as a
//                           network game needs: every node's world sees the
//                           commands that travelled, built some tics ahead
//   soundlog                from now on prints a "soundstart" line for each
//                           sound the game hands to the output, with its
//                           name, the level time and the milliseconds since
//                           the program started, by which a test finds the
//                           sound in what the output wrote
//   musicstats              prints the "music" statistic (the synthesizer
//                           that plays the song, its voices and position)
//   botreport               prints per bot its name, position, health,
//                           kills and the tics it has pressed fire since
//                           the first report (which starts the count)
//   tichashes <every>       from now on, at every level time that is a
//                           multiple of <every>: a "tichash" line with the
//                           hash of statehash and of the game's random
//                           generators, then a "ticactor" line per actor in
//                           thinker order and a "ticrng" line per generator,
//                           from which scripts/demo_cross_check names the
//                           first tic and actor in which two builds differ
//   upscaledtexture <name>  prints the wall texture's size in texels, its
//                           upscale mark, whether the level's precache made
//                           its upscaled hardware texture, and the size of
//                           the buffer the upscaling settings give it
//   mousemotion <dx> <dy>   moves the pointer as the application's touch aim
//                           does: through the platform's input adapter into
//                           the event queue (for hookcheck see hook_check.cpp)
//   keydown <key>, keyup <key>
//                           a key (the bindings' name, "pgup") goes down or
//                           up through the same adapter, so that its binding
//                           is held between the two
//   viewpitch               prints the console player's pitch and its limits
//                           in degrees (negative looks up)
//   readyweapon             prints the class of the console player's weapon
//                           in hand and of the one a switch brings up
//   framecheck              prints how many frames the display drew while
//                           a level was on (counted from the first use,
//                           which starts the count) and how many colours
//                           the 3D view of the last one holds: a renderer
//                           that drew nothing leaves one or two
//   tally                   in a level: the items found of the level's total
//                           and each player's; on the status screen: the
//                           items of each player slot and of the level that
//                           the screen holds and draws, and the Doom
//                           screen's counted-up percentage
//   fingerdrag, fingerlift, keypress, tap, typetext, dragcontrol,
//   touchcontrols           a finger on the touch layer, a key press, typed
//                           text and the touch controls shown
//                           (finger_commands.cpp, in the SDL program only)
//   padattach, padaxis, padbutton, paddetach
//                           a game controller plugged in and used
//                           (pad_commands.cpp, in the SDL program only)
//   screenboxes <w> <h>     the boxes of the pictures a cutscene draws at
//                           that screen size (screen_boxes.cpp)
// Actors are hashed as a sorted list of lines: the hash says whether the
// world is the same, not in which order its thinkers happen to be linked.

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/audio/sound/sound_engine.h"
#include "console/bindings.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "console/notify.h"
#include "draw2d/broken_lines.h"
#include "draw2d/frame_buffer.h"
#include "fixture_demo.h"
#include "game/demos/demos.h"
#include "game/network/network.h"
#include "level/level_locals.h"
#include "main/entry.h"
#include "probe_hooks.h"
#include "ui/savegame/save_names.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/thinker_iterator.h"
#include "platform/input_adapter.h"
#include "platform/launch_handoff.h"
#include "scripting/vm/symbols.h"
#include "utility/printf.h"
#include "utility/random.h"
#include "utility/stats.h"
#include "world/actor.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "world/states.h"
#include "world/world_state.h"
#include "textures/textures.h"
#include "ui/menu/menu.h"

namespace
{

bool InLevel()
{
	return Level != nullptr && gamestate == GS_LEVEL;
}

// An inventory item's amount; -1 for actors without one.
int InventoryAmount(AActor* actor)
{
	PSymbol* symbol = actor->GetClass()->FindSymbol(FName("Amount"), true);
	if (symbol == nullptr || !symbol->IsKindOf(RUNTIME_CLASS(PField)))
	{
		return -1;
	}
	return *static_cast<const int*>(actor->ScriptVar(FName("Amount"), nullptr));
}

// Doubles are written in hexadecimal, exactly (all 13 digits of the
// fraction; the formatter's default is 6): two runs that differ in the last
// bit of a position differ in the hash.
std::string ActorLine(AActor* actor)
{
	return FStringf("%s pos %.13a %.13a %.13a vel %.13a %.13a %.13a yaw %.13a health %d state %s tics %d amount %d",
		actor->GetClass()->TypeName(), actor->pos.X, actor->pos.Y, actor->pos.Z, actor->Vel.X, actor->Vel.Y,
		actor->Vel.Z, actor->Angles.Yaw.Degrees(), actor->health, FState::StaticGetStateName(actor->curstate).GetChars(),
		actor->tics, InventoryAmount(actor))
		.GetChars();
}

std::vector<std::string> StateLines()
{
	std::vector<std::string> lines;
	TThinkerIterator<AActor> iterator(Level);
	while (AActor* actor = iterator.Next())
	{
		lines.push_back(ActorLine(actor));
	}
	std::sort(lines.begin(), lines.end());
	for (unsigned i = 0; i < Level->sectors.Size(); i++)
	{
		const sector_t& sector = Level->sectors[i];
		lines.push_back(FStringf("sector %u floor %.13a ceiling %.13a", i, sector.floorplane.fD(),
			sector.ceilingplane.fD()).GetChars());
	}
	return lines;
}

uint64_t Fnv1a(uint64_t hash, const std::string& text)
{
	for (const unsigned char c : text)
	{
		hash = (hash ^ c) * 0x100000001B3ull;
	}
	return (hash ^ '\n') * 0x100000001B3ull;
}

uint64_t StateHash(const std::vector<std::string>& lines, bool dump)
{
	uint64_t hash = Fnv1a(0xCBF29CE484222325ull, FStringf("time %d", Level->time).GetChars());
	for (const std::string& line : lines)
	{
		hash = Fnv1a(hash, line);
		if (dump)
		{
			Printf("statehash line: %s\n", line.c_str());
		}
	}
	return hash;
}

// The game-side random generators by name and position in their stream.
// Sorted: the unnamed ones are listed in the order of their construction,
// which differs between builds that batch files differently.
std::vector<std::string> RandomLines()
{
	std::vector<std::string> lines;
	for (FRandom* rng = FRandom::RNGList; rng != nullptr; rng = rng->GetNext())
	{
		uint64_t words = 0xCBF29CE484222325ull;
		for (const uint32_t word : rng->stateWords)
		{
			words = (words ^ word) * 0x100000001B3ull;
		}
		lines.push_back(FStringf("%08x index %d words %016" PRIx64, rng->GetNameCRC(), rng->outputIndex, words)
			.GetChars());
	}
	std::sort(lines.begin(), lines.end());
	return lines;
}

// The state at every multiple of a period of level time. Ticks before the
// world moves, so the state of time t is the one after t tics.
class FTicHashes : public FDelayedCommand
{
public:
	explicit FTicHashes(int every) : every(every) {}

	bool Tick() override
	{
		if (!InLevel() || Level->time % every != 0 || Level->time == lastTime)
		{
			return false;
		}
		lastTime = Level->time;
#ifdef VELMOR_PLANTED_DESYNC
		Plant();
#endif
		const std::vector<std::string> rngs = RandomLines();
		uint64_t hash = StateHash(StateLines(), false);
		for (const std::string& line : rngs)
		{
			hash = Fnv1a(hash, line);
		}
		Printf("tichash %d hash %016" PRIx64 "\n", Level->time, hash);
		TThinkerIterator<AActor> iterator(Level);
		int index = 0;
		while (AActor* actor = iterator.Next())
		{
			Printf("ticactor %d %d %s\n", Level->time, index++, ActorLine(actor).c_str());
		}
		for (const std::string& line : rngs)
		{
			Printf("ticrng %d %s\n", Level->time, line.c_str());
		}
		return false;
	}

private:
#ifdef VELMOR_PLANTED_DESYNC
	// The difference the checker must find: at level time 1050 the tenth
	// actor in thinker order moves one map unit east.
	void Plant()
	{
		if (Level->time != PlantedTime)
		{
			return;
		}
		TThinkerIterator<AActor> iterator(Level);
		int index = 0;
		while (AActor* actor = iterator.Next())
		{
			if (index++ == PlantedActor)
			{
				actor->SetOrigin(actor->pos.X + 1, actor->pos.Y, actor->pos.Z, false);
				return;
			}
		}
	}
	static constexpr int PlantedTime = 1050;
	static constexpr int PlantedActor = 9;
#endif

	int every;
	int lastTime = -1;
};

class FAtTimeCommand : public FDelayedCommand
{
public:
	FAtTimeCommand(int tic, FString text) : tic(tic), text(std::move(text)) {}

	bool Tick() override
	{
		if (!InLevel() || Level->time < tic)
		{
			return false;
		}
		AddCommandString(text.GetChars());
		return true;
	}

private:
	int tic;
	FString text;
};

std::map<std::string, int> StartedSounds;
bool LogStartedSounds = false;
const auto ProgramStart = std::chrono::steady_clock::now();

void CountStartedSound(FSoundID requested, int)
{
	if (GlobalSoundEngine == nullptr)
	{
		return;
	}
	const std::string name = GlobalSoundEngine->GetSoundName(requested).GetChars();
	StartedSounds[name]++;
	if (LogStartedSounds)
	{
		const auto elapsed = std::chrono::steady_clock::now() - ProgramStart;
		Printf("soundstart %s time %d ms %lld\n", name.c_str(), Level != nullptr ? Level->time : -1,
			static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
	}
}

void (*EngineBuildTiccmd)(ticcmd_t* cmd) = nullptr;

// The player's own command builder, then the route's command for the tic the
// command is built for: under fastticks that is the level's time now. A
// recorded demo stores this command.
void BuildRouteTiccmd(ticcmd_t* cmd)
{
	if (EngineBuildTiccmd != nullptr)
	{
		EngineBuildTiccmd(cmd);
	}
	if (InLevel())
	{
		cmd->ucmd = FixtureRouteCommand(Level->time);
	}
}

// Runs after the tic's commands are handed to the players and before the
// world moves, so its command is the one the world sees, also on the tic a
// loaded game starts with, whose command was built before the load. The
// main loop sets the network hooks after start-up: the command builder is
// taken over on the first tic.
class FRouteDrive : public FDelayedCommand
{
public:
	explicit FRouteDrive(bool sentOnly) : sentOnly(sentOnly) {}

	bool Tick() override
	{
		if (NetGameHooks.BuildTiccmd != &BuildRouteTiccmd)
		{
			EngineBuildTiccmd = NetGameHooks.BuildTiccmd;
			NetGameHooks.BuildTiccmd = &BuildRouteTiccmd;
		}
		if (!sentOnly && InLevel() && playeringame[consoleplayer])
		{
			// The route's cheat, as its demo sends it on the first tic of a new
			// game; a loaded game keeps it from the save.
			if (!cheatSent && Level->time == 0)
			{
				Net_WriteInt8(NETCMD_GENERICCHEAT);
				Net_WriteInt8(uint8_t(FixtureRouteCheat));
			}
			cheatSent = true;
			players[consoleplayer].cmd.ucmd = FixtureRouteCommand(Level->time);
		}
		return false;
	}

private:
	bool sentOnly;
	bool cheatSent = false;
};

// Counts the frames the display draws in a level. The display asks every
// active statistic for its text once per frame it draws; the empty text
// puts nothing on the screen.
class FDrawnFrames : public FStat
{
public:
	FDrawnFrames() : FStat("drawnframes") {}

	FString GetStats() override
	{
		frames += InLevel();
		return FString();
	}

	int frames = 0;
};

FDrawnFrames DrawnFrames;

// The number of colours in the 3D view of the last frame drawn (the upper
// half of the screen where the view window is not known); -1 when the
// device cannot read its picture back.
int ViewColours()
{
	if (activeFrameBuffer == nullptr)
	{
		return -1;
	}
	int pitch = 0;
	ESSType type = SST_RGB;
	float gamma = 1.f;
	const TArray<uint8_t> picture = activeFrameBuffer->GetScreenshotBuffer(pitch, type, gamma);
	const int width = activeFrameBuffer->GetWidth();
	const int height = activeFrameBuffer->GetHeight();
	const size_t pixelSize = type == SST_Paletted ? 1 : type == SST_RGB ? 3 : 4;
	if (picture.Size() < size_t(pitch) * size_t(height) || pitch < width * int(pixelSize))
	{
		return -1;
	}
	IntRect view = activeFrameBuffer->sceneWindow;
	if (view.width <= 0 || view.height <= 0 || view.left < 0 || view.top < 0 || view.left + view.width > width ||
		view.top + view.height > height)
	{
		view = {0, 0, width, height / 2};
	}
	std::set<uint32_t> colours;
	for (int y = view.top; y < view.top + view.height; y++)
	{
		const uint8_t* row = &picture[size_t(y) * size_t(pitch)];
		for (int x = view.left; x < view.left + view.width; x++)
		{
			const uint8_t* pixel = row + size_t(x) * pixelSize;
			uint32_t colour = pixel[0];
			if (pixelSize > 1)
			{
				colour |= uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
			}
			colours.insert(colour);
		}
	}
	return int(colours.size());
}

}

CCMD(statehash)
{
	if (!InLevel())
	{
		Printf("statehash: no level\n");
		return;
	}
	const bool dump = argv.argc() > 1 && strcmp(argv[1], "dump") == 0;
	const std::vector<std::string> lines = StateLines();
	const uint64_t hash = StateHash(lines, dump);
	int actors = 0;
	for (const std::string& line : lines)
	{
		actors += line.compare(0, 7, "sector ") != 0;
	}
	Printf("statehash time %d actors %d hash %016" PRIx64 "\n", Level->time, actors, hash);
}

CCMD(attime)
{
	if (argv.argc() < 3)
	{
		Printf("usage: attime <tic> <command>\n");
		return;
	}
	FString text;
	for (int i = 2; i < argv.argc(); i++)
	{
		text.AppendFormat("%s%s", i > 2 ? " " : "", argv[i]);
	}
	DelayedCommands.Push(new FAtTimeCommand(atoi(argv[1]), text));
}

CCMD(gameflow)
{
	static const char* const names[] = {"level", "1", "finale", "demoscreen", "fullconsole", "hideconsole", "startup",
		"titlelevel", "intro", "cutscene"};
	const int state = int(gamestate);
	Printf("gameflow state %s map %s time %d\n",
		state >= 0 && state < int(sizeof(names) / sizeof(names[0])) ? names[state] : "other",
		Level != nullptr ? Level->MapName.GetChars() : "-", Level != nullptr ? Level->time : -1);
}

CCMD(tally)
{
	if (InLevel())
	{
		Printf("tally level items %d of %d\n", Level->found_items, Level->total_items);
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i]) Printf("tally player %d items %d\n", i, players[i].itemcount);
		}
		return;
	}
	PClass* screenClass = PClass::FindClass(FName("StatusScreen"));
	for (DObject* object = GC::Root; object != nullptr && screenClass != nullptr; object = object->NextObject)
	{
		if ((object->Flags & FlagDestroyed) || !object->GetClass()->IsDescendantOf(screenClass)) continue;
		const int* found = static_cast<const int*>(object->ScriptVar(FName("plritems"), nullptr));
		const int* total = static_cast<const int*>(object->ScriptVar(FName("maxitems"), nullptr));
		if (found == nullptr || total == nullptr) continue;
		// Every slot: a peer may have left the game since the screen began.
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			Printf("tally screen %s player %d items %d of %d\n", object->GetClass()->TypeName(), i, found[i], *total);
		}
		// Only the single player's screen counts up.
		if (object->GetClass()->FindSymbol(FName("cnt_items"), true) != nullptr)
			Printf("tally screen counted %d\n", *static_cast<const int*>(object->ScriptVar(FName("cnt_items"), nullptr)));
		return;
	}
	Printf("tally none\n");
}

CCMD(memory)
{
	long resident = -1;
	long peak = -1;
	if (FILE* status = fopen("/proc/self/status", "r"))
	{
		char line[256];
		while (fgets(line, sizeof(line), status) != nullptr)
		{
			sscanf(line, "VmRSS: %ld kB", &resident);
			sscanf(line, "VmHWM: %ld kB", &peak);
		}
		fclose(status);
	}
	Printf("memory resident %ld kB peak %ld kB\n", resident, peak);
}

CCMD(menustate)
{
	DMenu* menu = CurrentMenu();
	Printf("menustate %s\n", menu != nullptr ? menu->GetClass()->TypeName() : "none");
	if (menu == nullptr || !menu->GetClass()->IsDescendantOf(FName("MessageBoxMenu")))
	{
		return;
	}
	// The box holds its text as the lines it draws.
	auto* message = static_cast<DObject**>(menu->ScriptVar(FName("mMessage"), nullptr));
	if (message == nullptr || *message == nullptr || !(*message)->IsKindOf(RUNTIME_CLASS(DBrokenLines)))
	{
		return;
	}
	auto* broken = static_cast<DBrokenLines*>(*message);
	for (const FBrokenLines& line : broken->lines)
	{
		Printf("menutext %s\n", line.Text.GetChars());
	}
}

CCMD(notifylines)
{
	// Read before printing: what this command prints would join them.
	std::vector<std::string> shown;
	if (const FNotifyBufferBase* notify = C_GetNotifyBuffer())
	{
		for (const FNotifyLine& line : notify->lines)
		{
			if (line.timeOut != 0 && line.timeOut > line.ticker) shown.emplace_back(line.text.GetChars());
		}
	}
	if (shown.empty())
	{
		Printf(PRINT_HIGH | PRINT_NONOTIFY, "notifylines none\n");
	}
	for (const std::string& text : shown)
	{
		Printf(PRINT_HIGH | PRINT_NONOTIFY, "notifyline %s\n", text.c_str());
	}
}

CCMD(face)
{
	if (argv.argc() < 2 || !InLevel() || players[consoleplayer].mo == nullptr)
	{
		Printf("usage (in a level): face <degrees>\n");
		return;
	}
	players[consoleplayer].mo->Angles.Yaw = DAngle::fromDeg(atof(argv[1]));
}

CCMD(mousemotion)
{
	if (argv.argc() < 3)
	{
		Printf("usage: mousemotion <dx> <dy>\n");
		return;
	}
	IOSUtils::shared().mouseMove(atof(argv[1]), atof(argv[2]));
}

namespace
{

// The key named by the command's argument, 0 (after the usage) when none.
int NamedKey(FCommandLine& argv)
{
	const int key = argv.argc() > 1 ? FKeyBindings::GetKeyFromName(argv[1]) : 0;
	if (key == 0)
	{
		Printf("usage: %s <key name>\n", argv[0]);
	}
	return key;
}

}

CCMD(keydown)
{
	if (const int key = NamedKey(argv))
	{
		IOSUtils::shared().keyDownInternal(key, argv[1]);
	}
}

CCMD(keyup)
{
	if (const int key = NamedKey(argv))
	{
		IOSUtils::shared().keyUpInternal(key);
	}
}

CCMD(viewpitch)
{
	if (!InLevel() || players[consoleplayer].mo == nullptr)
	{
		Printf("viewpitch: no player in a level\n");
		return;
	}
	const player_t& player = players[consoleplayer];
	Printf("viewpitch %.3f limits %.0f %.0f\n", player.mo->Angles.Pitch.Degrees(), player.MinPitch, player.MaxPitch);
}

CCMD(readyweapon)
{
	if (!InLevel() || players[consoleplayer].mo == nullptr)
	{
		Printf("readyweapon: no player in a level\n");
		return;
	}
	const player_t& player = players[consoleplayer];
	auto name = [](DObject* weapon) { return weapon != nullptr ? weapon->GetClass()->TypeName() : "none"; };
	Printf("readyweapon %s pending %s\n", name(player.ReadyWeapon),
		player.PendingWeapon == WP_NOCHANGE ? "none" : name(player.PendingWeapon));
}

CCMD(soundcount)
{
	for (const auto& [name, count] : StartedSounds)
	{
		Printf("soundcount %s %d\n", name.c_str(), count);
	}
}

// Counts, per player, the tics whose command pressed fire.
class FFireCounter : public FDelayedCommand
{
public:
	bool Tick() override
	{
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			if (playeringame[i] && (players[i].cmd.ucmd.buttons & 1)) Presses[i]++;
		}
		return false;
	}

	static inline int Presses[MAXPLAYERS] = {};
	static inline bool Counting = false;
};

CCMD(botreport)
{
	if (!FFireCounter::Counting)
	{
		FFireCounter::Counting = true;
		DelayedCommands.Push(new FFireCounter);
	}
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		const player_t& player = players[i];
		if (!playeringame[i] || player.Bot == nullptr || player.mo == nullptr) continue;
		Printf("botreport %s pos %.0f %.0f health %d kills %d fired %d\n", player.userinfo.GetName(), player.mo->pos.X,
			player.mo->pos.Y, player.mo->health, player.killcount, FFireCounter::Presses[i]);
	}
}

CCMD(routedrive)
{
	DelayedCommands.Push(new FRouteDrive(argv.argc() > 1 && strcmp(argv[1], "sent") == 0));
}

CCMD(soundlog)
{
	LogStartedSounds = true;
}

CCMD(musicstats)
{
	FStat* stat = FStat::FindStat("music");
	Printf("musicstats %s\n", stat != nullptr ? stat->GetStats().GetChars() : "no music statistic");
}

CCMD(tichashes)
{
	const int every = argv.argc() > 1 ? atoi(argv[1]) : 0;
	if (every <= 0)
	{
		Printf("usage: tichashes <tics>\n");
		return;
	}
	DelayedCommands.Push(new FTicHashes(every));
}

CCMD(fastticks)
{
	singletics = true;
	nodrawers = true;
}

CCMD(framecheck)
{
	if (!DrawnFrames.IsActive())
	{
		DrawnFrames.ToggleStat();
	}
	Printf("framecheck: %d frames drawn in a level, %d colours in the last one's view\n", DrawnFrames.frames,
		ViewColours());
}

CCMD(everytic)
{
	singletics = true;
	nodrawers = false;
}

// What the save command's network command does once it arrives, which under
// fastticks it never does.
CCMD(savenow)
{
	if (argv.argc() < 2 || !InLevel())
	{
		Printf("usage (in a level): savenow <name>\n");
		return;
	}
	savegamefile = G_BuildSaveName(argv[1]);
	savedescription = "end-state test";
	gameaction = ga_savegame;
}

CCMD(upscaledtexture)
{
	FGameTexture* texture = argv.argc() < 2 ? nullptr : TexMan.FindGameTexture(argv[1], TexUse_Wall);
	if (texture == nullptr || texture->GetTexture() == nullptr)
	{
		Printf("usage: upscaledtexture <wall texture>\n");
		return;
	}
	FTexture* base = texture->GetTexture();
	// The upscaled slot is looked up, not made: an empty slot appended here
	// draws nothing.
	const bool precached = base->HardwareTextures.GetSlot(0, TexBuf_Upscale).Texture != nullptr;
	// The buffer the hardware renderers make for the upscaled slot: they
	// always ask for processed data, and only processed data is enlarged.
	const FTextureBuffer buffer = base->CreateTexBuffer(0, TexBuf_Upscale | TexBuf_ProcessData);
	Printf("upscaledtexture %s: %dx%d texels, mark %d, precached upscaled %s, buffer %dx%d\n", argv[1],
		texture->GetTexelWidth(), texture->GetTexelHeight(), texture->GetUpscaleFlag(), precached ? "yes" : "no",
		buffer.Width, buffer.Height);
}

int main(int argc, char** argv)
{
	InstallProbeHooks();
	SoundStartedHook = &CountStartedSound;
	I_SaveMainArguments(argc, argv);
	const FMainArguments arguments = I_MainArguments();
	return I_Main(arguments.argc, arguments.argv);
}
