// Building the local player's tic command: key turning and its speed-up,
// running and walking, the clamp of keys, mouse and axes together, looking
// and its limit, the requests the player commands leave for the command, the
// commands themselves, and the user-info lookup that map scripts reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/buttons.h"
#include "console/cvars.h"
#include "console/game_state.h"
#include "support/fake_application.h"
#include "draw2d/font.h"
#include "world/world_state.h"
#include "game/network/network.h"
#include "game/network/tic_building.h"
#include "world/user_info.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "platform/event_queue.h"
#include "platform/joysticks.h"
#include "scripting/vm/types.h"
#include "support/actor_fixtures.h"
#include "support/console_commands.h"
#include "support/print_capture.h"

namespace
{

using Bytes = std::vector<uint8_t>;

const char* const TicButtonNames[] = {"am_panleft", "user2", "jump", "right", "zoom", "back", "am_zoomin", "reload",
	"lookdown", "am_zoomout", "user4", "attack", "user1", "klook", "forward", "movedown", "altattack", "moveleft",
	"moveright", "am_panright", "am_panup", "mlook", "crouch", "left", "lookup", "user3", "strafe", "am_pandown",
	"showscores", "speed", "use", "moveup"};

void SetButton(const char* name, bool down)
{
	FButtonStatus* button = buttonMap.FindButton(name);
	ASSERT_NE(button, nullptr) << name;
	button->IsDown = down;
}

// The process-wide input and game state a fresh engine has in a level, with
// Doom's normal speeds.
void ResetTicInput()
{
	C_InitCVars(0);
	const char* names[sizeof(TicButtonNames) / sizeof(TicButtonNames[0])];
	for (size_t i = 0; i < sizeof(TicButtonNames) / sizeof(TicButtonNames[0]); i++)
		names[i] = TicButtonNames[i];
	buttonMap.SetButtons(names, int(sizeof(names) / sizeof(names[0])));
	for (int i = 0; i < MAXPLAYERS; i++)
	{
		players[i] = player_t();
		playeringame[i] = false;
	}
	playeringame[0] = true;
	consoleplayer = 0;
	gamestate = GS_LEVEL;
	netgame = multiplayer = false;
	maketic = 0;
	ticdup = 1;
	paused = 0;
	demoplayback = false;
	Level = nullptr;
	cl_run = false;
	freelook = true;
	dmflags = 0;
	dmflags2 = 0;
	turnspeedwalkfast = 640;
	turnspeedsprintfast = 1280;
	turnspeedwalkslow = 320;
	turnspeedsprintslow = 320;
	turnheld = 0;
	KeyboardTurnedView = false;
	G_ClearTicRequests();
	savegamefile = "";
	savedescription = "";
	gameinfo.normforwardmove[0] = 0x19;
	gameinfo.normforwardmove[1] = 0x32;
	gameinfo.normsidemove[0] = 0x18;
	gameinfo.normsidemove[1] = 0x28;
	turbo->GetCallback()(*turbo.get());
	Net_NewMakeTic();
}

Bytes StreamBytes()
{
	const uint8_t* data = TicCommandStream.CurrentData();
	return data == nullptr ? Bytes() : Bytes(data, data + TicCommandStream.Used());
}

// Console-variable callbacks run while the object lives, as they do once
// the engine has started.
struct TicCallbackScope
{
	TicCallbackScope() { FBaseCVar::EnableCallbacks(); }
	~TicCallbackScope() { FBaseCVar::DisableCallbacks(); }
	TicCallbackScope(const TicCallbackScope&) = delete;
	TicCallbackScope& operator=(const TicCallbackScope&) = delete;
};

usercmd_t Build()
{
	ticcmd_t cmd;
	G_BuildTiccmd(&cmd);
	return cmd.ucmd;
}

class TicBuilding : public ::testing::Test
{
protected:
	void SetUp() override { ResetTicInput(); }
	void TearDown() override
	{
		gamestate = GS_STARTUP;
		ResetTicInput();
		gamestate = GS_STARTUP;
	}
};

TEST_F(TicBuilding, TurnKeyTurnsSlowlyForFiveTicsThenFast)
{
	SetButton("right", true);
	std::vector<int> yaws;
	for (int tic = 0; tic < 8; tic++)
		yaws.push_back(Build().yaw);
	EXPECT_EQ(yaws, (std::vector<int>{-320, -320, -320, -320, -320, -640, -640, -640}));
	EXPECT_TRUE(KeyboardTurnedView);

	// Letting go starts the count again; "left" turns the other way.
	SetButton("right", false);
	EXPECT_EQ(Build().yaw, 0);
	SetButton("left", true);
	EXPECT_EQ(Build().yaw, 320);
	EXPECT_EQ(turnheld, 1);

	// At tic duplication 3 the second command already counts 6 tics.
	SetButton("left", false);
	Build();
	ticdup = 3;
	SetButton("right", true);
	EXPECT_EQ(Build().yaw, -320);
	EXPECT_EQ(Build().yaw, -640);

	// With "strafe" held the turn keys step sideways instead.
	ticdup = 1;
	SetButton("strafe", true);
	const usercmd_t strafing = Build();
	EXPECT_EQ(strafing.yaw, 0);
	EXPECT_EQ(strafing.sidemove, 0x18 * 256);
	EXPECT_EQ(strafing.buttons & 0x4200u, 0x4200u);

	// A turn speed far past the int16 range wraps like any angle instead of
	// overflowing the product.
	SetButton("strafe", false);
	turnheld = 0;
	turnspeedwalkslow = 70000;
	EXPECT_EQ(Build().yaw, int16_t(uint16_t((-70000) & 0xFFFF)));

	// The title level's view does not turn.
	SetButton("strafe", false);
	gamestate = GS_TITLELEVEL;
	EXPECT_EQ(Build().yaw, 0);
}

TEST_F(TicBuilding, SpeedButtonAgainstAlwaysRun)
{
	SetButton("forward", true);
	struct Case
	{
		bool run;
		bool speedHeld;
		int forward;
		bool runningBit;
	} cases[] = {
		{false, false, 0x19 * 256, false},
		{false, true, 0x32 * 256, true},
		{true, false, 0x32 * 256, true},
		{true, true, 0x19 * 256, false},
	};
	for (const Case& c : cases)
	{
		cl_run = c.run;
		SetButton("speed", c.speedHeld);
		const usercmd_t cmd = Build();
		EXPECT_EQ(cmd.forwardmove, c.forward) << c.run << c.speedHeld;
		EXPECT_EQ((cmd.buttons & 0x2000000u) != 0, c.runningBit) << c.run << c.speedHeld;
		EXPECT_EQ((cmd.buttons & 0x100u) != 0, c.speedHeld);
		EXPECT_EQ(cmd.buttons & 0x2000u, 0x2000u);
	}
}

// The command reads the buttons of the current set: after the set is
// replaced by one in another order, or by one without the button, the same
// names are read where they are now.
TEST_F(TicBuilding, ReplacedButtonSetsAreReadByName)
{
	SetButton("forward", true);
	EXPECT_EQ(Build().forwardmove, 0x19 * 256);

	const char* reordered[] = {"attack", "back", "forward", "use"};
	buttonMap.SetButtons(reordered, 4);
	EXPECT_EQ(Build().forwardmove, 0);
	SetButton("attack", true);
	SetButton("back", true);
	const usercmd_t backing = Build();
	EXPECT_EQ(backing.forwardmove, -0x19 * 256);
	EXPECT_EQ(backing.buttons, 0x1001u);

	const char* without[] = {"use", "attack"};
	buttonMap.SetButtons(without, 2);
	SetButton("use", true);
	const usercmd_t used = Build();
	EXPECT_EQ(used.forwardmove, 0);
	EXPECT_EQ(used.buttons, 0x2u);
}

TEST_F(TicBuilding, KeysMouseAndAxesAreClampedBeforeTheShift)
{
	cl_run = true;
	SetButton("forward", true);
	// The vertical mouse moves only without free look.
	freelook = false;
	mousey = 300;
	EXPECT_EQ(Build().forwardmove, 0x32 * 256);
	EXPECT_EQ(mousey, 0.f);

	// The on-screen stick pushed fully forward doubles the key's move.
	testsupport::FakeApplication application;
	application.stickY = -1;
	const usercmd_t withStick = Build();
	// With mouse look held the same stick looks up instead.
	SetButton("forward", false);
	SetButton("mlook", true);
	const usercmd_t looking = Build();
	SetButton("mlook", false);
	SetButton("forward", true);
	application.stickY = 0;
	EXPECT_EQ(looking.forwardmove, 0);
	EXPECT_EQ(looking.pitch, 2048);
	float axes[NUM_JOYAXIS];
	I_GetAxes(axes);
	D_ClearEvents();
	EXPECT_EQ(withStick.forwardmove, 0x32 * 256);

	// Backwards the clamp is the same.
	SetButton("forward", false);
	SetButton("back", true);
	mousey = -1000;
	EXPECT_EQ(Build().forwardmove, -0x32 * 256);

	// A turbo of 255 is the largest move that still fits after the shift.
	TicCallbackScope callbacks;
	turbo = 1000.f;
	EXPECT_EQ(float(turbo), 255.f);
	EXPECT_EQ(forwardmove[1], int(0x32 * 2.55));
	EXPECT_EQ(Build().forwardmove, -int(0x32 * 2.55) * 256);
	turbo = 1.f;
	EXPECT_EQ(float(turbo), 10.f);
	EXPECT_EQ(forwardmove[0], int(0x19 * 0.1));
	turbo = 100.f;
}

TEST_F(TicBuilding, LookingStopsShortOfTheTopAndBottom)
{
	LocalViewPitch = 0x77000000;
	G_AddViewPitch(0x7FFF, false);
	EXPECT_EQ(LocalViewPitch, 0x78000000) << "a sum past the int32 range";
	LocalViewPitch = 0x70000000;
	G_AddViewPitch(10, false);
	EXPECT_EQ(LocalViewPitch, 0x70000000 + 10 * 65536);
	G_AddViewPitch(0x1000, true);
	EXPECT_EQ(LocalViewPitch, 0x78000000);
	EXPECT_FALSE(KeyboardTurnedView);
	EXPECT_EQ(Build().pitch, 0x7800);

	LocalViewPitch = -0x77000000;
	G_AddViewPitch(-0x7FFF, false);
	EXPECT_EQ(LocalViewPitch, -0x78000000);
	EXPECT_TRUE(KeyboardTurnedView);

	// Free look forbidden: any look recentres.
	sv_nofreelook = true;
	G_AddViewPitch(5, false);
	EXPECT_EQ(LocalViewPitch, 0);
	sv_nofreelook = false;

	// The look keys use the look speeds.
	SetButton("lookup", true);
	EXPECT_EQ(Build().pitch, 450);
	SetButton("lookup", false);
	SetButton("klook", true);
	SetButton("back", true);
	const usercmd_t looking = Build();
	EXPECT_EQ(looking.pitch, -450);
	EXPECT_EQ(looking.forwardmove, 0);
}

// Looking where it is forbidden says why on the console once, not at every
// motion of the mouse: again on another map, or after looking has worked.
TEST_F(TicBuilding, ForbiddenLookingIsToldOnce)
{
	const std::string map = "This map does not allow looking up and down\n";
	const std::string server = "Looking up and down is turned off in this game (sv_nofreelook)\n";
	FLevelLocals level;
	level.flags = LEVEL_FREELOOK_NO;
	level.MapName = "MAP01";
	Level = &level;
	PrintCapture capture;
	for (int i = 0; i < 3; i++)
	{
		G_AddViewPitch(5, true);
		G_AddViewPitch(-5, false);
	}
	EXPECT_EQ(LocalViewPitch, 0);
	EXPECT_EQ(capture.Take(), map);
	G_AddViewPitch(0, true);
	EXPECT_EQ(capture.Take(), "") << "no look, nothing to tell";

	sv_allowfreelook = true;
	G_AddViewPitch(5, true);
	EXPECT_EQ(LocalViewPitch, 5 * 65536) << "the server allows it on every map";
	EXPECT_EQ(capture.Take(), "");
	sv_allowfreelook = false;
	G_AddViewPitch(5, true);
	EXPECT_EQ(capture.Take(), map) << "told again after looking worked";

	level.MapName = "MAP02";
	G_AddViewPitch(5, true);
	G_AddViewPitch(5, true);
	EXPECT_EQ(capture.Take(), map) << "told again on the next map";

	level.flags = 0;
	sv_nofreelook = true;
	G_AddViewPitch(5, true);
	G_AddViewPitch(5, true);
	EXPECT_EQ(capture.Take(), server);
	sv_nofreelook = false;
	Level = nullptr;
}

TEST_F(TicBuilding, RequestsRideOnTheNextCommandOnly)
{
	testsupport::RunCommand("land");
	testsupport::RunCommand("turn180");
	testsupport::RunCommand("pause");
	testsupport::RunCommand("invuseall");
	sendsave = true;
	savegamefile = "a.qvs";
	savedescription = "d";
	const usercmd_t first = Build();
	EXPECT_EQ(first.upmove, -32768);
	EXPECT_EQ(first.buttons, 0x10u);
	EXPECT_EQ(StreamBytes(), (Bytes{NETCMD_PAUSE, NETCMD_SAVEGAME, 'a', '.', 'q', 'v', 's', 0, 'd', 0,
								 NETCMD_INVUSEALL}));
	EXPECT_EQ(savegamefile, "");

	Net_NewMakeTic();
	const usercmd_t second = Build();
	EXPECT_EQ(second.upmove, 0);
	EXPECT_EQ(second.buttons, 0u);
	EXPECT_TRUE(StreamBytes().empty());

	// Flying up with the speed of the running table.
	cl_run = true;
	SetButton("moveup", true);
	EXPECT_EQ(Build().upmove, 768);
}

TEST_F(TicBuilding, TurnSpeedsCommandFillsTheMissingSpeeds)
{
	TicCallbackScope callbacks;
	struct Case
	{
		const char* command;
		int expected[4];
	} cases[] = {
		{"turnspeeds 800", {800, 1600, 400, 400}},
		{"turnspeeds 800 1000", {800, 1000, 400, 400}},
		{"turnspeeds 800 1000 300", {800, 1000, 300, 300}},
		{"turnspeeds 1 2 3 4 5", {1, 2, 3, 4}},
		{"turnspeeds 0", {1, 2, 1, 1}},
	};
	for (const Case& c : cases)
	{
		testsupport::RunCommand(c.command);
		EXPECT_EQ((std::vector<int>{turnspeedwalkfast, turnspeedsprintfast, turnspeedwalkslow, turnspeedsprintslow}),
			(std::vector<int>(c.expected, c.expected + 4)))
			<< c.command;
	}

	testsupport::RunCommand("turnspeeds 1 2 3 4");
	PrintCapture capture;
	testsupport::RunCommand("turnspeeds");
	EXPECT_EQ(capture.Take(), "Current turn speeds:\n\x1c" "H turnspeedwalkfast: \x1c" "D1\n\x1c"
							  "H turnspeedsprintfast: \x1c" "D2\n\x1c" "H turnspeedwalkslow: \x1c"
							  "D3\n\x1c" "H turnspeedsprintslow: \x1c" "D4\n");
}

TEST_F(TicBuilding, SimpleCommandsNeedNoPawn)
{
	testsupport::RunCommand("crouch");
	testsupport::RunCommand("centerview");
	players[0].cheats = CF_TOTALLYFROZEN;
	testsupport::RunCommand("centerview");
	EXPECT_EQ(StreamBytes(), (Bytes{NETCMD_CROUCHTOGGLE, NETCMD_CENTERVIEW}));

	// Without a pawn the item commands choose nothing and print nothing.
	PrintCapture capture;
	for (const char* command : {"slot 1", "weapnext", "invuse", "invquery", "use Medikit", "drop Medikit 3",
			 "weapdrop", "invdrop", "useflechette", "select Medikit", "invnext"})
	{
		testsupport::RunCommand(command);
	}
	EXPECT_EQ(SendItemUse, nullptr);
	EXPECT_EQ(SendItemDrop, nullptr);
	EXPECT_EQ(capture.Take(), "");
}

// The user-info copies of the players, made from the declared user-info
// variables.
class UserCVarLookup : public TicBuilding
{
protected:
	void SetUp() override
	{
		TicBuilding::SetUp();
		players[0].userinfo.Reset(0);
		players[1].userinfo.Reset(1);
	}
	void TearDown() override
	{
		for (player_t& player : players)
			player.userinfo.Clear();
		TicBuilding::TearDown();
	}
};

TEST_F(UserCVarLookup, RefusesEveryBadRequest)
{
	ASSERT_NE(players[0].userinfo.Entries().CountUsed(), 0u);
	FBaseCVar* name = G_GetUserCVar(0, "name");
	ASSERT_NE(name, nullptr);
	EXPECT_EQ(name, players[0].userinfo.Find(FName("name")));

	struct Case
	{
		int player;
		const char* variable;
	} refused[] = {
		{8, "name"},
		{-1, "name"},
		{-2147483647 - 1, "name"},
		{1, "name"}, // not in the game
		{0, "no_such_variable_anywhere_7f3a"},
		{0, "turbo"}, // no user-info variable
		{0, nullptr},
	};
	for (const Case& c : refused)
	{
		EXPECT_EQ(G_GetUserCVar(c.player, c.variable), nullptr) << c.player << " " << (c.variable ? c.variable : "null");
	}
	EXPECT_EQ(FName("no_such_variable_anywhere_7f3a", true), NAME_None) << "the lookup must not create the name";

	name->SetFlags(name->GetFlags() | CVarFlags::Ignored);
	EXPECT_EQ(G_GetUserCVar(0, "name"), nullptr);
}

// What the fake player-class scripts saw and answer.
int PickedSlot = -100;
int PickCheckedAmmo = -1;
int PickCalls = 0;
AActor* PickAnswer = nullptr;

int FakePickWeapon(VMValue* param, int paramCount, VMReturn* ret, int returnCount)
{
	PickCalls++;
	PickedSlot = paramCount > 1 ? param[1].i : -100;
	PickCheckedAmmo = paramCount > 2 ? param[2].i : -1;
	if (returnCount > 0)
		ret[0].SetPointer(PickAnswer);
	return returnCount > 0 ? 1 : 0;
}

// The other player-class scripts the commands call: each answers its own
// item and counts its calls.
AActor* NextAnswer = nullptr;
AActor* PrevAnswer = nullptr;
AActor* FlechetteAnswer = nullptr;
int InvNextCalls = 0;

int AnswerItem(AActor* item, VMReturn* ret, int returnCount)
{
	if (returnCount > 0)
		ret[0].SetPointer(item);
	return returnCount > 0 ? 1 : 0;
}
int FakePickNext(VMValue*, int, VMReturn* ret, int returnCount)
{
	return AnswerItem(NextAnswer, ret, returnCount);
}
int FakePickPrev(VMValue*, int, VMReturn* ret, int returnCount)
{
	return AnswerItem(PrevAnswer, ret, returnCount);
}
int FakeFlechette(VMValue*, int, VMReturn* ret, int returnCount)
{
	return AnswerItem(FlechetteAnswer, ret, returnCount);
}
int FakeInvNext(VMValue*, int, VMReturn*, int)
{
	InvNextCalls++;
	return 0;
}

// The console player's pawn of a player class with an inventory selection,
// and one item class below "Inventory".
class PlayerCommandWorld : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		ResetTicInput();
		pawnClass = Derive("PlayerPawn");
		AddVar(pawnClass, "InvSel", NewPointer(actor));
		inventory = Derive("Inventory");
		AddVar(inventory, "Amount", BuiltinInt32);
		medikit = Derive("Medikit", inventory);
		pawnHooks = std::make_unique<testsupport::HookRegistry>(pawnClass);
		pawnHooks->Install(pawnClass, "PickWeapon", FakePickWeapon);
		pawn = Spawn(pawnClass);
		pawn->player = &players[0];
		players[0].mo = pawn;
		players[0].camera = pawn;
		item = Spawn(medikit);
		item->InventoryID = 0x01020304;
		pawn->Inv = item;
		PickCalls = 0;
		PickAnswer = nullptr;
	}
	void TearDown() override
	{
		pawnHooks.reset();
		ResetTicInput();
		gamestate = GS_STARTUP;
		ActorFixture::TearDown();
	}

	AActor*& Selected() { return *static_cast<AActor**>(pawn->ScriptVar(FName("InvSel"), nullptr)); }

	PClassActor* pawnClass = nullptr;
	PClassActor* inventory = nullptr;
	PClassActor* medikit = nullptr;
	std::unique_ptr<testsupport::HookRegistry> pawnHooks;
	AActor* pawn = nullptr;
	AActor* item = nullptr;
};

