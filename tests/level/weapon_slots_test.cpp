// Weapon slots: ordering inside a slot, the weapon network numbering, the
// demo's weapon table and the slot commands as received.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/config_file.h"
#include "console/dispatch.h"
#include "world/world_state.h"
#include "world/net_command_stream.h"
#include "scripting/vm/symbols.h"
#include "scripting/vm/types.h"
#include "scripting/vm/vm.h"
#include "level/gamedefs/game_info.h"
#include "world/weapon_slots.h"
#include "world/actor_info.h"
#include "scripting/frontend/actor_world.h"
#include "world/player.h"
#include "support/print_capture.h"
#include "support/console_commands.h"

using testsupport::RunCommand;

namespace
{
class WeaponSlots : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		weapon = Derive("Weapon");
		pistol = Derive("Pistol", weapon);
		shotgun = Derive("Shotgun", weapon);
		chaingun = Derive("Chaingun", weapon);
		plain = Derive("PlainThing");
		CollectActorClasses();
		P_SetupWeapons_ntohton();
	}

	void TearDown() override
	{
		for (player_t& player : players) player.weapons.Clear();
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].Bot = nullptr;
		}
		Net_Arbitrator = 0;
		WeaponNetTable.Clear();
		WeaponNetIndex.Clear();
		AllActorClasses.Clear();
		ActorWorld::TearDown();
	}

	// A chunk of the given names after a big-endian count.
	static std::vector<uint8_t> Chunk(int count, const std::vector<std::string>& names, bool terminateLast = true)
	{
		std::vector<uint8_t> bytes = { uint8_t(count >> 8), uint8_t(count) };
		for (size_t i = 0; i < names.size(); i++)
		{
			bytes.insert(bytes.end(), names[i].begin(), names[i].end());
			if (terminateLast || i + 1 < names.size()) bytes.push_back(0);
		}
		return bytes;
	}

	void ReadChunk(const std::vector<uint8_t>& bytes)
	{
		const uint8_t* stream = bytes.data();
		P_ReadDemoWeaponsChunk(stream, bytes.data() + bytes.size());
		EXPECT_EQ(stream, bytes.data() + bytes.size());
	}

	PClassActor *weapon, *pistol, *shotgun, *chaingun, *plain;
};
} // namespace

TEST_F(WeaponSlots, PositionsSpreadAcrossTheSlotAndPlacedWeaponsSortIn)
{
	FWeaponSlot slot;
	ASSERT_TRUE(slot.AddWeapon(pistol));
	slot.SetInitialPositions();
	EXPECT_EQ(slot.Weapons[0].Position, 0x8000);

	ASSERT_TRUE(slot.AddWeapon("Shotgun"));
	ASSERT_TRUE(slot.AddWeapon(chaingun));
	EXPECT_TRUE(slot.AddWeapon(chaingun));
	ASSERT_EQ(slot.Size(), 3);
	slot.SetInitialPositions();
	EXPECT_EQ(slot.Weapons[0].Position, 0x80);
	EXPECT_EQ(slot.Weapons[1].Position, 0x8000);
	EXPECT_EQ(slot.Weapons[2].Position, 0xFF80);

	slot.Weapons[2].Position = 0x100;
	slot.Sort();
	EXPECT_EQ(slot.GetWeapon(0), pistol);
	EXPECT_EQ(slot.GetWeapon(1), chaingun);
	EXPECT_EQ(slot.GetWeapon(2), shotgun);
	EXPECT_EQ(slot.GetWeapon(3), nullptr);

	PrintCapture capture;
	EXPECT_FALSE(slot.AddWeapon(plain));
	EXPECT_FALSE(slot.AddWeapon("NoSuchClass"));
	EXPECT_EQ(capture.Take(), "Can't add non-weapon PlainThing to weapon slots\n");
}

