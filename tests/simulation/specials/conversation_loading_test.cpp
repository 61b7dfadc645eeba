// Loading conversations: where a map's script is found, the binary page
// records with their links, texts and string-table keys, the text dialects
// with their checks and page names, and malformed lumps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/gamedefs/thing_numbers.h"
#include "level/level_locals.h"
#include "level/mapload/map_loader.h"
#include "specials_support.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/string_table.h"

using namespace testsupport;

namespace
{

struct ReplyRecord
{
	int give = 0;
	int costTypes[3] = {};
	int costAmounts[3] = {};
	std::string text, yes, no;
	int link = 0;
	int log = 0;
};

struct PageRecord
{
	int speaker = 0;
	int drop = 0;
	int checks[3] = {};
	int link = 0;
	std::string name, voice, backdrop, dialogue;
	ReplyRecord replies[5];
};

void PutInt(std::vector<uint8_t>& bytes, size_t at, int value)
{
	for (int i = 0; i < 4; i++) bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}

void PutText(std::vector<uint8_t>& bytes, size_t at, const std::string& text)
{
	memcpy(bytes.data() + at, text.data(), text.size());
}

// One page in the retail layout of 1516 bytes.
std::vector<uint8_t> Retail(const PageRecord& page)
{
	std::vector<uint8_t> bytes(1516);
	PutInt(bytes, 0, page.speaker);
	PutInt(bytes, 4, page.drop);
	for (int i = 0; i < 3; i++) PutInt(bytes, 8 + 4 * i, page.checks[i]);
	PutInt(bytes, 20, page.link);
	PutText(bytes, 24, page.name);
	PutText(bytes, 40, page.voice);
	PutText(bytes, 48, page.backdrop);
	PutText(bytes, 56, page.dialogue);
	for (int r = 0; r < 5; r++)
	{
		const size_t at = 376 + 228 * size_t(r);
		const ReplyRecord& reply = page.replies[r];
		PutInt(bytes, at, reply.give);
		for (int i = 0; i < 3; i++)
		{
			PutInt(bytes, at + 4 + 4 * i, reply.costTypes[i]);
			PutInt(bytes, at + 16 + 4 * i, reply.costAmounts[i]);
		}
		PutText(bytes, at + 28, reply.text);
		PutText(bytes, at + 60, reply.yes);
		PutInt(bytes, at + 140, reply.link);
		PutInt(bytes, at + 144, reply.log);
		PutText(bytes, at + 148, reply.no);
	}
	return bytes;
}

std::vector<uint8_t> Pages(std::initializer_list<PageRecord> pages)
{
	std::vector<uint8_t> bytes;
	for (const PageRecord& page : pages)
	{
		const std::vector<uint8_t> one = Retail(page);
		bytes.insert(bytes.end(), one.begin(), one.end());
	}
	return bytes;
}

class ConversationLoadingTest : public actortest::ActorWorld
{
protected:
	void SetUp() override
	{
		ActorWorld::SetUp();
		inventory = Derive("Inventory");
		coin = Derive("Coin", inventory);
		speaker = Derive("Peasant");
		other = Derive("Rebel");
		ClearStrifeTypes();
		StrifeTypes[10] = speaker;
		StrifeTypes[11] = other;
		StrifeTypes[168] = coin;
		StrifeTypes[20] = speaker; // an actor, but no item
		savedFlags = gameinfo.flags;
		gameinfo.flags &= ~GI_SHAREWARE;
	}

	void TearDown() override
	{
		ClearStrifeTypes();
		gameinfo.flags = savedFlags;
		gameinfo.adddialogues.Clear();
		gameinfo.dialogue = "";
		loader.reset();
		level.reset();
		fileSystem.DeleteAll();
		ActorWorld::TearDown();
	}