TEST_F(PlayerCommandWorld, SlotAsksThePlayerClassForEveryNumberUpToNine)
{
	AActor* weapon = Spawn(inventory);
	PickAnswer = weapon;
	testsupport::RunCommand("slot -1");
	EXPECT_EQ(PickCalls, 1) << "only numbers above 9 are refused";
	EXPECT_EQ(PickedSlot, -1);
	EXPECT_EQ(PickCheckedAmmo, 1);
	EXPECT_EQ(SendItemUse, weapon);

	sv_dontcheckammo = true;
	testsupport::RunCommand("slot 9");
	EXPECT_EQ(PickCheckedAmmo, 0);
	sv_dontcheckammo = false;
	testsupport::RunCommand("slot 10");
	EXPECT_EQ(PickCalls, 2);

	// After "invuseall" a refused slot must not take the use-all marker for
	// a weapon to show.
	testsupport::RunCommand("invuseall");
	testsupport::RunCommand("slot 12");
	EXPECT_EQ(SendItemUse, SendItemUseAll);
}

TEST_F(PlayerCommandWorld, PickedWeaponsShowTheirTagWhenTheSettingAsksForIt)
{
	AActor* weapon = Spawn(inventory);
	PickAnswer = weapon;
	DBaseStatusBar* savedBar = StatusBar;
	FFont* savedFont = SmallFont;
	// Every glyph 8 pixels wide, 10 high.
	struct TagFont : FFont
	{
		TagFont() : FFont("TagFont", 10, 8, 3) {}
		int GetCharWidth(int) const override { return 8; }
	} font;
	SmallFont = &font;
	StatusBar = new DBaseStatusBar;
	auto messages = [] {
		std::vector<DHUDMessageFadeOut*> shown;
		for (DHUDMessageBase* message = StatusBar->MessageLayer(0); message != nullptr; message = message->next)
		{
			shown.push_back(static_cast<DHUDMessageFadeOut*>(message));
		}
		return shown;
	};

	displaynametags = 1;
	testsupport::RunCommand("slot 3");
	EXPECT_EQ(messages().size(), 0u) << "item tags only";
	displaynametags = 2;
	paused = 1;
	testsupport::RunCommand("slot 3");
	EXPECT_EQ(messages().size(), 0u) << "not while paused";
	paused = 0;
	testsupport::RunCommand("slot 3");
	testsupport::RunCommand("slot 3");
	ASSERT_EQ(messages().size(), 1u) << "a new tag replaces the last";
	const DHUDMessageFadeOut* shown = messages()[0];
	EXPECT_EQ(shown->sbarid, MakeHUDMessageId('W', 'E', 'P', 'N'));
	EXPECT_STREQ(shown->sourcetext.GetChars(), "Inventory");
	EXPECT_FLOAT_EQ(shown->top, 0.9f);
	EXPECT_EQ(shown->holdtics, 70);

	// The weapon in hand shows nothing.
	StatusBar->DetachAllMessages();
	players[0].ReadyWeapon = weapon;
	testsupport::RunCommand("slot 3");
	EXPECT_EQ(messages().size(), 0u);

	displaynametags = 0;
	StatusBar->Destroy();
	StatusBar = savedBar;
	SmallFont = savedFont;
}

