// The engine archive's Doom weapons in a marine's hands: the weapon sprite
// layers raise the pistol, fire it with the trigger, switch to the shotgun,
// and the layer list keeps its order and refuses states not meant for it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "level/game_serializer.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/inventory.h"
#include "hud/status_bar.h"
#include "simulation/actors/weapon_layers.h"
#include "support/print_capture.h"
#include "support/script_room.h"
#include "support/script_set_fixture.h"
#include "utility/engine_errors.h"
#include "utility/stats.h"
#include "world/actor.h"
#include "world/player.h"
#include "world/state_labels.h"
#include "world/states.h"
#include "world/world_state.h"

namespace
{

const char* const WeaponScript = R"(version "4.14"
// A weapon whose ready frames lead back into themselves without a tic.
class CycleGun : Weapon
{
	States
	{
	Ready:
		PISG A 0;
		PISG B 0;
		Loop;
	Select:
		PISG A 1;
		Loop;
	Deselect:
		PISG A 1;
		Loop;
	Fire:
		PISG A 1;
		Goto Ready;
	}
}

// A weapon whose fire frame dresses its own layer and adds an overlay.
class DressedGun : Weapon
{
	States
	{
	Ready:
		PISG A 1 A_WeaponReady;
		Loop;
	Select:
		PISG A 1 A_Raise;
		Loop;
	Deselect:
		PISG A 1 A_Lower;
		Loop;
	Fire:
		PISG A 1
		{
			A_OverlayScale(0, 2);
			A_OverlayAlpha(0, 2.0);
			A_OverlayPivotAlign(0, 3, 1);
			A_OverlayVertexOffset(0, 4, 9, 9);
			A_OverlayVertexOffset(0, 2, 3, 4);
			A_OverlayRenderStyle(0, 19);
			A_OverlayRotate(0, 90);
			A_Overlay(7, "Extra");
		}
		PISG A 20;
		Goto Ready;
	Extra:
		PISG B 50;
		Stop;
	}
}

// Holding it halves the weapon's sway.
class SteadyHands : Inventory
{
	override Vector2 ModifyBob(Vector2 bob, double ticfrac)
	{
		return bob * 0.5;
	}
}

// Its layers sway twice as far sideways, and lower by their number.
class SwayGun : Weapon
{
	override Vector2 ModifyBobLayer(Vector2 bob, int layer, double ticfrac)
	{
		return (bob.x * 2, bob.y + layer);
	}
}

class WeaponUser play
{
	static Actor Marine()
	{
		return Actor.Spawn("DoomPlayer", (64, 64, 0));
	}

	static Actor SwayGun()
	{
		return Actor.Spawn("SwayGun", (0, 0, 0));
	}
}
)";

class WeaponsTest : public testsupport::EngineScriptSetTest
{
protected:
	static PFunction* Function(const char* cls, const char* name)
	{
		return dynamic_cast<PFunction*>(PClass::FindClass(cls)->FindSymbol(FName(name), true));
	}

	static void CallOn(const char* cls, const char* name, AActor* self)
	{
		PFunction* function = Function(cls, name);
		ASSERT_NE(function, nullptr) << name;
		VMValue arg(static_cast<DObject*>(self));
		VMCall(function->Variants[0].Implementation, &arg, 1, nullptr, 0);
	}

	// The weapon part of a player's tic, as the pawn's think runs it.
	void Tics(AActor* pawn, int count)
	{
		for (int i = 0; i < count; i++)
		{
			DPSprite::NewTick();
			CallOn("PlayerPawn", "CheckWeaponChange", pawn);
			CallOn("PlayerPawn", "CheckWeaponFire", pawn);
			CallOn("PlayerPawn", "TickPSprites", pawn);
		}
	}

	// The archive's marine in the room, the player's pawn.
	static AActor* Marine(player_t& player)
	{
		AActor* pawn = nullptr;
		VMReturn ret(reinterpret_cast<void**>(&pawn));
		VMCall(Function("WeaponUser", "Marine")->Variants[0].Implementation, nullptr, 0, &ret, 1);
		if (pawn != nullptr)
		{
			pawn->player = &player;
			player.mo = pawn;
		}
		return pawn;
	}

