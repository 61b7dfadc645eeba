// The p-codes that read players and give, take, check and use inventory; the
// inventory changes reach the script library, recorded here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs_world.h"
#include "level/script_starts.h"
#include "simulation/mapscripts/acs/actor_operations.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "simulation/mapscripts/acs/script_library.h"
#include "support/actor_fixtures.h"
#include "utility/printf.h"
#include "world/player.h"
#include "world/world_state.h"

using namespace acstest;

namespace
{

constexpr int GlobalStore = 181;

struct LibraryCall
{
	std::string function;
	std::vector<VMValue> args;
};
std::vector<LibraryCall> libraryCalls;

// Takes the item into the toucher's inventory, as a pickup would.
int TakeIntoInventory(VMValue* param, int, VMReturn* ret, int returnCount)
{
	auto* item = static_cast<AActor*>(param[0].a);
	auto* toucher = static_cast<AActor*>(param[1].a);
	item->Inv = toucher->Inv.Get();
	toucher->Inv = item;
	ret[0].SetInt(1);
	if (returnCount > 1) ret[1].SetPointer(toucher);
	return returnCount;
}

uint32_t cheatsWhileUsing = 0;
int UseRecordingCheats(VMValue* param, int, VMReturn* ret, int)
{
	auto* user = static_cast<AActor*>(param[0].a);
	cheatsWhileUsing |= user->player != nullptr ? user->player->cheats : 0;
	ret[0].SetInt(1);
	return 1;
}

// The fixture's way to a plain script function of a class.
struct ScriptFunctions : testsupport::ActorFixture
{
	using testsupport::ActorFixture::AddScriptFunction;
};

class PlayerPCodes : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level();
		saved = ACSScriptLibrary;
		libraryCalls.clear();
		ACSScriptLibrary.Exec = [](FName function, const VMValue* args, int count) {
			libraryCalls.push_back({ function.GetChars(), std::vector<VMValue>(args, args + count) });
			return 7;
		};
		pawn = Derive("TestPawn");
	}

	void TearDown() override
	{
		ACSScriptLibrary = saved;
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
			players[i].camera = nullptr;
			players[i].cheats = 0;
		}
		AcsWorld::TearDown();
	}

	AActor* Spawn(PClassActor* cls, int tid = 0)
	{
		AActor* thing = AActor::StaticSpawn(level, cls, TVector3<double>(64, 64, 0), NO_REPLACE);
		if (tid != 0) thing->SetTID(tid);
		return thing;
	}

	AActor* Player(int slot)
	{
		AActor* body = Spawn(pawn);
		playeringame[slot] = true;
		players[slot].mo = body;
		body->player = &players[slot];
		body->health = 80;
		return body;
	}

	// Inventory classes with their amounts; items the fixture gives go into
	// the taker's inventory.
	void InventoryClasses()
	{
		inventory = Derive("Inventory");
		AddVar(inventory, "Amount", BuiltinInt32);
		AddVar(inventory, "MaxAmount", BuiltinInt32);
		ScriptFunctions::AddScriptFunction(inventory, "CallTryPickup", TakeIntoInventory);
		armor = Derive("BasicArmor", inventory);
		ammo = Derive("Ammo", inventory);
		clip = Derive("Clip", ammo);
		deepClip = Derive("DeepClip", clip);
		*static_cast<int*>(Defaults(clip)->ScriptVar(FName("MaxAmount"), nullptr)) = 200;
	}

	AActor* Give(AActor* owner, PClassActor* cls, int amount)
	{
		AActor* item = owner->GiveInventoryType(cls);
		*static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) = amount;
		return item;
	}

	static int Field(AActor* item, const char* name) { return *static_cast<int*>(item->ScriptVar(FName(name), nullptr)); }

	FACSScriptLibrary saved;
	PClassActor* pawn = nullptr;
	PClassActor* inventory = nullptr;
	PClassActor* armor = nullptr;
	PClassActor* ammo = nullptr;
	PClassActor* clip = nullptr;
	PClassActor* deepClip = nullptr;
};