TEST_F(WeaponSlots, NetworkNumberingAndItsEncoding)
{
	ASSERT_EQ(WeaponNetTable.Size(), 5u);
	EXPECT_EQ(WeaponNetTable[0], nullptr);
	EXPECT_EQ(WeaponNetTable[1], chaingun);
	EXPECT_EQ(WeaponNetTable[2], pistol);

	// A table of 201 entries puts the pistol at 200, past one byte.
	std::vector<std::string> names(199, "");
	names.push_back("Pistol");
	ReadChunk(Chunk(201, names));
	ASSERT_EQ(WeaponNetTable.Size(), 201u);
	TArray<uint8_t> bytes;
	Net_WriteWeapon(bytes, pistol);
	ASSERT_EQ(bytes.Size(), 2u);
	EXPECT_EQ(bytes[0], 0xC8);
	EXPECT_EQ(bytes[1], 0x01);
	const uint8_t* stream = &bytes[0];
	EXPECT_EQ(Net_ReadWeapon(stream, stream + 2), pistol);
	stream = &bytes[0];
	EXPECT_EQ(Net_ReadWeapon(stream, stream + 1), nullptr) << "cut after the first byte";
	const uint8_t beyond[] = { 0xFF, 0x7F };
	stream = beyond;
	EXPECT_EQ(Net_ReadWeapon(stream, beyond + 2), nullptr);
}

TEST_F(WeaponSlots, DemoWeaponTablesAreReadWithinTheChunk)
{
	TArray<uint8_t> written;
	P_WriteDemoWeaponsChunk(written);
	P_SetupWeapons_ntohton();
	ReadChunk(std::vector<uint8_t>(written.begin(), written.end()));
	EXPECT_EQ(WeaponNetTable.Size(), 5u);
	EXPECT_EQ(WeaponNetTable[3], shotgun);

	struct Case
	{
		std::vector<uint8_t> chunk;
		std::vector<PClassActor*> table;
	};
	const Case cases[] = {
		{ Chunk(4, { "Shotgun", "", "Unknown" }), { nullptr, shotgun, nullptr, nullptr } },
		{ Chunk(4, { "Shotgun", "Pistol" }, false), { nullptr, shotgun } },
		{ Chunk(0, {}), { nullptr } },
		{ { 0x00 }, { nullptr } },
		{ Chunk(60000, { "Pistol" }), { nullptr, pistol } },
	};
	for (const Case& c : cases)
	{
		ReadChunk(c.chunk);
		ASSERT_EQ(WeaponNetTable.Size(), c.table.size());
		for (size_t i = 0; i < c.table.size(); i++) EXPECT_EQ(WeaponNetTable[i], c.table[i]) << i;
	}
}

TEST_F(WeaponSlots, SlotCommandsAsReceived)
{
	const int pistolIndex = *WeaponNetIndex.CheckKey(pistol);
	const int shotgunIndex = *WeaponNetIndex.CheckKey(shotgun);
	auto run = [](int command, int sender, std::vector<uint8_t> body) {
		const uint8_t* stream = body.data();
		const bool complete = P_ReadSlotCommand(command, sender, stream, body.data() + body.size());
		EXPECT_EQ(stream, body.data() + body.size()) << command;
		return complete;
	};
	EXPECT_TRUE(run(SLOTCMD_SETSLOT, 1, { 3, 2, uint8_t(pistolIndex), uint8_t(shotgunIndex) }));
	EXPECT_EQ(players[1].weapons.Slots[3].Size(), 2);
	EXPECT_TRUE(run(SLOTCMD_SETSLOT, 1, { 3, 0 }));
	EXPECT_EQ(players[1].weapons.Slots[3].Size(), 0);
	EXPECT_TRUE(run(SLOTCMD_ADDSLOT, 1, { 12, uint8_t(pistolIndex) }));
	EXPECT_TRUE(run(SLOTCMD_ADDSLOTDEFAULT, 1, { 2, uint8_t(pistolIndex) }));
	EXPECT_TRUE(run(SLOTCMD_ADDSLOTDEFAULT, 1, { 5, uint8_t(pistolIndex) }));
	int slot = -1;
	EXPECT_TRUE(players[1].weapons.LocateWeapon(pistol, &slot, nullptr));
	EXPECT_EQ(slot, 2);
	EXPECT_FALSE(run(SLOTCMD_SETSLOT, 1, { 3, 2, uint8_t(pistolIndex) }));

	// Another player's slots: only from the arbitrator, only for a bot in the game.
	DBot* bot = reinterpret_cast<DBot*>(&players[5]);
	playeringame[5] = true;
	Net_Arbitrator = 0;
	const std::vector<uint8_t> body = { 5, 4, 1, uint8_t(shotgunIndex) };
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 2, body));
	EXPECT_EQ(players[5].weapons.Slots[4].Size(), 0) << "sender is not the arbitrator";
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 0, body));
	EXPECT_EQ(players[5].weapons.Slots[4].Size(), 0) << "player 5 is no bot";
	players[5].Bot = bot;
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 0, { 9, 4, 1, uint8_t(shotgunIndex) }));
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 0, body));
	EXPECT_EQ(players[5].weapons.Slots[4].GetWeapon(0), shotgun);
}