	static int Amount(AActor* owner, const char* type)
	{
		AActor* item = owner->FindInventory(FName(type));
		return item != nullptr ? *static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) : -1;
	}

	static std::vector<int> LayerNumbers(player_t& player)
	{
		std::vector<int> numbers;
		for (auto* psp = static_cast<DPSprite*>(player.psprites); psp != nullptr; psp = psp->GetNext())
		{
			numbers.push_back(psp->ID);
		}
		return numbers;
	}
};

} // namespace

TEST_F(WeaponsTest, MarineRaisesFiresAndSwitchesWeapons)
{
	CompileEngineSet({{"fennic.txt", WeaponScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	PrintCapture capture;
	try
	{
		AActor* pawn = Marine(player);
		ASSERT_NE(pawn, nullptr);
		CallOn("DoomPlayer", "GiveDefaultInventory", pawn);
		AActor* pistol = pawn->FindInventory(FName("Pistol"));
		ASSERT_NE(pistol, nullptr);
		ASSERT_EQ(player.ReadyWeapon, pistol);

		// A new life raises the weapon in hand from the bottom of the view.
		P_SetupPsprites(&player, false);
		DPSprite* weapon = FindPSprite(&player, PSP_WEAPON);
		ASSERT_NE(weapon, nullptr);
		EXPECT_EQ(weapon->GetCaller(), pistol);
		// The select frame's first raise comes at once.
		EXPECT_EQ(weapon->y, 128.0 - 6);
		EXPECT_EQ(weapon->Flags, 0x80F);
		Tics(pawn, 15);
		EXPECT_EQ(weapon->y, 32.0);
		EXPECT_EQ(weapon->CurState, FindState(pistol->GetClass(), FName("Ready")));
		EXPECT_TRUE(player.WeaponState & 0x1) << "the ready frame lets the player fire";

		// The trigger: one bullet leaves the clip on the fire frame, the
		// flash layer lights up, and the weapon comes back ready.
		player.cmd.ucmd.buttons = 1;
		Tics(pawn, 5);
		EXPECT_EQ(Amount(pawn, "Clip"), 49);
		EXPECT_NE(FindPSprite(&player, PSP_FLASH), nullptr);
		EXPECT_EQ(player.extralight, 1);
		player.cmd.ucmd.buttons = 0;
		Tics(pawn, 20);
		EXPECT_EQ(weapon->CurState, FindState(pistol->GetClass(), FName("Ready")));
		EXPECT_EQ(FindPSprite(&player, PSP_FLASH), nullptr) << "the flash ran out";
		EXPECT_EQ(player.extralight, 0);
		EXPECT_EQ(player.refire, 0);

		// A chosen shotgun: the pistol goes down, the shotgun comes up.
		for (const char* item : {"Shotgun", "Shell"})
		{
			ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
				int(FName(item).GetIndex()), ScriptUtil::Int, 8, ScriptUtil::End);
		}
		AActor* shotgun = pawn->FindInventory(FName("Shotgun"));
		ASSERT_NE(shotgun, nullptr);
		// A weapon the player did not have goes into the hands at once; the
		// choice by key is tried from a settled hand.
		EXPECT_EQ(player.PendingWeapon, shotgun);
		player.PendingWeapon = WP_NOCHANGE;
		// Chosen as the weapon keys choose it: the net command names the
		// item by the id its owner gave it. Using a weapon readies it and
		// never uses it up; an id the pawn does not hold changes nothing.
		EXPECT_NE(shotgun->InventoryID, pistol->InventoryID);
		EXPECT_FALSE(P_UseInventory(pawn, int(pawn->InventoryID) + 100));
		EXPECT_EQ(player.PendingWeapon, WP_NOCHANGE);
		EXPECT_FALSE(P_UseInventory(pawn, int(shotgun->InventoryID)));
		EXPECT_EQ(player.PendingWeapon, shotgun);
		EXPECT_EQ(pawn->FindInventory(FName("Shotgun")), shotgun);
		Tics(pawn, 16);
		EXPECT_EQ(player.ReadyWeapon, shotgun);
		weapon = FindPSprite(&player, PSP_WEAPON);
		ASSERT_NE(weapon, nullptr);
		EXPECT_EQ(weapon->GetCaller(), shotgun);
		Tics(pawn, 16);
		EXPECT_EQ(weapon->y, 32.0);
		const int shells = Amount(pawn, "Shell");
		ASSERT_GT(shells, 0);
		player.cmd.ucmd.buttons = 1;
		Tics(pawn, 4);
		player.cmd.ucmd.buttons = 0;
		EXPECT_EQ(Amount(pawn, "Shell"), shells - 1);
		Tics(pawn, 50);
		EXPECT_EQ(weapon->CurState, FindState(shotgun->GetClass(), FName("Ready")));

		// Pulling the trigger of an empty gun chooses one that has
		// ammunition.
		*static_cast<int*>(pawn->FindInventory(FName("Shell"))->ScriptVar(FName("Amount"), nullptr)) = 0;
		player.cmd.ucmd.buttons = 1;
		Tics(pawn, 20);
		player.cmd.ucmd.buttons = 0;
		EXPECT_EQ(player.ReadyWeapon, pistol) << "out of shells, the marine takes the pistol";

		// The weapon in hand taken away (as map scripts do): the best one
		// left comes up at once.
		*static_cast<int*>(pawn->FindInventory(FName("Shell"))->ScriptVar(FName("Amount"), nullptr)) = 8;
		player.ReadyWeapon = nullptr;
		pistol->Destroy();
		VMValue pickArgs[2] = {VMValue(static_cast<DObject*>(pawn)), VMValue(static_cast<void*>(nullptr))};
		VMCall(Function("PlayerPawn", "PickNewWeapon")->Variants[0].Implementation, pickArgs, 2, nullptr, 0);
		EXPECT_EQ(player.ReadyWeapon, shotgun);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(WeaponsTest, LayersStaySortedAndRefuseWrongStates)
{
	CompileEngineSet({{"fennic.txt", WeaponScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	PrintCapture capture;
	try
	{
		AActor* pawn = Marine(player);
		ASSERT_NE(pawn, nullptr);

		// Numbers in order whatever the order of creation; a second layer of
		// a number replaces the first.
		new DPSprite(&player, pawn, 5);
		DPSprite* first3 = new DPSprite(&player, pawn, 3);
		// The hands layer of a fresh caller starts lowered and stateless.
		DPSprite* hands = GetPSprite(&player, PSP_STRIFEHANDS);
		ASSERT_NE(hands, nullptr);
		EXPECT_EQ(hands->y, 32.0);
		EXPECT_EQ(hands->Flags, 0x80F);
		EXPECT_EQ(hands->CurState, nullptr);
		DPSprite* second3 = new DPSprite(&player, pawn, 3);
		EXPECT_EQ(LayerNumbers(player), (std::vector<int>{-1, 3, 5}));
		EXPECT_TRUE(first3->DObject::Flags & FlagDestroyed);
		EXPECT_EQ(FindPSprite(&player, 3), second3);
		EXPECT_EQ(FindPSprite(&player, 0), nullptr);

		// An actor-only state is refused and the layer goes.
		FState actorOnly;
		actorOnly.Tics = 1;
		actorOnly.UseFlags = SUF_ACTOR;
		second3->SetState(&actorOnly);
		EXPECT_EQ(FindPSprite(&player, 3), nullptr);
		EXPECT_NE(capture.Take().find("not flagged for use in overlays or weapons"), std::string::npos);

		// A cycle of zero-tic states stops with a message, one tic long.
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName("CycleGun").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		AActor* cycleGun = pawn->FindInventory(FName("CycleGun"));
		ASSERT_NE(cycleGun, nullptr);
		player.ReadyWeapon = cycleGun;
		P_SetPsprite(&player, PSP_WEAPON, FindState(cycleGun->GetClass(), FName("Ready")));
		DPSprite* weapon = FindPSprite(&player, PSP_WEAPON);
		ASSERT_NE(weapon, nullptr);
		EXPECT_EQ(weapon->Tics, 1);
		EXPECT_NE(capture.Take().find("cycle of zero-tic states"), std::string::npos);

		// Every layer goes with the list.
		player.DestroyPSprites();
		EXPECT_EQ(player.psprites, nullptr);
		EXPECT_TRUE(hands->DObject::Flags & FlagDestroyed);
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(WeaponsTest, OverlayActionsDressTheLayerAndTheWeaponSways)
{
	CompileEngineSet({{"fennic.txt", WeaponScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	PrintCapture capture;
	try
	{
		AActor* pawn = Marine(player);
		ASSERT_NE(pawn, nullptr);
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName("DressedGun").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		AActor* gun = pawn->FindInventory(FName("DressedGun"));
		ASSERT_NE(gun, nullptr);
		player.PendingWeapon = gun;
		P_BringUpWeapon(&player);
		Tics(pawn, 40);
		ASSERT_EQ(player.ReadyWeapon, gun);

		// Ready, the weapon sways by the player's bob: 16 units at the tic
		// the cycle puts at 90 degrees swings it fully down, not sideways.
		player.bob = 16;
		*static_cast<double*>(pawn->ScriptVar(FName("prevBob"), nullptr)) = 16;
		room.level().maptime = 17;
		float bobX = -1, bobY = -1;
		P_BobWeapon(&player, &bobX, &bobY, 0);
		EXPECT_NEAR(bobX, 0, 1e-4);
		EXPECT_NEAR(bobY, 16, 1e-4);
		// Half a tic earlier than a full swing to the side.
		room.level().maptime = 1;
		P_BobWeapon(&player, &bobX, &bobY, 0);
		EXPECT_NEAR(bobX, 16, 1e-4);
		EXPECT_NEAR(bobY, 0, 1e-4);
		TVector3<float> moved, turned;
		P_BobWeapon3D(&player, &moved, &turned, 0);
		EXPECT_NEAR(moved.X, 16, 1e-4);
		EXPECT_EQ(turned, TVector3<float>(0, 0, 0));
		// An item that replaces ModifyBob has its say.
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName("SteadyHands").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		P_BobWeapon(&player, &bobX, &bobY, 0);
		EXPECT_NEAR(bobX, 8, 1e-4);

		// The fire frame dresses its own layer; wrong values are ignored.
		player.cmd.ucmd.buttons = 1;
		Tics(pawn, 2);
		player.cmd.ucmd.buttons = 0;
		DPSprite* weapon = FindPSprite(&player, PSP_WEAPON);
		ASSERT_NE(weapon, nullptr);
		EXPECT_EQ(weapon->scale, TVector2<double>(2, 2)) << "a height of 0 takes the width";
		EXPECT_EQ(weapon->alpha, 1.0) << "alpha is held to 0..1";
		EXPECT_EQ(weapon->HAlign, 0) << "alignment 3 is not stored";
		EXPECT_EQ(weapon->VAlign, 1);
		EXPECT_EQ(weapon->Coord2, TVector2<double>(3, 4));
		EXPECT_EQ(weapon->Coord3, TVector2<double>(0, 0)) << "corner 4 does not exist";
		EXPECT_EQ(weapon->LayerStyle, LegacyRenderStyles[STYLE_Normal]) << "style 19 is past the table";
		EXPECT_EQ(weapon->rotation, 90.0);
		EXPECT_FALSE(player.WeaponState & 0x4) << "a firing weapon does not sway";
		P_BobWeapon(&player, &bobX, &bobY, 0);
		EXPECT_EQ(std::make_pair(bobX, bobY), std::make_pair(0.f, 0.f));

		// A rotation of 90 degrees turns a relative offset a quarter round.
		double x = 10, y = 0;
		HandleOverlayRelative(weapon, &x, &y);
		EXPECT_NEAR(x, 0, 1e-9);
		EXPECT_NEAR(y, 10, 1e-9);

		// The new overlay runs the weapon's own frames.
		DPSprite* extra = FindPSprite(&player, 7);
		ASSERT_NE(extra, nullptr);
		EXPECT_EQ(extra->GetCaller(), gun);
		EXPECT_EQ(extra->CurState, FindState(gun->GetClass(), FName("Extra")));

		// Clearing with the safety on keeps the weapon's own layers.
		new DPSprite(&player, pawn, PSP_FLASH);
		int removed = 0;
		VMValue args[] = {VMValue(static_cast<DObject*>(pawn)), VMValue(static_cast<DObject*>(gun)),
			VMValue(static_cast<void*>(nullptr)), VMValue(0), VMValue(0), VMValue(1)};
		VMReturn count(&removed);
		VMCall(Function("Actor", "A_ClearOverlays")->Variants[0].Implementation, args, 6, &count, 1);
		EXPECT_EQ(removed, 1);
		EXPECT_EQ(LayerNumbers(player), (std::vector<int>{PSP_WEAPON, PSP_FLASH}));
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	EXPECT_EQ(capture.Take(), "");
}

namespace
{

const char* const LayerStatesScript = R"(version "4.14"
class DummyTarget : Actor
{
	Default
	{
		+SHOOTABLE;
		+SOLID;
		Health 100;
		Radius 20;
		Height 56;
	}
	States
	{
	Spawn:
		TROO A -1;
		Stop;
	}
}

// Frames for the state-entry rules: a chain of zero-tic frames, an action
// that sends the layer elsewhere, a frame without an action before one with
// an action, and a flash sequence of two frames.
class LayerGun : Weapon
{
	Default
	{
		Weapon.YAdjust 10;
	}
	States
	{
	Ready:
		PISG A 1 A_WeaponReady;
		Loop;
	Select:
		PISG A 1 A_Raise;
		Loop;
	Deselect:
		PISG A 1 A_Lower;
		Loop;
	Fire:
		PISG A 1;
		Goto Ready;
	Chain:
		PISG A 0;
		PISG B 0;
		PISG C 5;
		Stop;
	Sender:
		PISG A 3 { return ResolveState("Landed"); }
		Stop;
	Landed:
		PISG D 4;
		Stop;
	Slow:
		PISG A 6;
		PISG B 6 A_Light0;
		Stop;
	Flash:
		PISF A 2;
		PISF B 2;
		Stop;
	}
}

class LayerUser play
{
	static Actor Marine()
	{
		return Actor.Spawn("DoomPlayer", (0, 0, 0));
	}
	static Actor Target(double x, double y)
	{
		return Actor.Spawn("DummyTarget", (x, y, 0));
	}
	static void NullFlash(Actor pawn)
	{
		pawn.player.SetSafeFlash(null, null, 0);
	}
}
)";

class WeaponLayerRulesTest : public WeaponsTest
{
protected:
	void SetUp() override
	{
		WeaponsTest::SetUp();
		CompileEngineSet({{"fennic.txt", LayerStatesScript}});
	}

	static AActor* Spawned(const char* function, std::vector<VMValue> args = {})
	{
		AActor* actor = nullptr;
		VMReturn ret(reinterpret_cast<void**>(&actor));
		VMCall(Function("LayerUser", function)->Variants[0].Implementation, args.data(), int(args.size()), &ret, 1);
		return actor;
	}

	// The marine holding a LayerGun that is ready in hand.
	AActor* ArmedMarine(player_t& player)
	{
		AActor* pawn = Spawned("Marine");
		if (pawn == nullptr)
		{
			return nullptr;
		}
		pawn->player = &player;
		player.mo = pawn;
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName("LayerGun").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		gun = pawn->FindInventory(FName("LayerGun"));
		player.ReadyWeapon = gun;
		return pawn;
	}

	FState* GunState(const char* label) const { return FindState(gun->GetClass(), FName(label)); }

	AActor* gun = nullptr;
};

// The renderer calls the bob hooks of the archive's Weapon class with the
// weapon, the bob values, the layer number and the tic fraction, and uses
// only a weapon's own override: the base versions leave the bob alone.
TEST_F(WeaponsTest, WeaponBobHooksTakeTheRenderersArguments)
{
	CompileEngineSet({{"fennic.txt", WeaponScript}});
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	PClass* weapon = PClass::FindClass("Weapon");
	PClass* sway = PClass::FindClass("SwayGun");
	ASSERT_NE(weapon, nullptr);
	ASSERT_NE(sway, nullptr);
	AActor* gun = nullptr;
	VMReturn spawned(reinterpret_cast<void**>(&gun));
	VMCall(Function("WeaponUser", "SwayGun")->Variants[0].Implementation, nullptr, 0, &spawned, 1);
	ASSERT_NE(gun, nullptr);
	auto slot = [&](const char* name) {
		PFunction* function = Function("Weapon", name);
		EXPECT_NE(function, nullptr) << name;
		return function != nullptr ? unsigned(function->Variants[0].Implementation->VirtualSlot) : 0u;
	};

	const unsigned bobSlot = slot("ModifyBobLayer");
	ASSERT_LT(bobSlot, sway->Virtuals.Size());
	EXPECT_NE(sway->Virtuals[bobSlot], weapon->Virtuals[bobSlot]) << "the override is found in the slot";
	auto bob = [&](VMFunction* function) {
		double values[2] = {0, 0};
		VMValue args[] = {VMValue(static_cast<DObject*>(gun)), VMValue(3.0), VMValue(4.0), VMValue(7), VMValue(0.5)};
		VMReturn result(values);
		VMCall(function, args, 5, &result, 1);
		return std::vector<double>{values[0], values[1]};
	};
	EXPECT_EQ(bob(weapon->Virtuals[bobSlot]), (std::vector<double>{3, 4}));
	EXPECT_EQ(bob(sway->Virtuals[bobSlot]), (std::vector<double>{6, 11}));

	const unsigned bob3DSlot = slot("ModifyBobLayer3D");
	ASSERT_LT(bob3DSlot, weapon->Virtuals.Size());
	EXPECT_EQ(sway->Virtuals[bob3DSlot], weapon->Virtuals[bob3DSlot]) << "not overridden";
	double moved[3] = {0, 0, 0};
	double turned[3] = {0, 0, 0};
	VMValue args3D[] = {VMValue(static_cast<DObject*>(gun)), VMValue(1.0), VMValue(2.0), VMValue(3.0), VMValue(4.0),
		VMValue(5.0), VMValue(6.0), VMValue(1), VMValue(0.25)};
	VMReturn results[] = {VMReturn(moved), VMReturn(turned)};
	VMCall(weapon->Virtuals[bob3DSlot], args3D, 9, results, 2);
	EXPECT_EQ(std::vector<double>(moved, moved + 3), (std::vector<double>{1, 2, 3}));
	EXPECT_EQ(std::vector<double>(turned, turned + 3), (std::vector<double>{4, 5, 6}));

	const unsigned pivotSlot = slot("ModifyBobPivotLayer3D");
	ASSERT_LT(pivotSlot, weapon->Virtuals.Size());
	double pivot[3] = {0, 0, 0};
	VMValue pivotArgs[] = {VMValue(static_cast<DObject*>(gun)), VMValue(8.0), VMValue(9.0), VMValue(10.0), VMValue(1),
		VMValue(0.25)};
	VMReturn pivotResult(pivot);
	VMCall(weapon->Virtuals[pivotSlot], pivotArgs, 6, &pivotResult, 1);
	EXPECT_EQ(std::vector<double>(pivot, pivot + 3), (std::vector<double>{8, 9, 10}));
	EXPECT_NE(gun->ScriptVar(FName("BobPivot3D"), nullptr), nullptr) << "the pivot the 3D bob turns about";
}

} // namespace

TEST_F(WeaponLayerRulesTest, StatesEnteredByALayer)
{
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	PrintCapture capture;
	const int savedFast = *sv_fastweapons;
	try
	{
		ASSERT_NE(ArmedMarine(player), nullptr);
		ASSERT_NE(gun, nullptr);

		// Zero-tic frames run through to the first timed one in one call.
		P_SetPsprite(&player, PSP_WEAPON, GunState("Chain"));
		DPSprite* weapon = FindPSprite(&player, PSP_WEAPON);
		ASSERT_NE(weapon, nullptr);
		EXPECT_EQ(weapon->CurState, GunState("Chain") + 2);
		EXPECT_EQ(weapon->Tics, 5);
		// An action's answer is entered at once: its frame's own tics drop.
		P_SetPsprite(&player, PSP_WEAPON, GunState("Sender"));
		EXPECT_EQ(weapon->CurState, GunState("Landed"));
		EXPECT_EQ(weapon->Tics, 4);

		// Entering a frame on the weapon layer clears the weapon's readiness
		// bits, and no others.
		player.WeaponState = 0xFFFF;
		P_SetPsprite(&player, PSP_WEAPON, GunState("Landed"));
		EXPECT_EQ(player.WeaponState, 0xFFFF & ~0x0F6F);

		// The fast-weapons setting, by mode.
		struct FastCase
		{
			int mode;
			int frame; // of the Slow sequence
			int tics;
		};
		const FastCase fastCases[] = {
			{ 0, 0, 6 },
			{ 1, 0, 1 },
			{ 2, 1, 1 }, // the frame without action takes no time
		};
		for (const FastCase& c : fastCases)
		{
			sv_fastweapons = c.mode;
			P_SetPsprite(&player, PSP_WEAPON, GunState("Slow"));
			EXPECT_EQ(weapon->CurState, GunState("Slow") + c.frame) << "mode " << c.mode;
			EXPECT_EQ(weapon->Tics, c.tics) << "mode " << c.mode;
		}
		sv_fastweapons = savedFast;

		// A frame the weapon may not use removes a layer the weapon called.
		FState overlayOnly;
		overlayOnly.Tics = 1;
		overlayOnly.UseFlags = SUF_OVERLAY;
		DPSprite* extra = new DPSprite(&player, gun, 9);
		extra->SetState(&overlayOnly);
		EXPECT_EQ(FindPSprite(&player, 9), nullptr);
		EXPECT_NE(capture.Take().find("not flagged for use in weapons\n"), std::string::npos);
		// The pawn's own layer may use it.
		extra = new DPSprite(&player, player.mo, 9);
		extra->SetState(&overlayOnly);
		EXPECT_EQ(FindPSprite(&player, 9), extra);

		// A flash index past the weapon's own frames takes the flash frame.
		P_SetSafeFlash(gun, &player, GunState("Flash"), 1);
		ASSERT_NE(FindPSprite(&player, PSP_FLASH), nullptr);
		EXPECT_EQ(FindPSprite(&player, PSP_FLASH)->CurState, GunState("Flash") + 1);
		const FStateBlock own = GetOwnedStates(static_cast<PClassActor*>(gun->GetClass()));
		ASSERT_GE(GunState("Flash") + 5, own.States + own.NumOwnedStates) << "the gun's flash is its last sequence";
		P_SetSafeFlash(gun, &player, GunState("Flash"), 5);
		EXPECT_EQ(FindPSprite(&player, PSP_FLASH)->CurState, GunState("Flash"));
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	sv_fastweapons = savedFast;
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(WeaponLayerRulesTest, LayerSettingsAimAndTheSavedForm)
{
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room(-1024, 1024);
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	PrintCapture capture;
	const int savedDmflags = *dmflags;
	const int savedDmflags2 = *dmflags2;
	DBaseStatusBar* const savedBar = StatusBar;
	DBaseStatusBar* bar = nullptr;
	try
	{
		AActor* pawn = ArmedMarine(player);
		ASSERT_NE(pawn, nullptr);
		ASSERT_NE(gun, nullptr);
		P_SetPsprite(&player, PSP_WEAPON, GunState("Ready"));
		DPSprite* weapon = FindPSprite(&player, PSP_WEAPON);
		ASSERT_NE(weapon, nullptr);

		// The targeter's layers get only the doubling and fast flags.
		ScriptUtil::Exec(FName("GiveInventory"), ScriptUtil::Pointer, pawn, ScriptUtil::Int,
			int(FName("PowerTargeter").GetIndex()), ScriptUtil::Int, 1, ScriptUtil::End);
		DPSprite* targeter = GetPSprite(&player, PSP_TARGETCENTER);
		ASSERT_NE(targeter, nullptr);
		EXPECT_EQ(targeter->Flags, 0xC);

		// A zero height scale copies the width unless WOF_ZEROY keeps it 0;
		// the offset native does nothing to layer 0 outside a weapon frame.
		// Called from a frame of the weapon layer, or from no layer at all.
		FStateParamInfo onWeapon = {GunState("Ready"), STATE_Psprite, PSP_WEAPON};
		FStateParamInfo* from = &onWeapon;
		auto callAction = [&](const char* name, std::vector<VMValue> extra) {
			std::vector<VMValue> args = {VMValue(static_cast<DObject*>(pawn)), VMValue(static_cast<DObject*>(gun)),
				VMValue(static_cast<void*>(from))};
			args.insert(args.end(), extra.begin(), extra.end());
			VMCall(Function("Actor", name)->Variants[0].Implementation, args.data(), int(args.size()), nullptr, 0);
		};
		callAction("A_OverlayScale", {VMValue(PSP_WEAPON), VMValue(3.0), VMValue(0.0), VMValue(0x20)});
		EXPECT_EQ(weapon->scale, TVector2<double>(3, 0));
		weapon->x = 5;
		weapon->y = 40;
		from = nullptr;
		callAction("A_OverlayOffset", {VMValue(0), VMValue(70.0), VMValue(80.0), VMValue(0)});
		EXPECT_EQ(std::make_pair(weapon->x, weapon->y), std::make_pair(5.0, 40.0));
		from = &onWeapon;
		callAction("A_OverlayOffset", {VMValue(0), VMValue(70.0), VMValue(80.0), VMValue(0)});
		EXPECT_EQ(std::make_pair(weapon->x, weapon->y), std::make_pair(70.0, 80.0)) << "layer 0 is the calling layer";
		callAction("A_OverlayPivotAlign", {VMValue(PSP_WEAPON), VMValue(-1), VMValue(2)});
		EXPECT_EQ(weapon->HAlign, 0) << "alignment -1 is not stored";
		EXPECT_EQ(weapon->VAlign, 2);

		// The weapon's YAdjust sinks its layer under a status bar only.
		bar = new DBaseStatusBar;
		bar->Displacement = 0.25;
		StatusBar = bar;
		EXPECT_EQ(weapon->GetYAdjust(true), 10.f);
		EXPECT_EQ(weapon->GetYAdjust(false), 2.5f);
		EXPECT_EQ(targeter->GetYAdjust(false), 0.f) << "only a weapon's layer is adjusted";

		// Autoaim tries straight ahead, then 5.625 degrees left, then right:
		// of two targets off to both sides the left one is found.
		struct AimCase
		{
			const char* what;
			int dmflags, dmflags2;
			bool left, right;
			int found; // 0 none, 1 left, 2 right
		};
		const AimCase aimCases[] = {
			{ "left before right", 0, 0, true, true, 1 },
			{ "right after both others", 0, 0, false, true, 2 },
			{ "no autoaim with free look: straight only", 0, 0x800000, true, true, 0 },
			{ "no autoaim without free look still aims", 0x40000, 0x800000, true, true, 1 },
		};
		const double offset = 400 * std::tan(5.625 * M_PI / 180);
		for (const AimCase& c : aimCases)
		{
			dmflags = c.dmflags;
			dmflags2 = c.dmflags2;
			AActor* left = c.left ? Spawned("Target", {VMValue(400.0), VMValue(offset)}) : nullptr;
			AActor* right = c.right ? Spawned("Target", {VMValue(400.0), VMValue(-offset)}) : nullptr;
			AActor* found = nullptr;
			P_BulletSlope(pawn, &found);
			AActor* expected = c.found == 1 ? left : c.found == 2 ? right : nullptr;
			EXPECT_EQ(found, expected) << c.what;
			for (AActor* target : {left, right})
			{
				if (target != nullptr)
				{
					target->Destroy();
				}
			}
		}
		dmflags = savedDmflags;
		dmflags2 = savedDmflags2;

		// The saved form's keys, in their stored order.
		FDoomSerializer writer(&room.level());
		writer.OpenWriter();
		weapon->Serialize(writer);
		const std::string json = writer.GetOutput();
		size_t position = 0;
		for (const char* key : {"next", "caller", "owner", "flags", "state", "tics", "translation", "sprite", "frame",
				 "id", "x", "y", "oldx", "oldy", "alpha", "pivot", "scale", "rotation", "halign", "valign",
				 "renderstyle_", "baseScale"})
		{
			const size_t at = json.find(std::string("\"") + key + "\"", position);
			EXPECT_NE(at, std::string::npos) << key << " after position " << position << " in " << json;
			position = at == std::string::npos ? position : at;
		}

		// The layer statistic lists every layer of the player in order.
		FStat* stat = FStat::FindStat("psprites");
		ASSERT_NE(stat, nullptr);
		EXPECT_EQ(stat->GetStats(), FString("[psprites] player: 0 | layers: 1, 2147483645, \n"));
	}
	catch (const CEngineError& error)
	{
		ADD_FAILURE() << error.GetMessage();
	}
	dmflags = savedDmflags;
	dmflags2 = savedDmflags2;
	if (bar != nullptr)
	{
		bar->Destroy();
	}
	StatusBar = savedBar;
	EXPECT_EQ(capture.Take(), "");
}

TEST_F(WeaponLayerRulesTest, ANullWeaponForTheSafeFlashAborts)
{
	if (HasFatalFailure())
	{
		return;
	}
	testsupport::ScriptRoom room;
	testsupport::PlayerInGame inGame;
	player_t& player = *inGame;
	ASSERT_NE(ArmedMarine(player), nullptr);
	AActor* pawn = player.mo;
	VMValue arg(static_cast<DObject*>(pawn));
	try
	{
		VMCall(Function("LayerUser", "NullFlash")->Variants[0].Implementation, &arg, 1, nullptr, 0);
		ADD_FAILURE() << "a null weapon was accepted";
	}
	catch (const CVMAbortException& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("weapon"), std::string::npos) << error.GetMessage();
	}
}
