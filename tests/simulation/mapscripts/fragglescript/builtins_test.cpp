// The engine's FraggleScript built-ins, family by family, run from script
// texts in a level of the kit: the table and its resolvers, flow and output,
// players, objects and their properties, the camera, sectors and lines, and
// arithmetic; with the faults of the originals mended.

#include "fragglescript_world.h"

#include <cmath>
#include <optional>
#include <set>

#include "common/audio/music/music.h"
#include "common/audio/sound/sndinfo.h"
#include "common/audio/sound/sound_engine.h"
#include "filesystem/filesystem.h"
#include "filesystem/resource_file.h"
#include "level/gamedefs/game_info.h"
#include "level/line_specials.h"
#include "level/mapinfo/skills.h"
#include "simulation/mapscripts/acs/script_library.h"
#include "simulation/mapscripts/fragglescript/builtins.h"
#include "simulation/mapscripts/fragglescript/light_fader.h"
#include "simulation/movement/world_links.h"
#include "support/watched_status_bar.h"
#include "textures/textures.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/world_state.h"

namespace fstest
{
namespace
{

struct FLibraryCall
{
	std::string name;
	std::vector<int> ints;
	bool operator==(const FLibraryCall&) const = default;
};
std::vector<FLibraryCall> LibraryCalls;

int RecordLibraryCall(FName function, const VMValue* args, int count)
{
	FLibraryCall call{ function.GetChars(), {} };
	for (int i = 1; i < count; i++) call.ints.push_back(args[i].i);
	LibraryCalls.push_back(call);
	return 7;
}


class Builtins : public FraggleWorld
{
protected:
	void SetUp() override
	{
		FraggleWorld::SetUp();
		// The engine's own built-ins, not the stand-ins of the other tests.
		thinker->Destroy();
		zombie = Derive("ZombieMan");
		archvile = Derive("Archvile");
		pawnClass = Derive("DoomPlayer");
		kit->SubsectorPerSector();
		thinker = CreateFraggleThinker(level);
		thinker->globalScope->NewFunction("keep", Keep);
		thinker->globalScope->NewFunction("record", Record);
		LibraryCalls.clear();
		ACSScriptLibrary.Exec = RecordLibraryCall;
		statusBar.emplace();
		savedConsolePlayer = consoleplayer;
	}

	void TearDown() override
	{
		ACSScriptLibrary.Exec = nullptr;
		statusBar.reset();
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
			players[i].camera = nullptr;
		}
		consoleplayer = savedConsolePlayer;
		gametic = 0;
		FraggleWorld::TearDown();
	}

	// An actor of the class in the first room, numbered as the next map
	// thing.
	AActor* Thing(PClassActor* cls, double x, double y, double z = Z_ON_FLOOR)
	{
		AActor* actor = kit->Place(cls, 0, x, y, z);
		AddSpawned(actor);
		return actor;
	}

	// A pawn for the slot, in the game.
	AActor* Pawn(int slot, double x = 40, double y = 40)
	{
		AActor* pawn = Thing(pawnClass, x, y);
		players[slot].mo = pawn;
		pawn->player = &players[slot];
		playeringame[slot] = true;
		return pawn;
	}

	// The value of the expression and what its run printed, errors
	// included.
	int32_t Int(const std::string& expression, const std::string& declarations = "")
	{
		return intvalue(Eval(expression, declarations));
	}
	int32_t Fixed(const std::string& expression) { return fixedvalue(Eval(expression)); }

	// Whether the expression raised the message.
	bool Raises(const std::string& expression, const std::string& message)
	{
		Eval(expression);
		return printed.find(message) != std::string::npos;
	}

