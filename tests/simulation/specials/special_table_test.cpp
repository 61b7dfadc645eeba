// The catalogue of action specials, the damage-type table and the dispatch
// by number, directly and through the level's script method.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>

#include "scripting/vm/vm.h"
#include "level/line_specials.h"
#include "simulation/specials/actions/specials.h"
#include "support/level_kit.h"
#include "support/special_runs.h"
#include "utility/engine_errors.h"
#include "specials_support.h"

using namespace testsupport;

TEST(SpecialTableTest, NamesFoundWhateverTheirCase)
{
	int minArgs = 99, maxArgs = 99;
	EXPECT_EQ(P_FindLineSpecial("door_open", &minArgs, &maxArgs), 11);
	EXPECT_EQ(minArgs, 2);
	EXPECT_EQ(maxArgs, 3);
	EXPECT_EQ(P_FindLineSpecial("TELEPORTSPECIAL", &minArgs, &maxArgs), 70);
	EXPECT_EQ(minArgs, 1);
	EXPECT_EQ(maxArgs, 3);
	minArgs = maxArgs = 99;
	EXPECT_EQ(P_FindLineSpecial("NoSuchSpecial", &minArgs, &maxArgs), 0);
	EXPECT_EQ(minArgs, 99);
	EXPECT_EQ(maxArgs, 99);
	EXPECT_EQ(P_FindLineSpecial("Generic_CrusherDist", nullptr, nullptr), 284);
	EXPECT_EQ(P_FindLineSpecial("ACS_Execute"), 80);
	EXPECT_EQ(P_FindLineSpecial("Polyobj_StartLine"), 1);
	EXPECT_EQ(P_FindLineSpecial("Line_QuickPortal"), 301);
}

TEST(SpecialTableTest, CatalogueByNumber)
{
	EXPECT_EQ(P_GetLineSpecialCount(), 262);
	EXPECT_EQ(P_GetMaxLineSpecial(), 301);
	for (int number : { 108, 300, 302, -1, 0, 122, 285, INT_MIN }) EXPECT_EQ(P_GetLineSpecialInfo(number), nullptr) << number;
	const FLineSpecial* portal = P_GetLineSpecialInfo(301);
	ASSERT_NE(portal, nullptr);
	EXPECT_STREQ(portal->name, "Line_QuickPortal");
	EXPECT_EQ(portal->minArgs, -1);
	EXPECT_EQ(portal->maxArgs, -1);
	EXPECT_EQ(portal->mapArgs, 1);
	// Every record is found by its own name and stored at its own number.
	int records = 0;
	for (int number = 0; number <= 301; number++)
	{
		const FLineSpecial* special = P_GetLineSpecialInfo(number);
		if (special == nullptr) continue;
		records++;
		EXPECT_EQ(special->number, number);
		EXPECT_EQ(P_FindLineSpecial(special->name), number) << special->name;
	}
	EXPECT_EQ(records, 262);
}

TEST(SpecialTableTest, DamageTypesOfTheNumericCodes)
{
	const struct
	{
		int mod;
		const char* type;
	} cases[] = { { 9, "BFGSplash" }, { 12, "Drowning" }, { 15, "Crush" }, { 20, "Exit" }, { 1000, "Massacre" },
		{ 27, "Electric" }, { 0, "None" }, { 10, "None" }, { 11, "None" }, { 19, "None" }, { 21, "None" },
		{ -1, "None" } };
	for (const auto& c : cases) EXPECT_STREQ(MODtoDamageType(c.mod).GetChars(), c.type) << c.mod;
}

