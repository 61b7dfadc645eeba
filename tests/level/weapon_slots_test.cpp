// Weapon slots: ordering inside a slot, the weapon network numbering, the
// demo's weapon table and the slot commands as received.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/dispatch.h"
#include "game/network.h"
#include "level/weapon_slots.h"
#include "scripting/frontend/actor_info.h"
#include "scripting/frontend/actor_world.h"
#include "simulation/actors/player.h"
#include "support/print_capture.h"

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
		for (FWeaponSlots& slots : PlayerWeaponSlots) slots.Clear();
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
	EXPECT_EQ(PlayerWeaponSlots[1].Slots[3].Size(), 2);
	EXPECT_TRUE(run(SLOTCMD_SETSLOT, 1, { 3, 0 }));
	EXPECT_EQ(PlayerWeaponSlots[1].Slots[3].Size(), 0);
	EXPECT_TRUE(run(SLOTCMD_ADDSLOT, 1, { 12, uint8_t(pistolIndex) }));
	EXPECT_TRUE(run(SLOTCMD_ADDSLOTDEFAULT, 1, { 2, uint8_t(pistolIndex) }));
	EXPECT_TRUE(run(SLOTCMD_ADDSLOTDEFAULT, 1, { 5, uint8_t(pistolIndex) }));
	int slot = -1;
	EXPECT_TRUE(PlayerWeaponSlots[1].LocateWeapon(pistol, &slot, nullptr));
	EXPECT_EQ(slot, 2);
	EXPECT_FALSE(run(SLOTCMD_SETSLOT, 1, { 3, 2, uint8_t(pistolIndex) }));

	// Another player's slots: only from the arbitrator, only for a bot in the game.
	DBot* bot = reinterpret_cast<DBot*>(&players[5]);
	playeringame[5] = true;
	Net_Arbitrator = 0;
	const std::vector<uint8_t> body = { 5, 4, 1, uint8_t(shotgunIndex) };
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 2, body));
	EXPECT_EQ(PlayerWeaponSlots[5].Slots[4].Size(), 0) << "sender is not the arbitrator";
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 0, body));
	EXPECT_EQ(PlayerWeaponSlots[5].Slots[4].Size(), 0) << "player 5 is no bot";
	players[5].Bot = bot;
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 0, { 9, 4, 1, uint8_t(shotgunIndex) }));
	EXPECT_TRUE(run(SLOTCMD_SETSLOTPNUM, 0, body));
	EXPECT_EQ(PlayerWeaponSlots[5].Slots[4].GetWeapon(0), shotgun);
}

namespace
{
void RunCommand(const char* text)
{
	FCommandLine argv(text);
	FConsoleCommand* command = FConsoleCommand::FindByName(argv[0]);
	ASSERT_NE(command, nullptr) << text;
	command->Run(argv, 0);
}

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
