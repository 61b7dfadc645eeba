// References from game state into a level's map data and the process-wide
// tables, saved as indices and names.
#include <gtest/gtest.h>

#include <string>

#include "world/actor.h"
#include "scripting/frontend/dehacked.h"
#include "world/player.h"
#include "level/game_serializer.h"
#include "objects/thinker.h"
#include "utility/engine_errors.h"
#include "world/states.h"
#include "level/level_locals.h"
#include "../objects/objects_support.h"
#include "level/terrain.h"
#include "world/sprites.h"

namespace
{

using objectstest::PrintCapture;

class LevelRefs : public objectstest::RegistryTest
{
protected:
	void SetUp() override
	{
		RegistryTest::SetUp();
		level.sectors.Resize(4);
		level.lines.Resize(2);
	}

	void TearDown() override
	{
		ClearOwnedStates();
		ClearDehExtraStates();
		SpriteDefinitions.Clear();
		Terrains.Clear();
		GC::FullGC();
		RegistryTest::TearDown();
	}

	// Writes one member through the given call and gives the document.
	template<class F>
	std::string Write(F&& write)
	{
		FDoomSerializer arc(&level);
		arc.OpenWriter();
		write(arc);
		return arc.GetOutput();
	}

	FLevelLocals level;
};

TEST_F(LevelRefs, SectorPointersTravelAsIndices)
{
	struct Case { int index; const char* json; int readBack; bool outOfBounds; };
	const Case cases[] = {
		{ -1, "{\"s\":-1}", -1, false },
		{ 0, "{\"s\":0}", 0, false },
		{ 3, "{\"s\":3}", 3, false },
	};
	for (const Case& c : cases)
	{
		sector_t* value = c.index < 0 ? nullptr : &level.sectors[c.index];
		const std::string json = Write([&](FSerializer& arc) { Serialize(arc, "s", value, nullptr); });
		EXPECT_EQ(json, c.json);

		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		sector_t* read = &level.sectors[1];
		Serialize(reader, "s", read, nullptr);
		EXPECT_EQ(read, c.readBack < 0 ? nullptr : &level.sectors[c.readBack]) << c.json;
		EXPECT_NO_THROW(reader.Close());
	}
}

TEST_F(LevelRefs, OutOfBoundsIndexReadsAsNullWithoutError)
{
	const char* texts[] = { "{\"s\":4}", "{\"s\":-2}", "{\"s\":100000}" };
	for (const char* text : texts)
	{
		PrintCapture capture;
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(text, strlen(text)));
		sector_t* read = &level.sectors[1];
		Serialize(reader, "s", read, nullptr);
		EXPECT_EQ(read, nullptr) << text;
		EXPECT_NE(capture.Text().find("Trying to serialize out-of-bounds array value with key 's'"), std::string::npos) << text;
		EXPECT_NO_THROW(reader.Close());
	}
}

TEST_F(LevelRefs, DefaultInsideObjectIsLeftOut)
{
	sector_t* value = &level.sectors[2];
	sector_t* same = &level.sectors[2];
	EXPECT_EQ(Write([&](FSerializer& arc) { Serialize(arc, "s", value, &same); }), "{}");
}

TEST_F(LevelRefs, LevelArraysNeedALevel)
{
	struct Case { const char* message; void (*call)(FSerializer&); };
	const Case cases[] = {
		{ "Trying to serialize sector without a valid level", [](FSerializer& arc) { sector_t* p = nullptr; Serialize(arc, "k", p, nullptr); } },
		{ "Trying to serialize linedef without a valid level", [](FSerializer& arc) { line_t* p = nullptr; Serialize(arc, "k", p, nullptr); } },
		{ "Trying to serialize SIDEDEF without a valid level", [](FSerializer& arc) { side_t* p = nullptr; Serialize(arc, "k", p, nullptr); } },
		{ "Trying to serialize vertex without a valid level", [](FSerializer& arc) { vertex_t* p = nullptr; Serialize(arc, "k", p, nullptr); } },
		{ "Trying to serialize polyobject without a valid level", [](FSerializer& arc) { FPolyObj* p = nullptr; Serialize(arc, "k", p, nullptr); } },
	};
	for (const Case& c : cases)
	{
		FSerializer plain;
		plain.OpenWriter();
		FDoomSerializer levelless(nullptr);
		levelless.OpenWriter();
		for (FSerializer* arc : { static_cast<FSerializer*>(&plain), static_cast<FSerializer*>(&levelless) })
		{
			try
			{
				c.call(*arc);
				ADD_FAILURE() << "no error for " << c.message;
			}
			catch (const CRecoverableError& error)
			{
				EXPECT_STREQ(error.what(), c.message);
			}
		}
	}
}