TEST(SpecialTableTest, DispatchByNumber)
{
	LevelKit kit;
	kit.map.room(0, 0, 64, 64);
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	KitCalls.answers["special"] = 7;
	for (int number : { -1, 285, 301, INT_MIN }) EXPECT_EQ(P_ExecuteSpecial(level, number, nullptr, nullptr, false, 1, 2, 3, 4, 5), 0) << number;
	// Specials only the map loader reads: at run time they change nothing,
	// not even the ids of the line they are run from.
	const unsigned lineRecords = level->tagManager.LineRecords().Size();
	for (int number : { 1, 121 })
	{
		KitCalls.Clear();
		EXPECT_EQ(P_ExecuteSpecial(level, number, kit.Line(0), nullptr, false, 9, 9, 9, 9, 9), 0) << number;
		EXPECT_TRUE(KitCalls.calls.empty()) << number;
		EXPECT_EQ(level->tagManager.LineRecords().Size(), lineRecords) << number;
		EXPECT_FALSE(level->tagManager.LineHasID(0, 9)) << number;
	}
	// The loader-only specials and the gaps of the catalogue do nothing at
	// all, but for the two recording numbers; every other number reaches its
	// family's handler.
	// The families built so far run their own handlers.
	const std::set<int> built = { 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 35, 36,
		2, 3, 4, 6, 7, 8, 59, 86, 87, 88, 89, 90, 91, 92, 93, 283,
		37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 51, 52, 53, 54, 55, 56, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69,
		70, 71, 74, 75, 76, 77, 78, 80, 81, 82, 83, 84, 85, 94,
		17, 18, 19, 33, 34, 49, 72, 73, 79, 119, 125, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 139, 173,
		174, 175, 176, 177, 178, 180, 191, 229, 237, 248, 95, 96, 97, 98, 99, 104, 105, 106, 107, 109, 110, 111, 112, 113, 114, 115,
		116, 117, 120, 138, 140, 150, 151, 154, 157, 158, 159, 168, 169, 170, 171, 172, 179, 183, 184, 185, 186, 187, 188, 189, 192, 193,
		194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 212, 213, 214, 215, 216, 217, 218,
		219, 220, 221, 223, 224, 226, 228, 230, 231, 232, 233, 234, 235, 236, 238, 239, 240, 241, 242, 243, 244, 245, 246,
		247, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269,
		270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 284 };
	for (int number = 0; number < SpecialHandlerCount; number++)
	{
		if (built.count(number) > 0) continue;
		KitCalls.Clear();
		const FLineSpecial* special = P_GetLineSpecialInfo(number);
		const bool recording = number == RecordedSpecial || number == OtherRecordedSpecial;
		const bool nothing = !recording && (special == nullptr || special->minArgs < 0);
		const int result = P_ExecuteSpecial(level, number, kit.Line(0), nullptr, true, 1, -2, 3, 4, 65536);
		EXPECT_EQ(result, nothing ? 0 : 7) << number;
		if (nothing)
		{
			EXPECT_TRUE(KitCalls.calls.empty()) << number;
			continue;
		}
		ASSERT_EQ(KitCalls.calls.size(), 1u) << number;
		EXPECT_EQ(KitCalls.calls[0].args,
			(std::vector<std::string>{ std::to_string(number), "0", "1", "1", "-2", "3", "4", "65536" }));
	}
}

class ExecuteSpecialNativeTest : public actortest::ActorWorld
{
};

TEST_F(ExecuteSpecialNativeTest, ScriptRunPassesItsActivatorLineAndSide)
{
	LevelKit kit;
	kit.map.room(0, 0, 64, 64);
	FLevelLocals* level = kit.Build();
	ASSERT_NE(level, nullptr);
	VMNativeFunction* native = NativeEntry("FLevelLocals", "ExecuteSpecial");
	ASSERT_NE(native, nullptr);
	AActor* activator = static_cast<AActor*>(actor->CreateNew());
	KitCalls.answers["special"] = 3;
	RecordedSpecialHook = [](int, line_t* line, AActor* who, bool backSide, const int*) {
		KitCalls.Add("who", { std::to_string(reinterpret_cast<uintptr_t>(who)), std::to_string(int(backSide)),
			std::to_string(reinterpret_cast<uintptr_t>(line)) });
		return 3;
	};
	const auto call = [&](void* self, int special) {
		VMValue params[] = { VMValue(self), VMValue(special), VMValue(activator), VMValue(kit.Line(2)), VMValue(1),
			VMValue(1), VMValue(2), VMValue(3), VMValue(4), VMValue(5) };
		int result = -1;
		VMReturn ret(&result);
		VMCall(native, params, 10, &ret, 1);
		return result;
	};
	EXPECT_EQ(call(level, RecordedSpecial), 3);
	ASSERT_EQ(KitCalls.calls.size(), 1u);
	EXPECT_EQ(KitCalls.calls[0].args[0], std::to_string(reinterpret_cast<uintptr_t>(activator)));
	EXPECT_EQ(KitCalls.calls[0].args[1], "1");
	EXPECT_EQ(KitCalls.calls[0].args[2], std::to_string(reinterpret_cast<uintptr_t>(kit.Line(2))));
	EXPECT_EQ(call(level, 285), 0);
	EXPECT_EQ(KitCalls.calls.size(), 1u);
	try
	{
		call(nullptr, RecordedSpecial);
		ADD_FAILURE() << "a null level ran";
	}
	catch (const CVMAbortException& error)
	{
		EXPECT_NE(std::string(error.GetMessage()).find("In function parameter \"self\""), std::string::npos)
			<< error.GetMessage();
	}
}
