// The print buffer and what shows it (centred messages, HUD messages, the
// log, pool strings), and the string p-codes that measure and copy texts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "acs_world.h"
#include "draw2d/font.h"
#include "level/script_starts.h"
#include "simulation/mapscripts/acs/pcodes.h"
#include "support/print_capture.h"
#include "support/watched_status_bar.h"
#include "utility/engine_errors.h"
#include "world/player.h"
#include "world/world_state.h"

using namespace acstest;

namespace
{

constexpr int StoreGlobal = 181;
constexpr int ReadGlobal = 182;

using Watched = testsupport::WatchedStatusBar;
using Echoes = std::vector<Watched::Echo>;

class PrintPCodes : public AcsWorld
{
protected:
	void SetUp() override
	{
		AcsWorld::SetUp();
		Level();
		statusBar.emplace();
	}

	void TearDown() override
	{
		statusBar.reset();
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
		}
		consoleplayer = 0;
		AcsWorld::TearDown();
	}

	// Runs the body once as script 1, the module left loaded.
	void RunBody(const std::function<void(AcsAssembler&)>& body, AActor* activator = nullptr,
		const std::function<void(AcsAssembler&)>& extra = nullptr)
	{
		StartBody(body, activator, nullptr, extra);
	}

	// Appends the text one character at a time.
	static void Chars(AcsAssembler& a, const char* text)
	{
		for (; *text; text++) a.Push(*text).Op(PCD_PRINTCHARACTER);
	}

	// The six fixed values of a HUD message.
	static void HudFixed(AcsAssembler& a, int32_t type, int32_t id, int32_t color)
	{
		a.Push(type).Push(id).Push(color).Push(0x8000).Push(0x4000).Push(3 * 65536);
	}

	std::optional<Watched> statusBar;
};

TEST_F(PrintPCodes, NestedPrintsAndTheAppendingPCodes)
{
	PrintCapture capture;
	RunBody([](AcsAssembler& a) {
		a.Op(PCD_BEGINPRINT);
		Chars(a, "a");
		a.Op(PCD_BEGINPRINT);
		Chars(a, "b");
		a.Op(PCD_ENDPRINT);
		a.Op(PCD_ENDPRINT);
		// One of each appending form, in one message.
		a.Op(PCD_BEGINPRINT);
		a.Push(-12).Op(PCD_PRINTNUMBER);
		a.Push(0x341).Op(PCD_PRINTCHARACTER);
		a.Push(0x18000).Op(PCD_PRINTFIXED);
		a.Push(5).Op(PCD_PRINTBINARY);
		a.Push(-1).Op(PCD_PRINTHEX);
		a.Push(a.String("|")).Op(PCD_PRINTSTRING);
		a.Push(a.String("NO_SUCH_LABEL")).Op(PCD_PRINTLOCALIZED);
		a.Push(0x7FFFFFF0).Op(PCD_PRINTSTRING);
		a.Op(PCD_ENDPRINTBOLD);
	});
	const Echoes prints = Watched::CentredPrints(capture);
	ASSERT_EQ(prints.size(), 3u);
	EXPECT_EQ(prints[0].text, "b") << "the inner message";
	EXPECT_EQ(prints[1].text, "a") << "the outer buffer came back";
	EXPECT_EQ(prints[2].text, "-12A1.5101FFFFFFFF|NO_SUCH_LABEL") << "an unresolvable string appends nothing";
	EXPECT_FALSE(prints[2].bold) << "bold prints are plain unless the game or level asks";
	const auto shown = statusBar->TakeCentredPrint();
	ASSERT_TRUE(shown.has_value());
	EXPECT_EQ(shown->text, prints[2].text) << "the last print is on the bar";
	EXPECT_FALSE(shown->Bold());
}