	PClassActor* zombie = nullptr;
	PClassActor* archvile = nullptr;
	PClassActor* pawnClass = nullptr;
	int savedConsolePlayer = 0;
	std::optional<testsupport::WatchedStatusBar> statusBar;
};

TEST_F(Builtins, TableHoldsEveryNameOnce)
{
	std::multiset<std::string> functions;
	for (DFsVariable* chain : thinker->globalScope->variables)
	{
		for (DFsVariable* v = chain; v != nullptr; v = v->next.Get())
		{
			if (v->type == SvFunction && v->Name != "keep" && v->Name != "record") functions.insert(v->Name.GetChars());
		}
	}
	EXPECT_EQ(functions.size(), 147u);
	EXPECT_EQ(std::set<std::string>(functions.begin(), functions.end()).size(), 147u) << "no name twice";
	EXPECT_EQ(functions.count("startambiantsound"), 1u);

	EXPECT_EQ(thinker->globalScope->VariableForName("Polyobj_StartLine"), nullptr) << "set-up specials have none";
	DFsVariable* door = thinker->globalScope->VariableForName("Door_Open");
	ASSERT_NE(door, nullptr);
	EXPECT_EQ(door->type, SvLineSpecial);

	EXPECT_EQ(Int("zoom"), 1);
	EXPECT_EQ(Int("fov", "zoom = 5;"), 5) << "zoom and fov are one value";
	EXPECT_EQ(Int("skincolor(1, 2)"), 0) << "the do-nothing built-ins evaluate to 0";
	EXPECT_TRUE(Raises("setcorona(1, 2)", "incorrect arguments to function\n"));
}

TEST_F(Builtins, TypesAndPlayersResolve)
{
	FParser parser(level, thinker->levelscript);
	svalue_t type;
	type.setFixed(3 * 65536 + 49152);
	EXPECT_EQ(parser.T_GetMobjType(type), archvile) << "3.75 is type 3";
	type.setString("zombieman");
	EXPECT_EQ(parser.T_GetMobjType(type), zombie);
	EXPECT_TRUE(Raises("spawn(2, 64, 64)", "unknown object type: 2\n")) << "a type whose class is not loaded";
	EXPECT_TRUE(Raises("spawn(139, 64, 64)", "unknown object type: 139\n"));
	EXPECT_TRUE(Raises("spawn(\"Nothing\", 64, 64)", "unknown object type: Nothing\n"));

	Pawn(0);
	Pawn(1);
	AActor* third = Pawn(2);
	playeringame[2] = false;
	AActor* monster = Thing(zombie, 80, 80);
	EXPECT_EQ(Int("playeringame(3)"), 0);
	EXPECT_EQ(Int("playeringame(1)"), 1);
	EXPECT_EQ(Int("playeringame(8)"), 0);
	EXPECT_EQ(Int("player(2)"), 2) << "the pawn of slot 2, in the game or not";
	EXPECT_EQ(Int("player(3)"), -1) << "a monster";
	EXPECT_EQ(Int("playeringame(3)"), 0) << "a monster is no player";
	(void)third;
	(void)monster;
}

TEST_F(Builtins, ConsolePlayerCannotBeAssigned)
{
	consoleplayer = 1;
	EXPECT_EQ(Int("displayplayer"), 1);
	Eval("0", "consoleplayer = 3;");
	EXPECT_NE(printed.find("invalid variable type\n"), std::string::npos);
	Eval("0", "displayplayer = 3;");
	EXPECT_NE(printed.find("invalid variable type\n"), std::string::npos);
	EXPECT_EQ(consoleplayer, 1);
}

TEST_F(Builtins, WaitsAndScriptStarts)
{
	RunLevel("script 1 { record(\"start\"); wait(50); record(\"end\"); }\n"
			 "script 2 { wait(1, 2); record(\"never\"); }\n"
			 "script 3 { startscript(1); keep(scriptrunning(1)); }");
	T_RunScript(level, 3, nullptr);
	Tics(1);
	EXPECT_EQ(intvalue(Kept), 1) << "queued but not yet run";
	Tics(1);
	EXPECT_EQ(Recorded.size(), 1u);
	Tics(16);
	EXPECT_EQ(Recorded.size(), 1u);
	Tics(1);
	EXPECT_EQ(Recorded.size(), 2u) << "50 hundredths are 17 tics";

	PrintCapture capture;
	T_RunScript(level, 2, nullptr);
	Tics(1);
	EXPECT_NE(capture.Take().find("incorrect arguments to function\n"), std::string::npos);
	EXPECT_EQ(thinker->runningscripts->next, nullptr) << "nothing queued";

	EXPECT_TRUE(Raises("startscript(257)", "script number 257 out of range\n"));
	EXPECT_TRUE(Raises("startscript(-1)", "script number -1 out of range\n"));
	EXPECT_TRUE(Raises("startscript(9)", "script 9 not defined\n"));
	EXPECT_TRUE(Raises("scriptwait()", "insufficient arguments to function\n"));
}

TEST_F(Builtins, LoopControl)
{
	printed = RunLevel("int i; int j; int n = 0;\n"
					   "for (i = 0, i < 3, i = i + 1) { for (j = 0, j < 5, j = j + 1) { if (j == 2) { break(); } n = n + 1; } "
					   "n = n + 10; }\n"
					   "int m = 0;\nfor (i = 0, i < 4, i = i + 1) { if (i == 1) { continue(); } m = m + 1; }\nkeep(m);\n"
					   "script 1 { goto(skip); record(100); skip: record(1); }");
	EXPECT_EQ(intvalue(Variable("n")), 36) << "break leaves only the inner loop" << printed;
	EXPECT_EQ(intvalue(Kept), 3) << "continue skips the rest of one pass";
	T_RunScript(level, 1, nullptr);
	Tics(1);
	EXPECT_EQ(Recorded, (std::vector<std::vector<std::string>>{ { "1" } }));
	EXPECT_TRUE(Raises("break()", "break() not in loop\n"));
	EXPECT_TRUE(Raises("goto(3)", "goto argument not a label\n"));
}

TEST_F(Builtins, OutputAndGameState)
{
	gametic = 70;
	EXPECT_EQ(Int("clock()"), 200);
	gametic = 30000000;
	EXPECT_EQ(Int("clock()"), 85714285) << "no 32-bit overflow";
	gametic = 0;

	EXPECT_EQ(RunLevel("print(\"a\", 1, 2.5);"), "a12.5\n");
	EXPECT_EQ(Int("tip()"), 0);
	EXPECT_TRUE(statusBar->Messages().empty());
	EXPECT_TRUE(Raises("playertip()", "Insufficient parameters for 'playertip'\n"));
	EXPECT_TRUE(Raises("startskill(1)", "startskill is not supported by this implementation!\n"));

	EXPECT_EQ(Int("timedtip(250, \"hi \", 3)"), 0);
	const auto tip = statusBar->TakeCentredPrint();
	ASSERT_TRUE(tip.has_value());
	EXPECT_EQ(tip->text, "hi 3");
	EXPECT_FALSE(tip->Bold());
	EXPECT_TRUE(statusBar->Messages().empty());

	const unsigned savedSkills = SkillList.Size();
	SkillList.Resize(1);
	SkillList[0].ACSReturn = 2;
	const int savedSkill = skill;
	skill = 0;
	EXPECT_EQ(Int("gameskill()"), 3);
	skill = savedSkill;
	SkillList.Resize(savedSkills);

	const int first = Int("rnd()");
	EXPECT_GE(first, 0);
	EXPECT_LE(first, 255);
	EXPECT_EQ(Int("gamemode()"), 0);

	EXPECT_EQ(Int("0", "runcommand(\"gravity \", 0.5);"), 0);
	EXPECT_EQ(level->gravity, 400);
}

TEST_F(Builtins, PlayersAndInventory)
{
	EXPECT_TRUE(Raises("playername()", "script not started by player\n")) << "no pawn to start the level script";
	Pawn(0);
	EXPECT_EQ(stringvalue(Eval("playername()")), FString(players[0].userinfo.GetName()));
	EXPECT_TRUE(Raises("playerkeys(0, 6)", "key number out of range: 6\n"));
	EXPECT_TRUE(Raises("playerweapon(0, 9)", "weaponnum out of range! 9\n"));
	EXPECT_TRUE(Raises("playerweapon(0, 1)", "incompatibility in playerweapon 1\n")) << "no weapon classes loaded";
	EXPECT_TRUE(Raises("playerammo(0, 4)", "ammo number out of range: 4"));

	EXPECT_EQ(Int("takeinventory(0, \"Clip\")"), 0);
	EXPECT_EQ(Int("giveinventory(0, \"Clip\", 5)"), 0);
	EXPECT_EQ(Int("playerkeys(0, 2, 1)"), 0);
	EXPECT_EQ(Int("giveinventory(5, \"Clip\")"), 0) << "an invalid player calls nothing";
	ASSERT_EQ(LibraryCalls.size(), 3u);
	EXPECT_EQ(LibraryCalls[0].name, "TakeInventory");
	EXPECT_EQ(LibraryCalls[0].ints, (std::vector<int>{ FName("Clip").GetIndex(), 32767 }));
	EXPECT_EQ(LibraryCalls[1].ints, (std::vector<int>{ FName("Clip").GetIndex(), 5 }));
	EXPECT_EQ(LibraryCalls[2], (FLibraryCall{ "GiveInventory", { FName("RedCard").GetIndex(), 1 } }));

	EXPECT_EQ(Int("playeraddfrag(0)"), 1);
	EXPECT_EQ(Int("playeraddfrag(0)"), 2);
	players[0].fragcount = 0;
}

TEST_F(Builtins, ObjectsSpawnAndChange)
{
	AActor* spawned = Eval("spawn(1, 64, 64)").value.mobj;
	ASSERT_NE(spawned, nullptr);
	EXPECT_EQ(spawned->pos.Z, 0);
	EXPECT_EQ(spawned->Angles.Yaw.Degrees(), 0);
	level->sectors[0].floorplane.SetAtHeight(32, 0);
	AActor* raised = Eval("spawn(1, 64, 64, 90, 8, 1)").value.mobj;
	ASSERT_NE(raised, nullptr);
	EXPECT_EQ(raised->pos.Z, 40) << "8 above the floor at 32";
	EXPECT_EQ(raised->Angles.Yaw.Degrees(), 90);

	AActor* thing = Thing(zombie, 1.5, 20);
	const std::string number = std::to_string(thinker->spawnedthings.Size() - 1);
	EXPECT_EQ(Fixed("objx(" + number + ")"), 98304);
	EXPECT_EQ(Int("objflag(" + number + ", 26)"), 0);
	EXPECT_EQ(Int("objflag(" + number + ", 13, 1)"), 1) << "a bit with no flag name";
	EXPECT_TRUE(Raises("objstate(" + number + ", 0)", "objstate: invalid state"));
	EXPECT_TRUE(Raises("objstate(" + number + ", 10)", "objstate: invalid state"));
	EXPECT_EQ(Int("reactiontime(" + number + ", 100)"), 35);
	EXPECT_EQ(thing->reactiontime, 35);
	EXPECT_EQ(Int("objhealth(" + number + ")"), thing->health);
	EXPECT_EQ(Int("mapthingnumexist(" + number + ")"), 1);
	EXPECT_EQ(Int("mapthingnumexist(-1)"), 0);
	EXPECT_EQ(Int("objtype(" + number + ")"), 1);
	EXPECT_EQ(Fixed("objmomx(" + number + ", 2.5)"), 163840);

	EXPECT_EQ(Int("0", "removeobj(" + number + ");"), 0);
	EXPECT_TRUE(thing->Flags & FlagDestroyed);
	EXPECT_EQ(Fixed("objx(" + number + ")"), 0) << "a thing that no longer exists";
}

TEST_F(Builtins, FlagChangesRelinkAndPawnsStay)
{
	AActor* thing = Thing(zombie, 64, 64);
	const std::string number = std::to_string(thinker->spawnedthings.Size() - 1);
	ASSERT_NE(thing->BlockNodeList, nullptr);
	EXPECT_EQ(Int("objflag(" + number + ", 4, 1)"), 1);
	EXPECT_EQ(thing->BlockNodeList, nullptr) << "out of the blockmap lists";
	EXPECT_EQ(Int("objflag(" + number + ", 4, 0)"), 0);
	EXPECT_NE(thing->BlockNodeList, nullptr) << "linked back";
	EXPECT_EQ(Int("objflag(" + number + ", 3, 1)"), 1);
	bool listed = false;
	for (AActor* other = thing->Sector->thinglist; other != nullptr; other = other->snext) listed |= other == thing;
	EXPECT_FALSE(listed) << "out of the sector's list";

	AActor* pawn = Pawn(0);
	const std::string pawnNumber = std::to_string(thinker->spawnedthings.Size() - 1);
	Eval("0", "removeobj(" + pawnNumber + ");");
	EXPECT_FALSE(pawn->Flags & FlagDestroyed) << "a player's pawn stays";
	EXPECT_EQ(Int("objstate(" + pawnNumber + ", 9)"), 0) << "no Crash state: the pawn is left";
	EXPECT_FALSE(pawn->Flags & FlagDestroyed);
}

TEST_F(Builtins, HealAndCount)
{
	AActor* defaults = Defaults(zombie);
	defaults->health = 50;
	defaults->flags |= MF_SHOOTABLE;
	AActor* first = Thing(zombie, 32, 32);
	const std::string number = std::to_string(thinker->spawnedthings.Size() - 1);
	Thing(zombie, 96, 96);
	EXPECT_EQ(Int("thingcount(1)"), 2);
	EXPECT_EQ(Int("thingcount(\"ZombieMan\", 1)"), 2);
	Eval("0", "healobj(" + number + ", -10);");
	EXPECT_EQ(first->health, 40);
	Eval("0", "healobj(" + number + ");");
	EXPECT_EQ(first->health, 50) << "back to the class's health";
	EXPECT_TRUE(Raises("healobj(" + number + ", 1, 2)", "invalid number of arguments for objheal"));
	first->health = 0;
	EXPECT_EQ(Int("thingcount(1, 1)"), 1) << "only the living";
	EXPECT_EQ(Int("objdead(" + number + ")"), 1);
	EXPECT_EQ(Int("mapthings()"), int(thinker->spawnedthings.Size()));
}

TEST_F(Builtins, CameraMovesAndTurns)
{
	AActor* camera = Thing(zombie, 32, 32, 0);
	const std::string cam = std::to_string(thinker->spawnedthings.Size() - 1);
	Thing(zombie, 96, 32, 0);
	const std::string target = std::to_string(thinker->spawnedthings.Size() - 1);

	// Turning on the spot from 350 to 10 at 5 a call takes the short way.
	camera->Angles.Yaw = DAngle::fromDeg(350);
	std::vector<int> results;
	std::vector<double> angles;
	for (int i = 0; i < 4; i++)
	{
		results.push_back(Int("movecamera(" + cam + ", " + cam + ", 0, 0, 10, 5)"));
		angles.push_back(camera->Angles.Yaw.Normalized360().Degrees());
	}
	EXPECT_EQ(results, (std::vector<int>{ 1, 1, 1, 0 }));
	EXPECT_NEAR(angles[0], 355, 1e-6);
	EXPECT_NEAR(angles[1], 0, 1e-6);
	EXPECT_NEAR(angles[3], 10, 1e-6);

	// A step past the target lands on it, turning with the move.
	camera->Angles.Yaw = DAngle::fromDeg(0);
	EXPECT_EQ(Int("movecamera(" + cam + ", " + target + ", 16, 32, 90, 0)"), 1);
	EXPECT_EQ(camera->pos.X, 32 + 32 * 64 / std::sqrt(64.0 * 64 + 16 * 16));
	EXPECT_EQ(Int("movecamera(" + cam + ", " + target + ", 16, 1000, 90, 0)"), 0);
	EXPECT_EQ(camera->pos, TVector3<double>(96, 32, 16));
	EXPECT_NEAR(camera->Angles.Yaw.Degrees(), 90, 1e-6);
	EXPECT_TRUE(Raises("movecamera(" + cam + ", 999, 0, 1, 0, 0)", "invalid target for camera\n"));
}

TEST_F(Builtins, LinesAndTextures)
{
	kit.reset();
	kit = std::make_unique<testsupport::LevelKit>(testsupport::MapBuilder::Doom);
	kit->map.chain(2, 128);
	kit->Tag(1, 4);
	level = kit->Build();
	ASSERT_NE(level, nullptr);
	thinker = CreateFraggleThinker(level);
	thinker->globalScope->NewFunction("keep", Keep);
	int joining = -1;
	for (unsigned i = 0; i < level->lines.Size(); i++)
	{
		if (level->lines[i].sidedef[1] != nullptr) joining = int(i);
	}
	ASSERT_GE(joining, 0);
	level->tagManager.AddLineID(joining, 8);
	line_t& line = level->lines[unsigned(joining)];

	const FTextureID sentinel(12345);
	for (int part = 0; part < 3; part++) line.sidedef[1]->SetTexture(part, sentinel);
	Eval("0", "setlinetexture(8, \"STARTAN2\", 1, 7);");
	const FTextureID startan = TexMan.GetTextureID("STARTAN2", ETextureType::Wall, TEXMAN_Overridable);
	ASSERT_NE(startan, sentinel);
	for (int part = 0; part < 3; part++) EXPECT_EQ(line.sidedef[1]->GetTexture(part), startan) << part;
	line.sidedef[0]->SetTexture(side_t::top, sentinel);
	Eval("0", "setlinetexture(8, 0, 3, \"STARTAN2\");");
	EXPECT_EQ(line.sidedef[0]->GetTexture(side_t::top), startan) << "position 3 is the top";
	EXPECT_TRUE(Raises("setlinetexture(8, 2, 1, \"STARTAN2\")", "invalid side number for texture change\n"));
	EXPECT_TRUE(Raises("setlinetexture(8, 0, 4, \"STARTAN2\")", "invalid position for texture change\n"));

	line.flags |= ML_TWOSIDED | 0x8;
	Eval("0", "setlinetrigger(8, 1, 0);");
	EXPECT_NE(line.special, 0) << "a Doom door special, translated";
	EXPECT_EQ(line.flags & (ML_TWOSIDED | 0x8), uint32_t(ML_TWOSIDED | 0x8)) << "its other flags stay";

	EXPECT_EQ(Eval("floortext(4)").type, SvString);
	EXPECT_TRUE(Raises("ceilingtexture(77)", "sector not found with tagnum 77\n"));
	Eval("0", "setcolor(4, 255, 0, 0, 99);");
	EXPECT_EQ(level->sectors[1].Colormap.LightColor & 0xFFFFFF, 0xFF0000u);

	Eval("0", "movefloor(4, 12.5, 4);");
	ASSERT_NE(level->sectors[1].floordata, nullptr);
	kit->RunTics(5);
	EXPECT_EQ(level->sectors[1].floorplane.ZatPoint(0, 0), 12) << "the height is taken as a whole number";
	Eval("0", "opendoor(4, 300, 200);");
	EXPECT_NE(level->sectors[1].ceilingdata, nullptr);
	Eval("0", "opendoor(0);");
}

TEST_F(Builtins, CameraOfSlotZeroWithoutATrigger)
{
	AActor* pawn = Pawn(0);
	AActor* camera = Thing(zombie, 64, 64);
	camera->Angles.Yaw = DAngle::fromDeg(30);
	const std::string number = std::to_string(thinker->spawnedthings.Size() - 1);
	thinker->levelscript->trigger = nullptr;
	players[0].camera = pawn;
	FParser parser(level, thinker->levelscript);
	svalue_t args[4];
	args[0].setInt(int32_t(thinker->spawnedthings.Size() - 1));
	args[1].setInt(0);
	args[2].setInt(0);
	args[3].setInt(80);
	parser.args = args;
	parser.argCount = 4;
	DFsVariable* setcamera = thinker->globalScope->VariableForName("setcamera");
	ASSERT_NE(setcamera, nullptr);
	setcamera->value.handler(parser);
	EXPECT_EQ(players[0].camera, camera);
	EXPECT_EQ(camera->Angles.Pitch.Degrees(), 31.25);
	EXPECT_EQ(camera->specialf1, 30);
	parser.argCount = 0;
	thinker->globalScope->VariableForName("clearcamera")->value.handler(parser);
	EXPECT_EQ(players[0].camera, pawn);
	EXPECT_EQ(camera->Angles.Yaw.Degrees(), 30);
	(void)number;
}

TEST_F(Builtins, SectorsAndTheLightFader)
{
	kit.reset();
	kit = std::make_unique<testsupport::LevelKit>();
	kit->map.chain(2, 128);
	kit->Tag(0, 5);
	kit->Tag(1, 6);
	kit->LineId(0, 9);
	level = kit->Build();
	ASSERT_NE(level, nullptr);
	thinker = CreateFraggleThinker(level);
	thinker->globalScope->NewFunction("keep", Keep);

	level->sectors[0].lightlevel = 160;
	RunLevel("fadelight(5, 100, 16);");
	std::vector<int> lights;
	for (int i = 0; i < 5; i++)
	{
		kit->RunTics(1);
		lights.push_back(level->sectors[0].lightlevel);
	}
	EXPECT_EQ(lights, (std::vector<int>{ 144, 128, 112, 100, 100 }));
	EXPECT_EQ(level->sectors[0].lightingdata, nullptr) << "the fader ended";

	EXPECT_EQ(Int("lightlevel(5, 40000)"), 32767);
	EXPECT_EQ(Int("lightlevel(77)"), 0);
	EXPECT_EQ(printed, "") << "a missing tag is no error";
	EXPECT_TRUE(Raises("floorheight(77)", "sector not found with tagnum 77\n"));
	EXPECT_EQ(Fixed("floorheight(5, 16)"), 65536);
	EXPECT_EQ(Fixed("floorheight(5)"), 16 * 65536);
	EXPECT_EQ(Fixed("ceilingheight(6)"), 128 * 65536);

	EXPECT_EQ(Int("lineflag(0, 15, 1)"), 32768);
	EXPECT_TRUE(Raises("lineflag(0, 9)", "LineFlag: Invalid flag number.\n"));
	EXPECT_TRUE(Raises("lineflag(100000, 1)", "LineFlag: Invalid line number.\n"));
	EXPECT_EQ(level->lines[0].sidedef[1], nullptr) << "the fixture's first line is one-sided";
	EXPECT_EQ(Int("lineflag(0, 2, 1)"), 0) << "a one-sided line is never two-sided";

	level->lines[0].flags |= ML_BLOCKING;
	Eval("0", "setlineblocking(9, 2);");
	EXPECT_EQ(level->lines[0].flags & 0x8001, 0x8000u);
	Eval("0", "setlineblocking(9, 3);");
	EXPECT_EQ(level->lines[0].flags & 0x8001, 0x8000u) << "mode 3 does nothing";
	EXPECT_TRUE(Raises("Door_Open()", "Insufficient parameters for 'Door_Open'\n"));
}

TEST_F(Builtins, FloorHeightReportsBlockedMoves)
{
	kit.reset();
	kit = std::make_unique<testsupport::LevelKit>();
	kit->map.chain(1, 128);
	kit->Tag(0, 5);
	level = kit->Build();
	ASSERT_NE(level, nullptr);
	// Actors placed in the room link into it.
	kit->SubsectorPerSector();
	thinker = CreateFraggleThinker(level);
	thinker->globalScope->NewFunction("keep", Keep);
	PClassActor* jam = Derive("FloorJam");
	Defaults(jam)->flags |= MF_SOLID | MF_SHOOTABLE;
	Defaults(jam)->radius = 16;
	Defaults(jam)->Height = 100;
	Defaults(jam)->health = 1000;
	kit->Place(jam, 0, 64, 64);
	EXPECT_EQ(Fixed("floorheight(5, 60)"), 0) << "the thing cannot fit under the raised floor";
	EXPECT_EQ(level->sectors[0].floorplane.ZatPoint(64, 64), 0) << "the move was undone";
	EXPECT_EQ(Fixed("floorheight(5, 20)"), 65536);
}

TEST_F(Builtins, Arithmetic)
{
	struct Case
	{
		const char* expression;
		int32_t fixed;
	};
	const Case cases[] = {
		{ "floor(-1.5)", -131072 },
		{ "floor(1.5)", 65536 },
		{ "pointtoangle(0, 0, 0, -1)", 270 * 65536 },
		{ "pointtodist(0, 0, 3, 4)", 327680 },
		{ "sqrt(2)", 92681 },
		{ "abs(fixedvalue(-32768))", INT32_MIN },
		{ "cos(0)", 65536 },
		{ "max(2, 3.5)", 229376 },
		{ "min(2, 3.5)", 131072 },
		{ "fixedvalue(3)", 196608 },
	};
	for (const Case& test : cases) EXPECT_EQ(Fixed(test.expression), test.fixed) << test.expression;
	EXPECT_EQ(Int("intvalue(-1.5)"), -1);
	EXPECT_NEAR(Fixed("sin(1.5707963)"), 65536, 2);
	EXPECT_TRUE(Raises("min(1)", "Insufficient parameters for 'min'\n"));
	EXPECT_EQ(stringvalue(Eval("stringvalue(2.5)")), FString("2.5"));
}

}
}