TEST_F(PlayerPCodes, PlayersAndTheirSettings)
{
	AActor* body = Player(2);
	players[2].fragcount = 4;
	players[2].FOV = 75.5f;
	players[2].DesiredFOV = 100.f;
	players[2].camera = body;
	AActor* camera = Spawn(pawn, 31);
	players[3].camera = camera;
	playeringame[3] = true;
	RunBody(
		[](AcsAssembler& a) {
			a.Push(-1).Op(PCD_PLAYERINGAME).Op(GlobalStore).Word(0);
			a.Push(-1).Op(PCD_PLAYERCLASS).Op(GlobalStore).Word(1);
			a.Push(2).Op(PCD_PLAYERINGAME).Op(GlobalStore).Word(2);
			a.Push(2).Push(8).Op(PCD_GETPLAYERINFO).Op(GlobalStore).Word(3);
			a.Push(2).Push(9).Op(PCD_GETPLAYERINFO).Op(GlobalStore).Word(4);
			a.Push(2).Push(11).Op(PCD_GETPLAYERINFO).Op(GlobalStore).Word(5);
			a.Push(5).Push(0).Op(PCD_GETPLAYERINFO).Op(GlobalStore).Word(6);
			a.Op(PCD_PLAYERNUMBER).Op(GlobalStore).Word(7);
			a.Op(PCD_PLAYERHEALTH).Op(GlobalStore).Word(8);
			a.Op(PCD_PLAYERFRAGS).Op(GlobalStore).Word(9);
			a.Push(2).Op(PCD_GETPLAYERCAMERA).Op(GlobalStore).Word(10);
			a.Push(3).Op(PCD_GETPLAYERCAMERA).Op(GlobalStore).Word(11);
			a.Push(2).Op(PCD_PLAYERISBOT).Op(GlobalStore).Word(12);
		},
		body);
	body->player = nullptr;
	const int32_t expected[] = { 0, -1, 1, 75, 100, 0, -1, 2, 80, 4, -1, 31, 0 };
	for (int i = 0; i < 13; i++) EXPECT_EQ(GlobalVariables[i], expected[i]) << "global " << i;

	RunBody([](AcsAssembler& a) { a.Op(PCD_PLAYERNUMBER).Op(GlobalStore).Word(0); });
	EXPECT_EQ(GlobalVariables[0], -1) << "no activator";
}

TEST_F(PlayerPCodes, InventoryChangesCallTheScriptLibrary)
{
	AActor* first = Spawn(pawn, 6);
	AActor* second = Spawn(pawn, 6);
	AActor* activator = Spawn(pawn);
	RunBody(
		[](AcsAssembler& a) {
			const int shells = a.String("Shell");
			a.Push(shells).Push(20).Op(PCD_GIVEINVENTORY);
			a.Push(0).Push(shells).Push(5).Op(PCD_GIVEACTORINVENTORY);
			a.Push(6).Push(shells).Push(3).Op(PCD_TAKEACTORINVENTORY);
			a.Op(PCD_CLEARINVENTORY);
			a.Push(a.String("TestPawn")).Op(PCD_SETWEAPON).Op(GlobalStore).Word(0);
			a.Push(4).Push(9).Op(PCD_SETMARINEWEAPON);
			a.Push(0x7FFFFFF0).Push(1).Op(PCD_GIVEINVENTORY);
		},
		activator);
	ASSERT_EQ(libraryCalls.size(), 7u) << "an unresolvable name gives nothing";
	const int shell = FName("Shell").GetIndex();

	EXPECT_EQ(libraryCalls[0].function, "GiveInventory");
	ASSERT_EQ(libraryCalls[0].args.size(), 3u);
	EXPECT_EQ(libraryCalls[0].args[0].a, activator);
	EXPECT_EQ(libraryCalls[0].args[1].i, shell) << "the item as a name";
	EXPECT_EQ(libraryCalls[0].args[2].i, 20);

	EXPECT_EQ(libraryCalls[1].function, "GiveInventory");
	EXPECT_EQ(libraryCalls[1].args[0].a, nullptr) << "TID 0 passes no actor";
	EXPECT_EQ(libraryCalls[1].args[2].i, 5);

	EXPECT_EQ(libraryCalls[2].function, "TakeInventory");
	EXPECT_EQ(libraryCalls[3].function, "TakeInventory");
	EXPECT_TRUE((libraryCalls[2].args[0].a == first && libraryCalls[3].args[0].a == second) ||
		(libraryCalls[2].args[0].a == second && libraryCalls[3].args[0].a == first))
		<< "every actor with the TID";

	EXPECT_EQ(libraryCalls[4].function, "ClearInventory");
	ASSERT_EQ(libraryCalls[4].args.size(), 1u);
	EXPECT_EQ(libraryCalls[4].args[0].a, activator);

	EXPECT_EQ(libraryCalls[5].function, "SetWeapon");
	EXPECT_EQ(libraryCalls[5].args[1].a, pawn) << "the class of the string";
	EXPECT_EQ(GlobalVariables[0], 7) << "the library's result";

	EXPECT_EQ(libraryCalls[6].function, "SetMarineWeapon");
	ASSERT_EQ(libraryCalls[6].args.size(), 4u);
	EXPECT_EQ(libraryCalls[6].args[0].a, level);
	EXPECT_EQ(libraryCalls[6].args[1].a, activator);
	EXPECT_EQ(libraryCalls[6].args[3].i, 9);
}