TEST_F(PrintPCodes, NamesAndWhomCentredMessagesAreFor)
{
	level->MapName = "map01";
	level->NextMap = "map02";
	PClassActor* kind = Derive("Printer");
	AActor* player = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	playeringame[1] = true;
	players[1].mo = player;
	player->player = &players[1];
	consoleplayer = 0;

	struct Case
	{
		int32_t selector;
		const char* text;
	};
	const Case cases[] = { { -2, "MAP01" }, { -4, "MAP02" }, { -6, " " }, { 3, "Player 3" }, { 0, " " } };
	PrintCapture capture;
	for (const Case& c : cases)
	{
		capture.Take();
		RunBody([&](AcsAssembler& a) { a.Op(PCD_BEGINPRINT).Push(c.selector).Op(PCD_PRINTNAME).Op(PCD_ENDPRINT); });
		const Echoes prints = Watched::CentredPrints(capture);
		ASSERT_EQ(prints.size(), 1u) << c.selector;
		EXPECT_EQ(prints[0].text, c.text) << c.selector;
		level->Behaviors.UnloadModules();
	}

	// Another player's message is not shown here; a bold one is, and the
	// buffer is finished either way.
	capture.Take();
	RunBody(
		[](AcsAssembler& a) {
			Chars(a, "x");
			a.Op(PCD_ENDPRINT);
			Chars(a, "y");
			a.Op(PCD_ENDPRINTBOLD);
		},
		player);
	const Echoes prints = Watched::CentredPrints(capture);
	ASSERT_EQ(prints.size(), 1u);
	EXPECT_EQ(prints[0].text, "y");
	player->player = nullptr;
}

TEST_F(PrintPCodes, HudMessagesTakeTheirTypeBitsAndOptionalValues)
{
	PrintCapture capture;
	RunBody([](AcsAssembler& a) {
		const int gold = a.String("Gold");
		Chars(a, "one");
		HudFixed(a, int32_t(0x80000001u), 5, 30);
		a.Op(PCD_ENDHUDMESSAGE);

		Chars(a, "two");
		HudFixed(a, 0x78000000 | 0x00030000 | 0x2000 | 3, 0, gold);
		a.Op(PCD_OPTHUDMESSAGE).Push(65536).Push(2 * 65536).Push(0x8000);
		a.Op(PCD_ENDHUDMESSAGE);
		a.Op(PCD_MOREHUDMESSAGE);

		// A sentinel under the values shows where the stack ends.
		a.Push(77);
		Chars(a, "three");
		HudFixed(a, 2, 1, 4);
		a.Op(PCD_OPTHUDMESSAGE).Push(0x1000);
		a.Op(PCD_ENDHUDMESSAGEBOLD);
		a.Op(StoreGlobal).Word(0);
	});
	// Times are kept in tics.
	constexpr int TicsPerSecond = 35;
	ASSERT_EQ(statusBar->Messages().size(), 3u);
	const auto first = statusBar->Find("one");
	ASSERT_TRUE(first.has_value());
	EXPECT_EQ(first->kind, RUNTIME_CLASS(DHUDMessageFadeOut));
	EXPECT_EQ(first->color, CR_UNTRANSLATED) << "colour 30 is out of range";
	EXPECT_EQ(first->id, 0xFF000005u);
	EXPECT_EQ(first->layer, 0);
	EXPECT_FLOAT_EQ(first->left, 0.5f);
	EXPECT_FLOAT_EQ(first->top, 0.25f);
	EXPECT_EQ(first->holdTics, 3 * TicsPerSecond);
	EXPECT_EQ(first->fadeOutTics, TicsPerSecond / 2) << "the default";
	EXPECT_FALSE(first->additive);
	EXPECT_NE(capture.text.find("\n\x1c-----"), std::string::npos) << "logged with the letter '-'";
	EXPECT_NE(capture.text.find("\none\n"), std::string::npos);

	const auto second = statusBar->Find("two");
	ASSERT_TRUE(second.has_value());
	EXPECT_EQ(second->kind, RUNTIME_CLASS(DHUDMessageFadeInOut));
	EXPECT_EQ(second->id, 0u);
	EXPECT_EQ(second->color, V_FindFontColor("Gold")) << "bit 30: a colour by name";
	EXPECT_EQ(second->visibility, 3);
	EXPECT_EQ(second->layer, 2);
	EXPECT_TRUE(second->noWrap);
	EXPECT_TRUE(second->additive);
	EXPECT_EQ(second->fadeInTics, TicsPerSecond);
	EXPECT_EQ(second->fadeOutTics, 2 * TicsPerSecond);
	EXPECT_DOUBLE_EQ(second->alpha, 0.5) << "bit 28: the alpha is set";

	const auto third = statusBar->Find("three");
	ASSERT_TRUE(third.has_value());
	EXPECT_EQ(third->kind, RUNTIME_CLASS(DHUDMessageTypeOnFadeOut));
	EXPECT_FLOAT_EQ(third->typeOnTics, 0.0625f * TicsPerSecond);
	EXPECT_EQ(third->fadeOutTics, TicsPerSecond / 2);
	EXPECT_EQ(third->color, 4);
	EXPECT_EQ(GlobalVariables[0], 77) << "the stack drops to below the fixed values";
}