TEST_F(LevelRefs, EmptyLevelArrayOnlyPrints)
{
	PrintCapture capture;
	side_t dummy;
	side_t* value = &dummy;
	EXPECT_EQ(Write([&](FSerializer& arc) { Serialize(arc, "side", value, nullptr); }), "{}");
	EXPECT_EQ(value, &dummy);
	EXPECT_NE(capture.Text().find("Trying to serialize a value with key 'side' from empty array"), std::string::npos);
}

TEST_F(LevelRefs, PlayersNeedNoLevel)
{
	player_t* value = &players[3];
	FSerializer arc;
	arc.OpenWriter();
	Serialize(arc, "p", value, nullptr);
	const std::string json = arc.GetOutput();
	EXPECT_EQ(json, "{\"p\":3}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	player_t* read = nullptr;
	Serialize(reader, "p", read, nullptr);
	EXPECT_EQ(read, &players[3]);
	reader.Close();
}

TEST_F(LevelRefs, StatesTravelAsOwnerAndIndexOrDehackedNumber)
{
	FState block[8];
	FState extra;
	extra.DehIndex = 12;
	FState orphan;
	PClass* actor = PClass::FindClass("Actor");
	ASSERT_NE(actor, nullptr);
	SetOwnedStates(actor, block, 8);
	SetDehExtraState(12, &extra);

	struct Case { FState* state; const char* json; };
	const Case cases[] = {
		{ &block[5], "{\"st\":[\"Actor\",5]}" },
		{ &block[0], "{\"st\":[\"Actor\",0]}" },
		{ &extra, "{\"st\":[\"@DehExtraState@\",12]}" },
		{ &orphan, "{\"st\":null}" },
		{ nullptr, "{\"st\":null}" },
	};
	for (const Case& c : cases)
	{
		FState* value = c.state;
		bool found = false;
		const std::string json = Write([&](FSerializer& arc) { Serialize(arc, "st", value, nullptr, &found); });
		EXPECT_EQ(json, c.json);
		EXPECT_TRUE(found);

		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		FState* read = &block[1];
		Serialize(reader, "st", read, nullptr);
		EXPECT_EQ(read, c.state == &orphan ? nullptr : c.state) << c.json;
		EXPECT_NO_THROW(reader.Close());
	}
}

TEST_F(LevelRefs, BadStateValues)
{
	FState block[3];
	SetOwnedStates(PClass::FindClass("Actor"), block, 3);
	struct Case { const char* text; const char* printed; bool counted; };
	const Case cases[] = {
		{ "{\"st\":[\"Actor\",3]}", "\x1cIInvalid state 'Actor+3' for 'st'", false },
		{ "{\"st\":[\"NoSuchClass\",0]}", "\x1cIInvalid state 'NoSuchClass+0' for 'st'", false },
		{ "{\"st\":[\"Actor\"]}", "data does not represent a state for 'st'", true },
		{ "{\"st\":[\"Actor\",-1]}", "data does not represent a state for 'st'", true },
		{ "{\"st\":[5,1]}", "data does not represent a state for 'st'", true },
		{ "{\"st\":7}", "array type expected for 'st'", true },
	};
	for (const Case& c : cases)
	{
		PrintCapture capture;
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(c.text, strlen(c.text)));
		FState* read = &block[1];
		Serialize(reader, "st", read, nullptr);
		EXPECT_NE(capture.Text().find(c.printed), std::string::npos) << c.text << ": " << capture.Text();
		EXPECT_EQ(reader.mErrors, c.counted ? 1 : 0) << c.text;
		// A number leaves the state; every array clears it first.
		EXPECT_EQ(read, std::string(c.text).find('[') == std::string::npos ? &block[1] : nullptr) << c.text;
		reader.mErrors = 0;
		reader.Close();
	}
}

TEST_F(LevelRefs, StatePointerIgnoresANumberSilently)
{
	FState block[2];
	const char* text = "{\"st\":7}";
	PrintCapture capture;
	FDoomSerializer reader(&level);
	ASSERT_TRUE(reader.OpenReader(text, strlen(text)));
	FState* read = &block[1];
	bool found = true;
	reader.StatePointer("st", &read, &found);
	EXPECT_EQ(read, &block[1]);
	EXPECT_FALSE(found);
	EXPECT_EQ(capture.Text(), "");
	EXPECT_NO_THROW(reader.Close());
}