TEST_F(PlayerPCodes, CheckInventoryHealthArmorAndUnknownClasses)
{
	InventoryClasses();
	AActor* holder = Spawn(pawn, 12);
	holder->health = 30;
	Give(holder, armor, 45);
	Give(holder, clip, 17);
	EXPECT_EQ(CheckInventory(holder, "health", true), holder->GetMaxHealth(false));
	EXPECT_EQ(CheckInventory(holder, "HEALTH", false), 30);
	EXPECT_EQ(CheckInventory(holder, "armor", false), 45) << "armor is BasicArmor";
	EXPECT_EQ(CheckInventory(holder, "Clip", true), 200) << "the default's capacity";
	EXPECT_EQ(CheckInventory(nullptr, "Clip", false), 0);

	PrintCapture capture;
	developer = 1;
	EXPECT_EQ(CheckInventory(holder, "NoSuchItem", false), 0);
	EXPECT_EQ(CheckInventory(holder, "TestPawn", false), 0);
	developer = 0;
	EXPECT_NE(capture.text.find("ACS: 'NoSuchItem': Unknown actor class.\n"), std::string::npos);
	EXPECT_NE(capture.text.find("ACS: 'TestPawn' is not an inventory item.\n"), std::string::npos);

	RunBody(
		[](AcsAssembler& a) {
			a.Push(a.String("Clip")).Op(PCD_CHECKINVENTORY).Op(GlobalStore).Word(0);
			a.Push(12).Push(a.String("Clip")).Op(PCD_CHECKACTORINVENTORY).Op(GlobalStore).Word(1);
			a.Push(0).Push(a.String("Clip")).Op(PCD_CHECKACTORINVENTORY).Op(GlobalStore).Word(2);
			a.Op(PCD_PLAYERARMORPOINTS).Op(GlobalStore).Word(3);
		},
		holder);
	EXPECT_EQ(GlobalVariables[0], 17);
	EXPECT_EQ(GlobalVariables[1], 17);
	EXPECT_EQ(GlobalVariables[2], 0) << "TID 0 checks no actor";
	EXPECT_EQ(GlobalVariables[3], 45);
}

TEST_F(PlayerPCodes, AmmoCapacityOnlyForDirectAmmoClasses)
{
	InventoryClasses();
	AActor* holder = Spawn(pawn);
	RunBody(
		[](AcsAssembler& a) {
			a.Push(a.String("Clip")).Op(PCD_GETAMMOCAPACITY).Op(GlobalStore).Word(0);
			a.Push(a.String("DeepClip")).Op(PCD_GETAMMOCAPACITY).Op(GlobalStore).Word(1);
			a.Push(a.String("Clip")).Push(400).Op(PCD_SETAMMOCAPACITY);
			a.Push(a.String("Clip")).Op(PCD_GETAMMOCAPACITY).Op(GlobalStore).Word(2);
			a.Push(a.String("DeepClip")).Push(50).Op(PCD_SETAMMOCAPACITY);
		},
		holder);
	EXPECT_EQ(GlobalVariables[0], 200);
	EXPECT_EQ(GlobalVariables[1], 0) << "two steps below Ammo";
	EXPECT_EQ(GlobalVariables[2], 400);
	AActor* given = holder->FindInventory(clip);
	ASSERT_NE(given, nullptr) << "the missing item was given";
	EXPECT_EQ(Field(given, "Amount"), 0);
	EXPECT_EQ(Field(given, "MaxAmount"), 400);
	EXPECT_EQ(holder->FindInventory(deepClip), nullptr);
}

TEST_F(PlayerPCodes, UsingItemsKeepsTheCheatBit)
{
	InventoryClasses();
	testsupport::HookRegistry hooks(actor);
	hooks.Install(pawn, "UseInventory", UseRecordingCheats);
	AActor* body = Player(0);
	AActor* other = Player(1);
	Give(body, clip, 1);
	Give(other, clip, 1);
	players[0].cheats = 0x1000 | 0x4;
	RunBody(
		[](AcsAssembler& a) {
			a.Push(a.String("Clip")).Op(PCD_USEINVENTORY).Op(GlobalStore).Word(0);
			a.Push(0).Push(a.String("Clip")).Op(PCD_USEACTORINVENTORY).Op(GlobalStore).Word(1);
			a.Push(a.String("Ammo")).Op(PCD_USEINVENTORY).Op(GlobalStore).Word(2);
		},
		body);
	body->player = nullptr;
	other->player = nullptr;
	EXPECT_EQ(GlobalVariables[0], 1);
	EXPECT_EQ(GlobalVariables[1], 2) << "TID 0: every player in the game";
	EXPECT_EQ(GlobalVariables[2], 0) << "the exact class only";
	EXPECT_EQ(players[0].cheats, 0x1000u | 0x4u) << "restored";
	EXPECT_EQ(cheatsWhileUsing & 0x1000, 0u) << "cleared while used";
}

}