namespace
{

std::vector<uint8_t> SentBytes()
{
	const uint8_t* data = TicCommandStream.CurrentData();
	return data != nullptr ? std::vector<uint8_t>(data, data + TicCommandStream.Used()) : std::vector<uint8_t>();
}
} // namespace

TEST_F(WeaponSlots, SlotCommandsAreSentOrKeptParsed)
{
	maketic = 4;
	ticdup = 1;
	Net_NewMakeTic();
	PrintCapture capture;
	struct Case
	{
		const char* command;
		const char* printed;
		std::vector<uint8_t> sent;
	};
	const uint8_t pistolIndex = uint8_t(*WeaponNetIndex.CheckKey(pistol));
	const Case cases[] = {
		{ "setslot 4", "Slot 4 cleared\n", { SLOTCMD_SETSLOT, 4, 0 } },
		{ "setslot 2 Pistol NoSuch", "", { SLOTCMD_SETSLOT, 2, 2, pistolIndex, 0 } },
		{ "setslot -1 Pistol", "Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n", {} },
		{ "setslot 10", "Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n", {} },
		{ "addslot 3 Foo", "Foo is not a weapon\n", {} },
		{ "addslot 10 Foo", "Usage: addslot <slot> <weapon>\n", {} },
		{ "addslot -1 Pistol", "Usage: addslot <slot> <weapon>\n", {} },
		{ "addslot 3 Pistol", "", { SLOTCMD_ADDSLOT, 3, pistolIndex } },
		{ "addslotdefault 3", "Usage: addslotdefault <slot> <weapon>\n", {} },
		{ "addslotdefault 5 Pistol", "", { SLOTCMD_ADDSLOTDEFAULT, 5, pistolIndex } },
	};
	for (const Case& c : cases)
	{
		Net_NewMakeTic();
		RunCommand(c.command);
		EXPECT_EQ(capture.Take(), c.printed) << c.command;
		EXPECT_EQ(SentBytes(), c.sent) << c.command;
	}

	// Under KEYCONF the commands are kept parsed, whatever the names hold,
	// and replayed without the command executor.
	KeyConfSlotCommands.Clear();
	KeyConfParsing = true;
	Net_NewMakeTic();
	RunCommand("setslot 1 Pistol \"Shotgun;quit\"");
	RunCommand("addslotdefault 1 Chaingun");
	RunCommand("addslotdefault 2 Pistol");
	KeyConfParsing = false;
	EXPECT_TRUE(SentBytes().empty());
	ASSERT_EQ(KeyConfSlotCommands.Size(), 3u);
	EXPECT_EQ(KeyConfSlotCommands[0].Weapons.Size(), 2u);
	EXPECT_EQ(KeyConfSlotCommands[0].Weapons[1], "Shotgun;quit");

	FWeaponSlots slots;
	slots.Slots[1].AddWeapon(shotgun);
	P_PlaybackKeyConfWeapons(&slots);
	ASSERT_EQ(slots.Slots[1].Size(), 2);
	EXPECT_EQ(slots.Slots[1].GetWeapon(0), pistol);
	EXPECT_EQ(slots.Slots[1].GetWeapon(1), chaingun);
	EXPECT_EQ(slots.Slots[2].Size(), 0) << "the pistol is in slot 1 already";
	KeyConfSlotCommands.Clear();
	Net_NewMakeTic();
}