	// Mounts a WAD of the lumps under the file name and makes a fresh level
	// and loader.
	void Mount(const char* fileName, const WadBuilder& wad)
	{
		std::vector<std::string> names = { folder.write(fileName, wad.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		level = std::make_unique<FLevelLocals>();
		loader = std::make_unique<MapLoader>(level.get());
	}

	FStrifeDialogueNode* Page(unsigned index) { return level->StrifeDialogues[index]; }

	static std::vector<FStrifeDialogueReply*> Replies(FStrifeDialogueNode* node)
	{
		std::vector<FStrifeDialogueReply*> replies;
		for (FStrifeDialogueReply* reply = node->Children; reply != nullptr; reply = reply->Next) replies.push_back(reply);
		return replies;
	}

	PClassActor* inventory = nullptr;
	PClassActor* coin = nullptr;
	PClassActor* speaker = nullptr;
	PClassActor* other = nullptr;
	int savedFlags = 0;
	TempDir folder;
	std::unique_ptr<FLevelLocals> level;
	std::unique_ptr<MapLoader> loader;
};

}

TEST_F(ConversationLoadingTest, MapScriptFollowsTheSharedPagesWithItsLinksAndTexts)
{
	PageRecord shared;
	shared.speaker = 10;
	shared.dialogue = "Shared words";
	PageRecord first;
	first.speaker = 10;
	first.drop = 168;
	first.checks[0] = 168;
	first.checks[1] = 20;
	first.link = 3;
	first.name = "Old Man";
	first.dialogue = "Hello there";
	first.replies[0] = { 168, { 168, 0, 0 }, { 5, 0, 0 }, "Pay", "Thanks", "Not enough", -2, 7 };
	first.replies[1] = { 0, {}, {}, "", "", "", 0, 0 }; // dropped
	first.replies[2] = { 0, {}, {}, "", ".", "ignored", 5, 0 };
	first.replies[3] = { 0, { 20, 0, 0 }, { 0, 0, 0 }, "Go", "_", "never shown", 3, 0 };
	first.replies[4] = { 0, {}, {}, "Leave", ".x", "", 0, 0 };
	PageRecord second;
	second.speaker = 11;
	second.dialogue = "Another";
	Mount("fixture.wad", WadBuilder().lump("SCRIPT00", Pages({ shared })).lump("SCRIPT01", Pages({ first, second })));

	loader->LoadStrifeConversations(nullptr, "MAP01");
	ASSERT_EQ(level->StrifeDialogues.Size(), 3u);
	for (unsigned i = 0; i < 3; i++) EXPECT_EQ(Page(i)->ThisNodeNum, int(i));
	EXPECT_EQ(Page(0)->Dialogue, "Shared words");
	// A new run of the same speaker in another lump starts it again.
	EXPECT_EQ(level->GetConversation(10), 1);
	EXPECT_EQ(level->GetConversation(FName("Peasant")), 1);
	EXPECT_EQ(level->GetConversation(11), 2);
	EXPECT_EQ(level->GetConversation(12), -1);

	FStrifeDialogueNode* page = Page(1);
	EXPECT_EQ(page->SpeakerType, speaker);
	EXPECT_EQ(page->DropType, coin);
	EXPECT_EQ(page->SpeakerName, "Old Man") << "no key outside the games' own archives";
	EXPECT_EQ(page->Dialogue, "Hello there");
	EXPECT_EQ(page->ItemCheckNode, 3);
	ASSERT_EQ(page->ItemCheck.Size(), 3u);
	EXPECT_EQ(page->ItemCheck[0].Item, coin);
	EXPECT_EQ(page->ItemCheck[1].Item, nullptr) << "an actor that is no item";
	EXPECT_EQ(page->ItemCheck[0].Amount, -1);

	const std::vector<FStrifeDialogueReply*> replies = Replies(page);
	ASSERT_EQ(replies.size(), 4u);
	EXPECT_EQ(replies[0]->NextNode, 2);
	EXPECT_FALSE(replies[0]->CloseDialog);
	EXPECT_EQ(replies[0]->GiveType, coin);
	EXPECT_EQ(replies[0]->LogNumber, 7);
	EXPECT_EQ(replies[0]->PrintAmount, 5);
	EXPECT_TRUE(replies[0]->NeedsGold);
	EXPECT_EQ(replies[0]->QuickYes, "Thanks");
	EXPECT_EQ(replies[0]->QuickNo, "Not enough");
	EXPECT_EQ(replies[1]->Reply, "") << "empty text, but a link";
	EXPECT_EQ(replies[1]->NextNode, 5);
	EXPECT_TRUE(replies[1]->CloseDialog);
	EXPECT_EQ(replies[1]->QuickYes, "");
	EXPECT_EQ(replies[1]->QuickNo, "") << "no cost item";
	EXPECT_EQ(replies[2]->QuickYes, "");
	EXPECT_EQ(replies[2]->QuickNo, "") << "its cost names no item";
	EXPECT_FALSE(replies[2]->NeedsGold);
	EXPECT_EQ(replies[3]->QuickYes, ".x");
}

TEST_F(ConversationLoadingTest, RecordLengthsAndFormats)
{
	PageRecord page;
	page.speaker = 10;
	std::vector<uint8_t> two = Pages({ page, page });
	std::vector<uint8_t> wrong(two.begin(), two.begin() + 3000);
	Mount("fixture.wad", WadBuilder()
							 .lump("TWO", two)
							 .lump("WRONG", wrong)
							 .lump("SHORT", std::vector<uint8_t>{ 'a', 'b', 'c' })
							 .lump("TEXT", std::string("namespace = \"Strife\";\n")));
	PrintCapture capture;
	EXPECT_TRUE(loader->LoadScriptFile("TWO", true, 1));
	EXPECT_EQ(level->StrifeDialogues.Size(), 2u);
	EXPECT_FALSE(loader->LoadScriptFile("WRONG", true, 0));
	EXPECT_NE(capture.Take().find("Incorrect data format for conversation script in WRONG.\n"), std::string::npos);
	// Three bytes are no text: binary of the wrong length.
	EXPECT_FALSE(loader->LoadScriptFile("SHORT", true, 0));
	EXPECT_NE(capture.Take().find("Incorrect data format for conversation script in SHORT.\n"), std::string::npos);
	EXPECT_FALSE(loader->LoadScriptFile("TEXT", true, 1)) << "text where binary is wanted";
	EXPECT_NE(capture.Take().find("Incorrect data format"), std::string::npos);
	EXPECT_FALSE(loader->LoadScriptFile("TWO", true, 2)) << "binary where text is wanted";
	EXPECT_FALSE(loader->LoadScriptFile("NOSUCH", true, 0));
	EXPECT_NE(capture.Take().find("Could not find dialog file NOSUCH\n"), std::string::npos);
	EXPECT_FALSE(loader->LoadScriptFile("NOSUCH", true, 1));
	EXPECT_EQ(capture.Take(), "") << "only the either-form search reports a missing lump";
	EXPECT_EQ(level->StrifeDialogues.Size(), 2u);
}

TEST_F(ConversationLoadingTest, TheGamesOwnScriptsUseStringTableKeys)
{
	LocalStrings.InsertString(0, default_table, "TXT_DLG_SCRIPT01_d1516_HELLO", "Hello (translated)");
	LocalStrings.InsertString(0, default_table, "TXT_SPEAKER_Old_Man_s", "Old man's");
	LocalStrings.InsertString(0, default_table, "TXT_RPLY0_SCRIPT01_d1516_PAY", "Pay");
	LocalStrings.UpdateLanguage(nullptr);
	PageRecord random;
	random.speaker = 11;
	random.dialogue = "RANDOM_PEASANT";
	PageRecord page;
	page.speaker = 10;
	page.name = "Old Man's";
	page.dialogue = "Hello, friend!";
	page.replies[0].text = "Pay";
	page.replies[0].yes = "Done";
	Mount("STRIFE1.WAD", WadBuilder().lump("SCRIPT01", Pages({ random, page })));
	EXPECT_TRUE(loader->LoadScriptFile("SCRIPT01", true, 1));
	ASSERT_EQ(level->StrifeDialogues.Size(), 2u);
	EXPECT_EQ(Page(0)->Dialogue, "RANDOM_PEASANT");
	EXPECT_EQ(Page(1)->Dialogue, "$TXT_DLG_SCRIPT01_d1516_HELLO");
	EXPECT_EQ(Page(1)->SpeakerName, "$TXT_SPEAKER_Old_Man_s");
	EXPECT_EQ(Page(1)->Children->Reply, "$TXT_RPLY0_SCRIPT01_d1516_PAY");
	EXPECT_EQ(Page(1)->Children->QuickYes, "Done") << "no such key";
}

TEST_F(ConversationLoadingTest, TextDialectsAndTheirChecks)
{
	struct Case
	{
		const char* what;
		const char* text;
		bool loads;
		const char* message;
	};
	const Case cases[] = {
		{ "no namespace", "conversation { }", false, "Dialog script does not define a namespace.\n" },
		{ "unknown namespace", "namespace = \"Other\";", false, "Unknown namespace Other. Ignoring dialogue lump.\n" },
		{ "id 0 without class", "namespace = \"Velmor\"; conversation { id = 0; page { } }", false,
			"No valid actor type defined in conversation." },
		{ "bad log", "namespace = \"strife\"; conversation { actor = 10; page { choice { log = \"LO\"; } } }", true,
			"Log must be in the format of LOG# to compile, ignoring." },
		{ "unknown class", "namespace = \"Velmor\"; conversation { actor = \"NoSuchClass\"; page { } }", true,
			"Unknown actor class 'NoSuchClass'" },
		{ "page name outside", "namespace = \"Orvik\"; conversation { actor = \"Peasant\"; page { pagename = \"a\"; } }",
			true, "'PageName' keyword only supported in the Velmor namespace!" },
		{ "missing value", "namespace = \"Strife\"; conversation { actor = ", false, "" },
	};
	for (const Case& c : cases)
	{
		Mount("fixture.wad", WadBuilder().lump("DIALOG01", std::string(c.text)));
		PrintCapture capture;
		FileSys::FileReader reader = fileSystem.OpenFileReader(0, FileSys::READERKIND_MEMORY, 0);
		EXPECT_EQ(loader->ParseUSDF(0, reader, int(fileSystem.FileLength(0))), c.loads) << c.what;
		EXPECT_NE(capture.Take().find(c.message), std::string::npos) << c.what;
		fileSystem.DeleteAll();
	}
}

TEST_F(ConversationLoadingTest, TextPagesRepliesAndLinks)
{
	const char* text = R"(namespace = "Velmor";
conversation
{
	actor = "Peasant";
	id = 77;
	class = "MyMenu";
	page
	{
		pagename = "Start";
		name = "Macil";
		dialog = "Welcome";
		link = "Later";
		ifitem { item = "Coin"; amount = 3; }
		choice { text = "Close"; nextpage = -3; }
		choice { text = "On"; nextpage = 3; closedialog = true; }
		choice { text = "Keep"; nextpage = 3; }
		choice { text = "Named"; nextpage = "start"; nomessage = "poor"; displaycost = true; }
		choice { text = "Buy"; cost { item = "Coin"; amount = 2; } nomessage = "poor"; yesmessage = "ok"; log = "Entry"; specialname = "Door_Open"; arg0 = 4; }
		unknownblock { x = 1; }
	}
	page { pagename = "later"; }
	page { pagename = "LATER"; }
}
)";
	Mount("fixture.wad", WadBuilder().lump("DIALOG01", std::string(text)));
	PrintCapture capture;
	EXPECT_TRUE(loader->LoadScriptFile("DIALOG01", false, 2));
	EXPECT_NE(capture.Text().find("Warning! Duplicate page name 'LATER'!\n"), std::string::npos);
	ASSERT_EQ(level->StrifeDialogues.Size(), 3u);
	EXPECT_EQ(level->GetConversation(77), 0);
	EXPECT_EQ(level->GetConversation(FName("Peasant")), 0);
	FStrifeDialogueNode* page = Page(0);
	EXPECT_EQ(page->SpeakerType, speaker);
	EXPECT_EQ(page->MenuClassName, FName("MyMenu"));
	EXPECT_EQ(page->SpeakerName, "Macil");
	EXPECT_EQ(page->Dialogue, "Welcome");
	EXPECT_EQ(page->ItemCheckNode, 2) << "the second page of the block";
	ASSERT_EQ(page->ItemCheck.Size(), 1u);
	EXPECT_EQ(page->ItemCheck[0].Item, coin);
	EXPECT_EQ(page->ItemCheck[0].Amount, 3);
	EXPECT_EQ(Page(1)->ItemCheckNode, -1);