TEST_F(LevelRefs, ScriptSpecialsSaveTheScriptName)
{
	const int nameIndex = FName("levelrefs_script").GetIndex();
	struct Case { int special; int arg0; std::string json; };
	const Case cases[] = {
		{ 80, -nameIndex, "{\"a\":[\"levelrefs_script\",1,2,3,4]}" },
		{ 226, -nameIndex, "{\"a\":[\"levelrefs_script\",1,2,3,4]}" },
		{ 85, -nameIndex, "{\"a\":[\"levelrefs_script\",1,2,3,4]}" },
		{ 81, -nameIndex, "{\"a\":[" + std::to_string(-nameIndex) + ",1,2,3,4]}" },
		{ 80, 7, "{\"a\":[7,1,2,3,4]}" },
		{ 12, -nameIndex, "{\"a\":[" + std::to_string(-nameIndex) + ",1,2,3,4]}" },
	};
	for (const Case& c : cases)
	{
		int args[5] = { c.arg0, 1, 2, 3, 4 };
		const std::string json = Write([&](FSerializer& arc) { SerializeArgs(arc, "a", args, nullptr, c.special); });
		EXPECT_EQ(json, c.json);

		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		int read[5] = {};
		SerializeArgs(reader, "a", read, nullptr, c.special);
		for (int i = 0; i < 5; i++)
			EXPECT_EQ(read[i], args[i]) << c.json << " element " << i;
		EXPECT_NO_THROW(reader.Close());
	}
}

TEST_F(LevelRefs, BadArguments)
{
	struct Case { const char* text; const char* printed; int arg1; };
	const Case cases[] = {
		{ "{\"a\":[1,\"x\",3]}", "Integer expected for 'a[1]'", 9 },
		{ "{\"a\":[1,2.5]}", "Integer expected for 'a[1]'", 9 },
		{ "{\"a\":5}", "array expected for 'a'", 9 },
	};
	for (const Case& c : cases)
	{
		PrintCapture capture;
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(c.text, strlen(c.text)));
		int args[5] = { 9, 9, 9, 9, 9 };
		SerializeArgs(reader, "a", args, nullptr, 80);
		EXPECT_NE(capture.Text().find(c.printed), std::string::npos) << c.text;
		EXPECT_EQ(args[1], c.arg1);
		EXPECT_EQ(reader.mErrors, 1) << c.text;
		reader.mErrors = 0;
		reader.Close();
	}
}

TEST_F(LevelRefs, TerrainsTravelByName)
{
	Terrains.Push({ FName("Water") });
	Terrains.Push({ FName("Lava") });
	struct Case { int terrain; const char* json; int readBack; };
	const Case cases[] = {
		{ -1, "{\"t\":\"Null\"}", -1 },
		{ 1, "{\"t\":\"Lava\"}", 1 },
		{ 5, "{\"t\":\"Null\"}", -1 },
	};
	for (const Case& c : cases)
	{
		int value = c.terrain;
		const std::string json = Write([&](FSerializer& arc) { SerializeTerrain(arc, "t", value, nullptr); });
		EXPECT_EQ(json, c.json);
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		int read = 0;
		SerializeTerrain(reader, "t", read, nullptr);
		EXPECT_EQ(read, c.readBack) << c.json;
		reader.Close();
	}
	// A default equal to the value is left out even inside an array.
	int value = 1;
	int same = 1;
	EXPECT_EQ(Write([&](FSerializer& arc) { arc.BeginArray("list"); SerializeTerrain(arc, nullptr, value, &same); arc.EndArray(); }),
		"{\"list\":[]}");
}

TEST_F(LevelRefs, SpriteNamesMatchAtMostTheirLength)
{
	// The numbers below count from an empty table; another test's sprites
	// come back afterwards.
	const TArray<spritedef_t> earlier = SpriteDefinitions;
	SpriteDefinitions.Clear();
	for (const char* name : { "TROO", "AB", "ABCD", "TROO", "A" })
	{
		spritedef_t sprite;
		strncpy(sprite.name, name, 4);
		SpriteDefinitions.Push(sprite);
	}
	struct Case { const char* text; int expected; };
	const Case cases[] = {
		{ "{\"sp\":\"TROO\"}", 3 },  // the later of two equal names
		{ "{\"sp\":\"AB\"}", 1 },    // not ABCD, which only starts alike
		{ "{\"sp\":\"ABCD\"}", 2 },
		{ "{\"sp\":\"A\"}", 4 },
		{ "{\"sp\":\"\"}", -7 },
		{ "{\"sp\":\"ZZZZ\"}", -7 },
		{ "{\"sp\":3}", -7 },
	};
	for (const Case& c : cases)
	{
		PrintCapture capture;
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(c.text, strlen(c.text)));
		int sprite = -7;
		reader.Sprite("sp", sprite, nullptr);
		EXPECT_EQ(sprite, c.expected) << c.text;
		EXPECT_EQ(capture.Text(), "");
		reader.Close();
	}
	int sprite = 1;
	EXPECT_EQ(Write([&](FSerializer& arc) { arc.Sprite("sp", sprite, nullptr); }), "{\"sp\":\"AB\"}");
	SpriteDefinitions = earlier;
}