TEST_F(PlayerCommandWorld, WeaponCyclingAndTheFlechetteAskThePlayerClass)
{
	pawnHooks->Install(pawnClass, "PickNextWeapon", FakePickNext);
	pawnHooks->Install(pawnClass, "PickPrevWeapon", FakePickPrev);
	pawnHooks->Install(pawnClass, "GetFlechetteItem", FakeFlechette);
	AActor* next = Spawn(inventory);
	AActor* prev = Spawn(inventory);
	NextAnswer = next;
	PrevAnswer = prev;
	FlechetteAnswer = nullptr;
	testsupport::RunCommand("weapnext");
	EXPECT_EQ(SendItemUse, next);
	testsupport::RunCommand("weapprev");
	EXPECT_EQ(SendItemUse, prev);
	testsupport::RunCommand("useflechette");
	EXPECT_EQ(SendItemUse, prev) << "no flechette keeps the choice";
	FlechetteAnswer = item;
	testsupport::RunCommand("useflechette");
	EXPECT_EQ(SendItemUse, item);

	// A plain script function of the player class, looked up by name.
	void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
	auto* function = ::new (memory) VMNativeFunction(FakeInvNext, FName("InvNext"));
	function->DisplayName = "InvNext";
	TArray<PType*> none;
	function->Prototype = NewPrototype(none, none);
	auto* symbol = new PFunction(pawnClass->ScriptType, FName("InvNext"));
	TArray<uint32_t> argFlags;
	TArray<FName> argNames;
	symbol->AddVariant(function->Prototype, argFlags, argNames, function, VARF_Method, 0);
	ASSERT_NE(pawnClass->ScriptType->MemberSymbols.AddSymbol(symbol), nullptr);
	InvNextCalls = 0;
	testsupport::RunCommand("invnext");
	testsupport::RunCommand("invprev");
	EXPECT_EQ(InvNextCalls, 1) << "a missing script function does nothing";

	// A pawn of no player class is not asked.
	players[0].mo = Spawn(actor);
	SendItemUse = nullptr;
	testsupport::RunCommand("weapnext");
	EXPECT_EQ(SendItemUse, nullptr);
	players[0].mo = pawn;
}