TEST_F(PrintPCodes, HudMessageForAnotherPlayerShowsNothingButFinishes)
{
	PrintCapture capture;
	PClassActor* kind = Derive("Printer");
	AActor* other = AActor::StaticSpawn(level, kind, TVector3<double>(64, 64, 0), NO_REPLACE);
	playeringame[1] = true;
	players[1].mo = other;
	other->player = &players[1];
	RunBody(
		[](AcsAssembler& a) {
			a.Push(77);
			Chars(a, "hidden");
			HudFixed(a, 0, 1, 0);
			a.Op(PCD_ENDHUDMESSAGE);
			a.Op(StoreGlobal).Word(0);
			a.Op(PCD_ENDPRINTBOLD);
		},
		other);
	other->player = nullptr;
	const auto shown = statusBar->TakeCentredPrint();
	ASSERT_TRUE(shown.has_value());
	EXPECT_TRUE(statusBar->Messages().empty()) << "no HUD message";
	EXPECT_EQ(GlobalVariables[0], 77) << "s - 6";
	const Echoes prints = Watched::CentredPrints(capture);
	ASSERT_EQ(prints.size(), 1u);
	EXPECT_EQ(prints[0].text, "") << "the buffer was finished";
	EXPECT_EQ(shown->text, "");
}

TEST_F(PrintPCodes, LogSavedStringsLengthsAndCharacterArrays)
{
	PrintCapture capture;
	WorldArrays[3][0] = 'h';
	WorldArrays[3][1] = 'i';
	GlobalArrays[2][5] = 'o';
	GlobalArrays[2][6] = 'k';
	RunBody(
		[](AcsAssembler& a) {
			Chars(a, "logged");
			a.Op(PCD_ENDLOG);
			Chars(a, "pooled");
			a.Op(PCD_SAVESTRING).Op(StoreGlobal).Word(0);
			a.Op(ReadGlobal).Word(0).Op(PCD_STRLEN).Op(StoreGlobal).Word(1);
			a.Push(0x7FFFFFF0).Op(PCD_STRLEN).Op(StoreGlobal).Word(2);
			a.Push(0x7FFFFFF0).Op(PCD_STRLEN).Op(StoreGlobal).Word(3);
			a.Push(1000).Op(PCD_TAGSTRING).Op(StoreGlobal).Word(4);
			a.Push(a.String("tagged")).Op(PCD_TAGSTRING).Op(StoreGlobal).Word(5);
			// World array 3 from 0, global 2 from 4 + 1 for at most 1, the map
			// array of variable 0 from 0.
			a.Op(PCD_BEGINPRINT);
			a.Push(0).Push(3).Op(PCD_PRINTWORLDCHARARRAY);
			a.Push(4).Push(2).Push(1).Push(1).Op(PCD_PRINTGLOBALCHRANGE);
			a.Push(0).Push(2).Push(0).Push(0).Op(PCD_PRINTGLOBALCHRANGE);
			a.Push(0).Push(0).Op(PCD_PRINTMAPCHARARRAY);
			a.Op(PCD_ENDPRINT);
		},
		nullptr, [](AcsAssembler& a) { a.Chunk("ARAY", AcsAssembler::Words({ 0, 4 })); });
	EXPECT_NE(capture.text.find("logged\n"), std::string::npos);
	EXPECT_EQ(std::string(GlobalStringPool.GetString(GlobalVariables[0])), "pooled");
	EXPECT_EQ(GlobalVariables[1], 6);
	EXPECT_EQ(GlobalVariables[2], 0);
	EXPECT_EQ(GlobalVariables[3], 0);
	size_t warnings = 0;
	for (size_t at = 0; (at = capture.text.find("called with invalid string argument", at)) != std::string::npos; at++)
	{
		warnings++;
	}
	EXPECT_EQ(warnings, 1u) << "the warning is printed once";
	EXPECT_EQ(std::string(GlobalStringPool.GetString(GlobalVariables[4])), "");
	EXPECT_EQ(std::string(GlobalStringPool.GetString(GlobalVariables[5])), "tagged");
	const Echoes prints = Watched::CentredPrints(capture);
	ASSERT_EQ(prints.size(), 1u);
	EXPECT_EQ(prints[0].text, "hio") << "a count of 0 prints nothing; the empty map array ends at once";
	EXPECT_NE(WorldArrays[3].CheckKey(2), nullptr) << "reading created the ending key";
}