namespace fstest
{
namespace
{

// Sounds named by their lump and music named without its prefix, in the
// second game's data.
class FreedoomSounds : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		savedGame = gameinfo.gametype;
		gameinfo.gametype = GAME_Doom;
	}
	void TearDown() override
	{
		if (level != nullptr) level->Thinkers.DestroyAllThinkers(false);
		kit.reset();
		gameinfo.gametype = savedGame;
		ActorWorld::TearDown();
	}
	std::unique_ptr<testsupport::LevelKit> kit;
	FLevelLocals* level = nullptr;
	int savedGame = 0;
};

TEST_F(FreedoomSounds, LumpNamesBecomeSoundsAndMusicTakesItsPrefix)
{
	kit = std::make_unique<testsupport::LevelKit>();
	level = kit->LoadFreedoom("freedoom2.wad", "MAP01");
	if (level == nullptr) GTEST_SKIP() << "freedoom2.wad is not installed (Debian's freedoom package)";
	DFraggleThinker* thinker = CreateFraggleThinker(level);
	kit->SubsectorPerSector();
	AActor* source = kit->Place(Derive("SoundSource"), 0, level->sectors[0].centerspot.X, level->sectors[0].centerspot.Y);
	TObjPtr<AActor> entry;
	entry = source;
	thinker->spawnedthings.Push(entry);
	ASSERT_FALSE(GlobalSoundEngine->FindSound("PISTOL").isvalid());
	// The table's first entry is the empty sound, as the sound definitions
	// make it at start-up.
	if (GlobalSoundEngine->NumSounds() == 0) S_AddSound("{ no sound }", nullptr);
	DFsScript* script = thinker->levelscript;
	SetScriptText(script, "startsound(0, \"PISTOL\");\nchangemusic(\"RUNNIN\");\n");
	const auto run = [&] {
		PrintCapture capture;
		script->Preprocess(level);
		script->ParseScript(-1, thinker);
		return capture.Take();
	};
	EXPECT_EQ(run(), "");
	const FSoundID pistol = GlobalSoundEngine->FindSound("PISTOL");
	ASSERT_TRUE(pistol.isvalid());
	EXPECT_EQ(GlobalSoundEngine->GetSfx(pistol)->LumpNum, fileSystem.CheckNumForName("DSPISTOL", FileSys::ns_sounds));
	EXPECT_EQ(mus_playing.name, FString("D_RUNNIN"));
	EXPECT_NE(mus_playing.handle.load(), nullptr) << "the song plays";
	const int sounds = GlobalSoundEngine->NumSounds();
	EXPECT_EQ(run(), "");
	EXPECT_EQ(GlobalSoundEngine->NumSounds(), sounds) << "the second call found the first's";
	EXPECT_FALSE(FS_ChangeMusic("NOSUCH"));
	EXPECT_EQ(mus_playing.name, FString("")) << "no such music: it stops";
	EXPECT_EQ(mus_playing.handle.load(), nullptr);
}

}
}