TEST_F(PlayerCommandWorld, InventoryUseAndDropTravelAsNetCommands)
{
	Selected() = item;
	players[0].inventorytics = 20;
	testsupport::RunCommand("invuse");
	EXPECT_EQ(SendItemUse, nullptr) << "an open bar only closes";
	EXPECT_EQ(players[0].inventorytics, 0);
	testsupport::RunCommand("invuse");
	EXPECT_EQ(SendItemUse, item);
	Build();
	EXPECT_EQ(StreamBytes(), (Bytes{NETCMD_INVUSE, 1, 2, 3, 4}));

	struct Case
	{
		const char* command;
		bool found;
	} uses[] = {
		{"use Medikit", true},
		{"use Inventory", false},
		{"use Inventory true", true},
		{"use Inventory 0", false},
		{"use Inventory 2", true},
		{"use NoSuchItemClass_51", false},
	};
	for (const Case& c : uses)
	{
		SendItemUse = nullptr;
		testsupport::RunCommand(c.command);
		EXPECT_EQ(SendItemUse, c.found ? item : nullptr) << c.command;
	}

	Net_NewMakeTic();
	SendItemUse = nullptr;
	testsupport::RunCommand("drop Medikit 3");
	Build();
	EXPECT_EQ(StreamBytes(), (Bytes{NETCMD_INVDROP, 1, 2, 3, 4, 0, 0, 0, 3}));
	testsupport::RunCommand("invdrop");
	EXPECT_EQ(SendItemDrop, item);
	EXPECT_EQ(SendItemDropAmount, -1);

	Selected() = nullptr;
	testsupport::RunCommand("select Medikit");
	EXPECT_EQ(Selected(), item);
	EXPECT_EQ(players[0].inventorytics, 175);

	*static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) = 7;
	PrintCapture capture;
	testsupport::RunCommand("invquery");
	EXPECT_EQ(capture.Take(), "Medikit (7x)\n");

	// A selection that was destroyed (a script cleared the inventory) is
	// none: its number does not go out.
	AActor* gone = Spawn(medikit);
	Selected() = gone;
	gone->Destroy();
	SendItemUse = nullptr;
	SendItemDrop = nullptr;
	testsupport::RunCommand("invuse");
	testsupport::RunCommand("invdrop");
	EXPECT_EQ(SendItemUse, nullptr);
	EXPECT_EQ(SendItemDrop, nullptr);
	Selected() = nullptr;
}