namespace
{
// Answers CheckAddToSlots the way a weapon script would, a slot and a
// priority: "PlacedGun" asks for slot 3 at priority 1/256 (position 0x100),
// "ShySlot" for slot 12, every other weapon for none.
int CheckAddToSlotsNative(VMValue* param, int, VMReturn* ret, int returnCount)
{
	const char* name = static_cast<DObject*>(param[0].a)->GetClass()->TypeName();
	int slot = -1;
	double priority = 0;
	if (strcmp(name, "PlacedGun") == 0)
	{
		slot = 3;
		priority = 0x100 / 65536.0;
	}
	else if (strcmp(name, "ShySlot") == 0)
	{
		slot = 12;
	}
	if (returnCount >= 1) ret[0].SetInt(slot);
	if (returnCount >= 2) ret[1].SetFloat(priority);
	return 2;
}

std::vector<PClassActor*> SlotClasses(const FWeaponSlot& slot)
{
	std::vector<PClassActor*> classes;
	for (const SlotEntry& entry : slot.Weapons) classes.push_back(entry.WeaponClass);
	return classes;
}

std::vector<uint8_t> TakeSent()
{
	std::vector<uint8_t> sent = SentBytes();
	Net_NewMakeTic();
	return sent;
}

class PlayerSlots : public WeaponSlots
{
protected:
	void SetUp() override
	{
		WeaponSlots::SetUp();
		// Native functions live in the class data arena, which the registry's
		// shut-down ends.
		void* memory = ClassDataAllocator.Alloc(sizeof(VMNativeFunction));
		checkAddToSlots = ::new (memory) VMNativeFunction(&CheckAddToSlotsNative, FName("CheckAddToSlots"));
		checkAddToSlots->VirtualSlot = 0;
		TArray<PType*> none;
		checkAddToSlots->Prototype = NewPrototype(none, none);
		auto* declared = new PFunction(weapon->ScriptType, FName("CheckAddToSlots"));
		TArray<uint32_t> flags;
		TArray<FName> names;
		declared->AddVariant(checkAddToSlots->Prototype, flags, names, checkAddToSlots, VARF_Method, 0);
		weapon->ScriptType->MemberSymbols.AddSymbol(declared);
		for (PClassActor* cls : { weapon, pistol, shotgun, chaingun }) cls->Virtuals.Push(checkAddToSlots);
		placed = Derive("PlacedGun", weapon);
		shy = Derive("ShySlot", weapon);
		pawnClass = Derive("TestPlayer");
		AddVar(pawnClass, "Slot", NewArray(BuiltinName, 10));
		FName* slots = static_cast<FName*>(Defaults(pawnClass)->ScriptVar(FName("Slot"), nullptr));
		slots[3] = FName(" Pistol Shotgun Chaingun");
		slots[1] = FName("Pistol");
		CollectActorClasses();
		P_SetupWeapons_ntohton();
		maketic = 4;
		ticdup = 1;
		Net_NewMakeTic();
	}

	void TearDown() override
	{
		Net_NewMakeTic();
		consoleplayer = 0;
		for (int i = 0; i < MAXPLAYERS; i++) players[i].mo = nullptr;
		for (TArray<FName>& names : gameinfo.DefaultWeaponSlots) names.Clear();
		KeyConfSlotCommands.Clear();
		WeaponSlots::TearDown();
	}

	VMNativeFunction* checkAddToSlots = nullptr;
	PClassActor *placed = nullptr, *shy = nullptr, *pawnClass = nullptr;
};
} // namespace

TEST_F(PlayerSlots, StandardSetupTakesTheClassListsThenPlacedWeaponsThenGameDefaults)
{
	gameinfo.DefaultWeaponSlots[5].Push(FName("Chaingun"));
	FWeaponSlots slots;
	slots.Slots[7].AddWeapon(pistol);
	slots.StandardSetup(pawnClass);
	EXPECT_EQ(SlotClasses(slots.Slots[3]), (std::vector<PClassActor*>{ pistol, placed, shotgun, chaingun }));
	EXPECT_EQ(slots.Slots[3].Weapons[1].Position, 0x100);
	EXPECT_EQ(SlotClasses(slots.Slots[1]), (std::vector<PClassActor*>{ pistol })) << "a class may sit in two slots";
	EXPECT_EQ(slots.Slots[7].Size(), 0) << "the player's lists replace what was there";
	EXPECT_EQ(slots.Slots[5].Size(), 0) << "game defaults only fill empty slots";
	EXPECT_FALSE(slots.LocateWeapon(shy, nullptr, nullptr)) << "slot 12 does not exist";

	// Without slot lists of the class, a weapon that placed itself still
	// keeps the game's defaults out; with none at all they fill in.
	slots.StandardSetup(plain);
	EXPECT_EQ(SlotClasses(slots.Slots[3]), (std::vector<PClassActor*>{ placed }));
	EXPECT_EQ(slots.Slots[5].Size(), 0);
	placed->Virtuals.Clear();
	slots.StandardSetup(plain);
	EXPECT_EQ(SlotClasses(slots.Slots[5]), (std::vector<PClassActor*>{ chaingun }));
	EXPECT_EQ(slots.Slots[3].Size(), 0);
}