TEST_F(LevelRefs, DialogueNodesAndLevelPointer)
{
	// The level owns its pages.
	FStrifeDialogueNode* nodes[2] = { new FStrifeDialogueNode, new FStrifeDialogueNode };
	nodes[0]->ThisNodeNum = 0;
	nodes[1]->ThisNodeNum = 1;
	level.StrifeDialogues.Push(nodes[0]);
	level.StrifeDialogues.Push(nodes[1]);
	FStrifeDialogueNode* node = nodes[1];
	FLevelLocals* levelPointer = &level;
	FLevelLocals* noLevel = nullptr;
	const std::string json = Write([&](FSerializer& arc) {
		Serialize(arc, "node", node, nullptr);
		Serialize(arc, "level", levelPointer, nullptr);
		Serialize(arc, "nolevel", noLevel, nullptr);
		arc.BeginArray("list");
		Serialize(arc, nullptr, levelPointer, nullptr);
		arc.EndArray();
	});
	EXPECT_EQ(json, "{\"node\":1,\"nolevel\":null,\"list\":[true]}");

	FLevelLocals other;
	FLevelLocals* wrong = &other;
	EXPECT_THROW(Write([&](FSerializer& arc) { arc.BeginArray("list"); Serialize(arc, nullptr, wrong, nullptr); }), CRecoverableError);

	struct Case { const char* text; int expected; int errors; };
	const Case cases[] = {
		{ "{\"node\":1}", 1, 0 },
		{ "{\"node\":2}", -1, 0 },
		{ "{\"node\":null}", -1, 0 },
		{ "{\"node\":-1}", -1, 1 },
		{ "{\"node\":\"x\"}", -1, 1 },
	};
	for (const Case& c : cases)
	{
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(c.text, strlen(c.text)));
		FStrifeDialogueNode* read = nodes[0];
		FLevelLocals* readLevel = nullptr;
		Serialize(reader, "node", read, nullptr);
		Serialize(reader, "level", readLevel, nullptr);
		EXPECT_EQ(read, c.expected < 0 ? nullptr : nodes[c.expected]) << c.text;
		EXPECT_EQ(readLevel, &level);
		EXPECT_EQ(reader.mErrors, c.errors) << c.text;
		reader.mErrors = 0;
		reader.Close();
	}
}

TEST_F(LevelRefs, ActorClassesOnly)
{
	struct Case { const char* text; bool actor; int errors; };
	const Case cases[] = {
		{ "{\"c\":\"Actor\"}", true, 0 },
		{ "{\"c\":\"Thinker\"}", false, 0 },
		{ "{\"c\":\"NoSuchClass\"}", false, 0 },
		{ "{\"c\":4}", false, 1 },
	};
	for (const Case& c : cases)
	{
		FDoomSerializer reader(&level);
		ASSERT_TRUE(reader.OpenReader(c.text, strlen(c.text)));
		PClass* read = nullptr;
		SerializeActorClass(reader, "c", read, nullptr);
		EXPECT_EQ(read, c.actor ? RUNTIME_CLASS(AActor) : nullptr) << c.text;
		EXPECT_EQ(reader.mErrors, c.errors) << c.text;
		reader.mErrors = 0;
		reader.Close();
	}
}

TEST_F(LevelRefs, UnlinkedRestoredThinkersAreDestroyedAtClose)
{
	auto* linked = Create<DThinker>();
	auto* loose = Create<DThinker>();
	auto* actor = Create<AActor>();
	const std::string json = Write([&](FSerializer& arc) {
		DObject* a = linked;
		DObject* b = loose;
		DObject* c = actor;
		Serialize(arc, "a", a, nullptr);
		Serialize(arc, "b", b, nullptr);
		Serialize(arc, "c", c, nullptr);
	});
	EXPECT_NE(json.find("\"classtype\":\"Thinker\""), std::string::npos);

	FDoomSerializer reader(&level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	DThinker* readLinked = nullptr;
	DThinker* readLoose = nullptr;
	AActor* readActor = nullptr;
	reader("a", readLinked);
	reader("b", readLoose);
	reader("c", readActor);
	ASSERT_NE(readLinked, nullptr);
	ASSERT_NE(readLoose, nullptr);
	ASSERT_NE(readActor, nullptr);
	// A one-element ring, the way a list takes a thinker back.
	readLinked->ListNext = readLinked;
	readLinked->ListPrev = readLinked;
	// One link is not enough.
	readActor->ListNext = readActor;
	reader.Close();
	EXPECT_EQ(readLinked->Flags & FlagDestroyed, 0u);
	EXPECT_NE(readLoose->Flags & FlagDestroyed, 0u);
	EXPECT_NE(readActor->Flags & FlagDestroyed, 0u);
	EXPECT_EQ(linked->Flags & FlagDestroyed, 0u);
	readLinked->ListNext = readLinked->ListPrev = nullptr;
	readActor->ListNext = nullptr;
}

} // namespace