TEST_F(PlayerCommandWorld, SpyingStepsThroughThePlayersInTheGame)
{
	AActor* others[MAXPLAYERS] = {};
	for (int i : {2, 5})
	{
		playeringame[i] = true;
		others[i] = Spawn(pawnClass);
		others[i]->player = &players[i];
		players[i].mo = others[i];
	}
	testsupport::RunCommand("spynext");
	EXPECT_EQ(players[0].camera, others[2]);
	testsupport::RunCommand("spynext");
	EXPECT_EQ(players[0].camera, others[5]);
	testsupport::RunCommand("spynext");
	EXPECT_EQ(players[0].camera, pawn);
	testsupport::RunCommand("spyprev");
	EXPECT_EQ(players[0].camera, others[5]);
	testsupport::RunCommand("spycancel");
	EXPECT_EQ(players[0].camera, pawn);

	// In a deathmatch nobody but teammates may be watched.
	deathmatch = 1;
	testsupport::RunCommand("spynext");
	EXPECT_EQ(players[0].camera, pawn);
	deathmatch = 0;

	// Refused by the server: the view stays.
	dmflags2 = 0x100000;
	players[0].camera = pawn;
	testsupport::RunCommand("spynext");
	EXPECT_EQ(players[0].camera, pawn);
	dmflags2 = 0;

	// A camera that is no player's sends the view home.
	players[0].camera = item;
	testsupport::RunCommand("spynext");
	EXPECT_EQ(StreamBytes(), (Bytes{NETCMD_RESETCAMERA}));
}

} // namespace