TEST_F(PlayerSlots, ConfigurationSectionsReplaceOnlyWellFormedSlotKeys)
{
	FConfigFile config;
	config.SetSection("TestPlayer.Weapons", true);
	config.SetValueForKey("Slot[3]", "Chaingun Pistol");
	config.SetValueForKey("slot[4]", "Shotgun");
	config.SetValueForKey("Slot[10]", "Pistol");
	config.SetValueForKey("Slot[:3]", "Pistol");
	config.SetValueForKey("Slot[5]x", "Pistol");
	config.SetValueForKey("Other", "Pistol");
	FWeaponSlots slots;
	slots.Slots[3].AddWeapon(shotgun);
	EXPECT_EQ(slots.RestoreSlots(&config, "TestPlayer"), 2);
	EXPECT_EQ(SlotClasses(slots.Slots[3]), (std::vector<PClassActor*>{ chaingun, pistol }));
	EXPECT_EQ(SlotClasses(slots.Slots[4]), (std::vector<PClassActor*>{ shotgun }));
	EXPECT_EQ(slots.Slots[0].Size() + slots.Slots[1].Size() + slots.Slots[5].Size(), 0);
	EXPECT_EQ(slots.RestoreSlots(&config, "NoSuchPlayer"), 0);
}

TEST_F(PlayerSlots, DifferencesAreSentAsSetSlotCommands)
{
	FWeaponSlots sent, other;
	sent.Slots[2].AddWeapon(pistol);
	sent.Slots[2].AddWeapon(shotgun);
	other.Slots[2].AddWeapon(pistol);
	other.Slots[2].AddWeapon(shotgun);
	other.Slots[2].Weapons[1].Position = 77;
	other.Slots[6].AddWeapon(chaingun);
	const uint8_t pistolIndex = uint8_t(*WeaponNetIndex.CheckKey(pistol));

	consoleplayer = 0;
	sent.SendDifferences(0, other);
	EXPECT_EQ(TakeSent(), (std::vector<uint8_t>{ SLOTCMD_SETSLOT, 6, 0 })) << "positions are not compared";
	sent.Slots[6].AddWeapon(pistol);
	sent.SendDifferences(4, other);
	EXPECT_EQ(TakeSent(), (std::vector<uint8_t>{ SLOTCMD_SETSLOTPNUM, 4, 6, 1, pistolIndex }));
	other.Slots[6] = sent.Slots[6];
	sent.SendDifferences(0, other);
	EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PlayerSlots, SetupWeaponSlotsSendsOnlyTheLocalPlayersChanges)
{
	AActor* pawn = static_cast<AActor*>(pawnClass->CreateNew());
	consoleplayer = 1;
	KeyConfSlotCommands.Push(FKeyConfSlotCommand{ false, 4, {} });
	KeyConfSlotCommands.Last().Weapons.Push("Shotgun");
	const uint8_t shotgunIndex = uint8_t(*WeaponNetIndex.CheckKey(shotgun));

	pawn->player = &players[1];
	FWeaponSlots::SetupWeaponSlots(pawn);
	EXPECT_EQ(players[1].weapons.Slots[4].Size(), 0) << "not the player's current pawn";
	EXPECT_TRUE(TakeSent().empty());

	players[1].mo = pawn;
	FWeaponSlots::SetupWeaponSlots(pawn);
	EXPECT_EQ(SlotClasses(players[1].weapons.Slots[3]), (std::vector<PClassActor*>{ pistol, placed, shotgun, chaingun }));
	EXPECT_EQ(players[1].weapons.Slots[4].Size(), 0) << "local changes arrive as commands";
	EXPECT_EQ(TakeSent(), (std::vector<uint8_t>{ SLOTCMD_SETSLOT, 4, 1, shotgunIndex }));

	// Another human's pawn is set up here but its changes are its own node's.
	pawn->player = &players[2];
	players[2].mo = pawn;
	FWeaponSlots::SetupWeaponSlots(pawn);
	EXPECT_EQ(players[2].weapons.Slots[3].Size(), 4);
	EXPECT_TRUE(TakeSent().empty());

	// A bot's KEYCONF changes come from the arbitrator.
	players[2].Bot = reinterpret_cast<DBot*>(&players[2]);
	Net_Arbitrator = 1;
	FWeaponSlots::SetupWeaponSlots(pawn);
	EXPECT_EQ(TakeSent(), (std::vector<uint8_t>{ SLOTCMD_SETSLOTPNUM, 2, 4, 1, shotgunIndex }));
	pawn->player = nullptr;
	pawn->Release();
	delete pawn;
}