	const std::vector<FStrifeDialogueReply*> replies = Replies(page);
	ASSERT_EQ(replies.size(), 5u);
	EXPECT_EQ(replies[0]->NextNode, 3);
	EXPECT_TRUE(replies[0]->CloseDialog) << "a negative page closes unless told not to";
	EXPECT_TRUE(replies[1]->CloseDialog);
	EXPECT_FALSE(replies[2]->CloseDialog);
	EXPECT_EQ(replies[3]->NextNode, 1);
	EXPECT_EQ(replies[3]->QuickNo, "") << "no cost";
	EXPECT_TRUE(replies[3]->NeedsGold);
	EXPECT_EQ(replies[4]->QuickNo, "poor");
	EXPECT_EQ(replies[4]->QuickYes, "ok");
	EXPECT_EQ(replies[4]->LogString, "Entry");
	EXPECT_EQ(replies[4]->ActionSpecial, 11);
	EXPECT_EQ(replies[4]->Args[0], 4);
	EXPECT_EQ(replies[4]->PrintAmount, 2);

	// Strife's dialect: actors by conversation ID, logs by number.
	fileSystem.DeleteAll();
	Mount("fixture.wad", WadBuilder().lump("DIALOG01", std::string(R"(namespace = "strife";
conversation { actor = 11; page { drop = 168; choice { log = "LOG12"; giveitem = 168; special = -5; } } })")));
	EXPECT_TRUE(loader->LoadScriptFile("DIALOG01", false, 0));
	ASSERT_EQ(level->StrifeDialogues.Size(), 1u);
	EXPECT_EQ(level->GetConversation(11), 0);
	EXPECT_EQ(Page(0)->DropType, coin);
	EXPECT_EQ(Page(0)->Children->LogNumber, 12);
	EXPECT_EQ(Page(0)->Children->GiveType, coin);
	EXPECT_EQ(Page(0)->Children->ActionSpecial, 0);
}

TEST_F(ConversationLoadingTest, IncludingItselfIsRefusedOnce)
{
	const char* text = R"(namespace = "Velmor";
include = "DIALOG01";
conversation { actor = "Peasant"; page { dialog = "Hi"; } }
)";
	Mount("fixture.wad", WadBuilder().lump("DIALOG01", std::string(text)));
	PrintCapture capture;
	EXPECT_TRUE(loader->LoadScriptFile("DIALOG01", false, 0));
	const std::string printed = capture.Take();
	const std::string message = "Recursive dialogue include of DIALOG01 ignored\n";
	ASSERT_NE(printed.find(message), std::string::npos);
	EXPECT_EQ(printed.find(message, printed.find(message) + 1), std::string::npos) << "once";
	ASSERT_EQ(level->StrifeDialogues.Size(), 1u);
	EXPECT_EQ(Page(0)->Dialogue, "Hi");
}