TEST_F(PrintPCodes, StringCopiesIntoArrays)
{
	RunBody(
		[](AcsAssembler& a) {
			const int abc = a.String("abc");
			// offset, array, index, capacity, string, string offset
			a.Push(0).Push(1).Push(0).Push(4).Push(abc).Push(0).Op(PCD_STRCPYTOWORLDCHRANGE).Op(StoreGlobal).Word(0);
			a.Push(10).Push(2).Push(0).Push(3).Push(abc).Push(0).Op(PCD_STRCPYTOWORLDCHRANGE).Op(StoreGlobal).Word(1);
			a.Push(0).Push(3).Push(0).Push(2).Push(abc).Push(0).Op(PCD_STRCPYTOGLOBALCHRANGE).Op(StoreGlobal).Word(2);
			a.Push(0).Push(3).Push(-1).Push(2).Push(abc).Push(0).Op(PCD_STRCPYTOGLOBALCHRANGE).Op(StoreGlobal).Word(3);
			a.Push(0).Push(4).Push(0).Push(9).Push(abc).Push(4).Op(PCD_STRCPYTOGLOBALCHRANGE).Op(StoreGlobal).Word(4);
			a.Push(0).Push(4).Push(0).Push(9).Push(abc).Push(2).Op(PCD_STRCPYTOGLOBALCHRANGE).Op(StoreGlobal).Word(5);
			a.Push(55).Push(0).Push(0).Push(9).Push(abc).Push(0).Op(PCD_STRCPYTOMAPCHRANGE).Op(StoreGlobal).Word(6);
			a.Push(1).Push(1).Push(0).Push(9).Push(abc).Push(0).Op(PCD_STRCPYTOMAPCHRANGE).Op(StoreGlobal).Word(7);
		},
		nullptr, [](AcsAssembler& a) { a.Chunk("ARAY", AcsAssembler::Words({ 0, 2, 1, 3 })); });
	EXPECT_EQ(GlobalVariables[0], 1) << "capacity 4 stores the terminator";
	ASSERT_NE(WorldArrays[1].CheckKey(3), nullptr);
	EXPECT_EQ(WorldArrays[1][2], 'c');
	EXPECT_EQ(GlobalVariables[1], 1) << "capacity 3: the next character is the terminator";
	EXPECT_EQ(WorldArrays[2][12], 'c');
	EXPECT_EQ(WorldArrays[2].CheckKey(13), nullptr);
	EXPECT_EQ(GlobalVariables[2], 0) << "capacity 2 cuts the text";
	EXPECT_EQ(GlobalVariables[3], 0) << "a negative index";
	EXPECT_EQ(GlobalVariables[4], 1) << "the text ends before its offset";
	EXPECT_EQ(GlobalArrays[4][0], 'c');
	EXPECT_EQ(GlobalVariables[5], 1);
	EXPECT_EQ(GlobalVariables[6], 55) << "map variable 0 is refused and the slot keeps its value";
	FBehavior* module = level->Behaviors.GetModule(0);
	EXPECT_EQ(module->GetArrayVal(0, 0), 0);
	EXPECT_EQ(GlobalVariables[7], 0) << "from the offset on, the array holds two of the three";
	EXPECT_EQ(module->GetArrayVal(1, 1), 'a');
	EXPECT_EQ(module->GetArrayVal(1, 2), 'b');
}

TEST_F(PrintPCodes, BadOperandsRaiseTheMemoryError)
{
	struct Case
	{
		const char* what;
		std::function<void(AcsAssembler&)> body;
	};
	const Case cases[] = {
		{ "optional start below 6",
			[](AcsAssembler& a) { a.Push(1).Push(2).Op(PCD_OPTHUDMESSAGE).Op(PCD_ENDHUDMESSAGE); } },
		{ "world array 256", [](AcsAssembler& a) { a.Push(0).Push(256).Op(PCD_PRINTWORLDCHARARRAY); } },
		{ "global array 64 copy",
			[](AcsAssembler& a) {
				a.Push(0).Push(64).Push(0).Push(1).Push(a.String("x")).Push(0).Op(PCD_STRCPYTOGLOBALCHRANGE);
			} },
		{ "map variable 128", [](AcsAssembler& a) { a.Push(0).Push(128).Op(PCD_PRINTMAPCHARARRAY); } },
	};
	for (const Case& c : cases)
	{
		EXPECT_THROW(RunBody(c.body), CRecoverableError) << c.what;
		level->Behaviors.UnloadModules();
	}
	EXPECT_TRUE(statusBar->Messages().empty());
}

}