TEST_F(PlayerSlots, ScriptNativesAnswerWithinTheSlots)
{
	auto native = [](const char* name) {
		const NativeFunctionRecord* record = actortest::FindNativeRecord("FWeaponSlots", name);
		EXPECT_NE(record, nullptr) << name;
		return record;
	};
	FWeaponSlots slots;
	slots.Slots[9].AddWeapon(pistol);
	slots.Slots[9].AddWeapon(shotgun);
	int results[3] = { -1, -1, -1 };
	VMReturn returns[3] = { VMReturn(&results[0]), VMReturn(&results[1]), VMReturn(&results[2]) };
	VMValue locate[2] = { VMValue(static_cast<void*>(&slots)), VMValue(static_cast<void*>(shotgun)) };
	native("LocateWeapon")->Entry(locate, 2, returns, 3);
	EXPECT_EQ(results[0], 1);
	EXPECT_EQ(results[1], 9);
	EXPECT_EQ(results[2], 1);

	struct Case
	{
		int slot, index;
		PClassActor* weapon;
		int size;
	};
	for (const Case& c : { Case{ 9, 1, shotgun, 2 }, Case{ 9, 2, nullptr, 2 }, Case{ 10, 0, nullptr, 0 }, Case{ -1, 0, nullptr, 0 } })
	{
		void* weapon = reinterpret_cast<void*>(1);
		VMReturn pointerReturn(&weapon);
		VMValue get[3] = { VMValue(static_cast<void*>(&slots)), VMValue(c.slot), VMValue(c.index) };
		native("GetWeapon")->Entry(get, 3, &pointerReturn, 1);
		EXPECT_EQ(weapon, c.weapon) << c.slot << " " << c.index;
		int size = -1;
		VMReturn sizeReturn(&size);
		native("SlotSize")->Entry(get, 2, &sizeReturn, 1);
		EXPECT_EQ(size, c.size) << c.slot;
	}
	EXPECT_NE(native("SetupWeaponSlots")->DirectEntry, nullptr);
}

TEST_F(PlayerSlots, SetslotWithoutArgumentsTellsWhereToKeepTheSlots)
{
	AActor* pawn = static_cast<AActor*>(pawnClass->CreateNew());
	consoleplayer = 0;
	players[0].mo = pawn;
	players[0].weapons.Slots[0].AddWeapon(chaingun);
	players[0].weapons.Slots[2].AddWeapon(pistol);
	players[0].weapons.Slots[2].AddWeapon(shotgun);
	WeaponSection = "Mod";
	PrintCapture capture;
	RunCommand("setslot");
	EXPECT_EQ(capture.Take(), "Usage: setslot [slot] [weapons]\nCurrent slot assignments:\n"
							  "\034HAdd the following to \034I\034H to retain these bindings:\n\034-[Mod.TestPlayer.Weapons]\n"
							  "Slot[2]=Pistol Shotgun \nSlot[0]=Chaingun \n");
	WeaponSection = "";
	players[0].mo = nullptr;
	pawn->Release();
	delete pawn;
}
