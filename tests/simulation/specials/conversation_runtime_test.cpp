// The conversation runtime: starting a talk with its item-check jumps and
// menu, the replies as net commands and as every machine applies them
// (costs, gifts, specials, next pages), closing and resuming, and the
// replies the menu hides. The menu, the HUD and the slideshow are recorders.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/video.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "simulation/specials/dialogues/conversation_hooks.h"
#include "simulation/specials/dialogues/conversations.h"
#include "specials_support.h"
#include "support/actor_fixtures.h"
#include "support/level_kit.h"
#include "support/print_capture.h"
#include "support/special_runs.h"
#include "support/watched_status_bar.h"
#include "world/actor_flag_bits.h"
#include "world/net_command_stream.h"
#include "world/player.h"
#include "utility/string_table.h"
#include "world/world_state.h"

using namespace testsupport;

namespace
{

struct MenuOpening
{
	FStrifeDialogueNode* page;
	player_t* player;
	int activeReply;
};
std::vector<MenuOpening> MenusOpened;
int MenusClosed = 0;
int Slideshows = 0;
// The status bar's id of the answers ("TALK").
constexpr uint32_t ResponseId = MakeHUDMessageId('T', 'A', 'L', 'K');

struct Take
{
	AActor* from;
	PClass* item;
	int amount;
};
std::vector<Take> Takes;

int RecordTake(VMValue* param, int paramCount, VMReturn*, int)
{
	if (paramCount >= 3)
	{
		Takes.push_back({ static_cast<AActor*>(param[0].a), static_cast<PClass*>(param[1].a), param[2].i });
	}
	return 0;
}

class ConversationRuntimeTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		inventory = Derive("Inventory");
		AddVar(inventory, "Amount", BuiltinInt32);
		coin = Derive("Coin", inventory);
		key = Derive("Key", inventory);
		redKey = Derive("RedCard", key);
		weapon = Derive("Weapon", inventory);
		rifle = Derive("Rifle", weapon);
		talkerClass = Derive("Talker");
		AddScriptFunction(actor, "TakeInventory", RecordTake);

		kit = std::make_unique<LevelKit>();
		kit->map.room(0, 0, 512, 512);
		level = kit->Build();
		ASSERT_NE(level, nullptr);
		kit->SubsectorPerSector();
		savedConsolePlayer = consoleplayer;
		consoleplayer = 0;
		for (int i = 0; i < 2; i++)
		{
			playeringame[i] = true;
			pawns[i] = kit->Place(actor, 0, 100, 100 + 100 * i);
			pawns[i]->player = &players[i];
			pawns[i]->health = 100;
			players[i].mo = pawns[i];
		}
		talker = kit->Place(talkerClass, 0, 300, 100);
		talker->health = 100;
		talker->Angles.Yaw = DAngle::fromDeg(90);

		MenusOpened.clear();
		MenusClosed = 0;
		Slideshows = 0;
		Takes.clear();
		savedChatSound = gameinfo.chatSound;
		gameinfo.chatSound = "";
		LocalStrings.InsertString(0, default_table, "TXT_HAVEENOUGH", "You have enough");
		LocalStrings.UpdateLanguage(nullptr);
		savedHooks = ConversationHooks;
		ConversationHooks.OpenMenu = [](FStrifeDialogueNode* page, player_t* player, int activeReply, int* position) {
			MenusOpened.push_back({ page, player, activeReply });
			*position = 7;
			return true;
		};
		ConversationHooks.CloseMenu = [] { MenusClosed++; };
		ConversationHooks.StartSlideshow = [](FLevelLocals*) { Slideshows++; };
		statusBar.emplace();
	}

	void TearDown() override
	{
		P_FreeStrifeConversations();
		statusBar.reset();
		ConversationHooks = savedHooks;
		gameinfo.chatSound = savedChatSound;
		for (int i = 0; i < 2; i++)
		{
			playeringame[i] = false;
			players[i].mo = nullptr;
			players[i].ConversationNPC = nullptr;
			players[i].ConversationPC = nullptr;
		}
		consoleplayer = savedConsolePlayer;
		gameaction = ga_nothing;
		kit.reset();
		ActorFixture::TearDown();
	}

	// count pages of the talker's conversation, rooted at the first.
	void Pages(int count)
	{
		for (int i = 0; i < count; i++)
		{
			auto* page = new FStrifeDialogueNode;
			page->ThisNodeNum = int(level->StrifeDialogues.Push(page));
		}
		talker->ConversationRoot = 0;
		talker->Conversation = level->StrifeDialogues[0];
	}

	FStrifeDialogueReply* AddReply(FStrifeDialogueNode* page, const char* text = "Reply")
	{
		FStrifeDialogueReply** slot = &page->Children;
		while (*slot != nullptr) slot = &(*slot)->Next;
		*slot = new FStrifeDialogueReply;
		(*slot)->Reply = text;
		return *slot;
	}

	AActor* Give(AActor* owner, PClassActor* type, int amount)
	{
		AActor* item = kit->Place(type, 0, 10, 10);
		*static_cast<int*>(item->ScriptVar(FName("Amount"), nullptr)) = amount;
		item->Inv = owner->Inv;
		owner->Inv = item;
		return item;
	}

	void Reply(int playerNumber, int page, int reply)
	{
		const uint8_t payload[3] = { uint8_t(uint16_t(page) >> 8), uint8_t(page), uint8_t(reply) };
		P_ConversationCommand(NETCMD_CONVERSATION, playerNumber, payload, 3);
	}

	FStrifeDialogueNode* Page(unsigned index) { return level->StrifeDialogues[index]; }

	PClassActor* inventory = nullptr;
	PClassActor* coin = nullptr;
	PClassActor* key = nullptr;
	PClassActor* redKey = nullptr;
	PClassActor* weapon = nullptr;
	PClassActor* rifle = nullptr;
	PClassActor* talkerClass = nullptr;
	std::unique_ptr<LevelKit> kit;
	FLevelLocals* level = nullptr;
	AActor* pawns[2] = {};
	AActor* talker = nullptr;
	int savedConsolePlayer = 0;
	FConversationHooks savedHooks;
	std::optional<testsupport::WatchedStatusBar> statusBar;
	FString savedChatSound;
};

}

TEST_F(ConversationRuntimeTest, StartingStopsFacesAndOpensTheMenuForTheLocalPlayer)
{
	Pages(1);
	pawns[0]->Vel = TVector3<double>(3, 4, 0);
	P_StartConversation(talker, pawns[0], true, true);
	EXPECT_TRUE(pawns[0]->Vel.isZero());
	EXPECT_EQ(players[0].ConversationNPC, talker);
	EXPECT_EQ(players[0].ConversationPC, pawns[0]);
	EXPECT_TRUE(talker->flags5 & MF5_INCONVERSATION);
	EXPECT_EQ(players[0].ConversationNPCAngle, 90);
	EXPECT_NEAR(pawns[0]->Angles.Yaw.Degrees(), 0, 1e-9) << "faces the talker to the east";
	EXPECT_EQ(talker->target, pawns[0]) << "the remembered target comes back only for friends";
	ASSERT_EQ(MenusOpened.size(), 1u);
	EXPECT_EQ(MenusOpened[0].page, Page(0));
	EXPECT_EQ(MenusOpened[0].player, &players[0]);

	// Another player using the same character gets nothing; one on another
	// machine gets no menu.
	P_StartConversation(talker, pawns[1], true, true);
	EXPECT_EQ(players[1].ConversationNPC, nullptr);
	players[0].ConversationNPC = nullptr;
	P_StartConversation(talker, pawns[1], true, true);
	EXPECT_EQ(players[1].ConversationNPC, talker);
	EXPECT_EQ(MenusOpened.size(), 1u);
}

TEST_F(ConversationRuntimeTest, ItemChecksJumpWithinTheConversation)
{
	Pages(4);
	Page(0)->ItemCheck.Push({ coin, 2 });
	Page(0)->ItemCheckNode = 3;
	Page(2)->ItemCheck.Push({ coin, 5 });
	Page(2)->ItemCheckNode = 4;
	P_StartConversation(talker, pawns[0], false, true);
	EXPECT_EQ(MenusOpened.back().page, Page(0)) << "no coins";
	Give(pawns[0], coin, 3);
	P_StartConversation(talker, pawns[0], false, true);
	EXPECT_EQ(MenusOpened.back().page, Page(2)) << "page root + 2; its own check fails";
	Page(0)->ItemCheckNode = 0;
	P_StartConversation(talker, pawns[0], false, true);
	EXPECT_EQ(MenusOpened.back().page, Page(0));

	// Two pages that lead to each other stop after one pass.
	Page(0)->ItemCheckNode = 3;
	Page(2)->ItemCheck[0].Amount = 1;
	Page(2)->ItemCheckNode = 1;
	P_StartConversation(talker, pawns[0], false, true);
	EXPECT_EQ(MenusOpened.size(), 4u);
}

TEST_F(ConversationRuntimeTest, RepliesAsNetCommands)
{
	maketic = 0;
	ticdup = 1;
	Net_NewMakeTic();
	const struct
	{
		int page;
		int reply;
		std::vector<uint8_t> bytes;
	} cases[] = {
		{ 300, 2, { 0x3B, 0x01, 0x2C, 0x02 } },
		{ -1, 0, { 0x3D } },
		{ -2, 0, { 0x3C } },
		{ 65535 + 2, 257, { 0x3B, 0x00, 0x01, 0x01 } },
	};
	for (const auto& c : cases)
	{
		const size_t before = TicCommandStream.Used();
		SendConversationReply(c.page, c.reply);
		const uint8_t* data = TicCommandStream.CurrentData() + before;
		EXPECT_EQ(std::vector<uint8_t>(data, data + (TicCommandStream.Used() - before)), c.bytes) << c.page;
	}
	Net_NewMakeTic();
}

TEST_F(ConversationRuntimeTest, ClosingKeepsThePairAndEndingForgetsIt)
{
	Pages(1);
	P_StartConversation(talker, pawns[0], true, true);
	talker->Angles.Yaw = DAngle::fromDeg(200);
	P_ConversationCommand(NETCMD_CONVNULL, 0, nullptr, 0);
	EXPECT_EQ(talker->Angles.Yaw.Degrees(), 90) << "turned back";
	EXPECT_FALSE(talker->flags5 & MF5_INCONVERSATION);
	EXPECT_EQ(players[0].ConversationNPC, talker);
	P_ResumeConversation();
	EXPECT_EQ(MenusOpened.size(), 2u) << "reopened";
	EXPECT_TRUE(talker->flags5 & MF5_INCONVERSATION);
	P_ConversationCommand(NETCMD_CONVCLOSE, 0, nullptr, 0);
	EXPECT_EQ(players[0].ConversationNPC, nullptr);
	EXPECT_EQ(players[0].ConversationPC, nullptr);
	P_ResumeConversation();
	EXPECT_EQ(MenusOpened.size(), 2u);
}

TEST_F(ConversationRuntimeTest, PagesAPeerMayNotReachAreIgnored)
{
	Pages(3);
	FStrifeDialogueReply* onCurrent = AddReply(Page(0));
	onCurrent->ActionSpecial = RecordedSpecial;
	FStrifeDialogueReply* elsewhere = AddReply(Page(1));
	elsewhere->ActionSpecial = RecordedSpecial;
	FStrifeDialogueReply* jumped = AddReply(Page(2));
	jumped->ActionSpecial = RecordedSpecial;
	SpecialRunRecording recording;
	SpecialResult = 1;

	P_StartConversation(talker, pawns[1], false, true);
	Reply(1, -1, 0);
	Reply(1, 1, 0);
	EXPECT_EQ(SpecialRuns.Size(), 0u) << "page 65535 and a page nowhere near the character";
	EXPECT_EQ(players[1].ConversationNPC, talker) << "nothing applied";

	// A page the item checks lead to counts like the current one.
	Page(0)->ItemCheck.Push({ coin, -1 });
	Page(0)->ItemCheckNode = 3;
	Give(pawns[1], coin, 1);
	Reply(1, 2, 0);
	ASSERT_EQ(SpecialRuns.Size(), 1u);
	EXPECT_EQ(SpecialRuns[0].activator, pawns[1]);
	EXPECT_EQ(players[1].ConversationNPC, nullptr) << "the reply closed the talk";
	EXPECT_TRUE(statusBar->Messages().empty()) << "another machine's player";
}

TEST_F(ConversationRuntimeTest, CostsGiftsAndTheNextPage)
{
	Pages(3);
	FStrifeDialogueReply* buy = AddReply(Page(0), "Buy");
	buy->ItemCheck.Push({ coin, 5 });
	buy->ItemCheck.Push({ redKey, 1 });
	buy->QuickYes = "Sold";
	buy->QuickNo = "Too poor";
	buy->NextNode = 2;
	buy->LogString = "Bought it";
	FStrifeDialogueReply* gift = AddReply(Page(0), "Gift");
	gift->GiveType = rifle;
	gift->ItemCheck.Push({ coin, 1 });
	gift->NextNode = 3;
	gift->CloseDialog = false;

	P_StartConversation(talker, pawns[0], false, true);
	Give(pawns[0], coin, 3);
	Give(pawns[0], redKey, 1);
	Reply(0, 0, 0);
	// The answer fades under the menu (placed at 7 by the test's menu).
	const auto tooPoor = statusBar->Take(ResponseId);
	ASSERT_TRUE(tooPoor.has_value());
	EXPECT_EQ(tooPoor->text, "Too poor");
	EXPECT_TRUE(statusBar->Messages().empty()) << "one answer";
	EXPECT_EQ(tooPoor->kind, RUNTIME_CLASS(DHUDMessageFadeOut));
	EXPECT_EQ(tooPoor->layer, DBaseStatusBar::HUDMSGLayer_Default);
	EXPECT_EQ(tooPoor->color, CR_UNTRANSLATED);
	EXPECT_EQ(tooPoor->hudWidth, CleanWidth);
	EXPECT_EQ(tooPoor->hudHeight, -CleanHeight);
	EXPECT_FLOAT_EQ(tooPoor->top, float(7 + CleanHeight / 2 - 110));
	EXPECT_EQ(tooPoor->holdTics, 3 * 35);
	EXPECT_EQ(tooPoor->fadeOutTics, 35);
	EXPECT_TRUE(Takes.empty());
	EXPECT_EQ(players[0].ConversationNPC, nullptr) << "ended without a reply";

	*static_cast<int*>(pawns[0]->FindInventory(coin)->ScriptVar(FName("Amount"), nullptr)) = 9;
	P_StartConversation(talker, pawns[0], false, true);
	Reply(0, 0, 0);
	ASSERT_EQ(Takes.size(), 1u) << "the key is proof, not payment";
	EXPECT_EQ(Takes[0].from, pawns[0]);
	EXPECT_EQ(Takes[0].item, coin);
	EXPECT_EQ(Takes[0].amount, 5);
	const auto sold = statusBar->Take(ResponseId);
	ASSERT_TRUE(sold.has_value());
	EXPECT_EQ(sold->text, "Sold");
	EXPECT_EQ(players[0].LogText, "Bought it");
	EXPECT_EQ(talker->Conversation, Page(1)) << "closed at page 2 of the conversation";
	EXPECT_EQ(players[0].ConversationNPC, nullptr);
	EXPECT_EQ(MenusOpened.size(), 2u);

	// A weapon the player already holds is no gift: nothing is paid, the
	// talk goes on at page 3 all the same.
	talker->Conversation = Page(0);
	Give(pawns[0], rifle, 1);
	Takes.clear();
	P_StartConversation(talker, pawns[0], false, true);
	Reply(0, 0, 1);
	EXPECT_TRUE(Takes.empty());
	const auto enough = statusBar->Take(ResponseId);
	ASSERT_TRUE(enough.has_value());
	EXPECT_EQ(enough->text, "You have enough");
	EXPECT_EQ(talker->Conversation, Page(2));
	EXPECT_EQ(players[0].ConversationNPC, talker) << "reopened at the next page";
	EXPECT_EQ(MenusOpened.back().page, Page(2));
}

TEST_F(ConversationRuntimeTest, TheMenuHidesRepliesByRequireAndExclude)
{
	Pages(1);
	P_StartConversation(talker, pawns[0], false, true);
	FStrifeDialogueReply* plain = AddReply(Page(0));
	FStrifeDialogueReply* empty = AddReply(Page(0), "");
	FStrifeDialogueReply* required = AddReply(Page(0));
	required->ItemCheckRequire.Push({ coin, 2 });
	FStrifeDialogueReply* excludes = AddReply(Page(0));
	excludes->ItemCheckExclude.Push({ coin, -1 });
	FStrifeDialogueReply* excludesNothing = AddReply(Page(0));
	excludesNothing->ItemCheckExclude.Push({ nullptr, 1 });
	EXPECT_FALSE(ShouldSkipReply(plain, &players[0]));
	EXPECT_TRUE(ShouldSkipReply(empty, &players[0]));
	EXPECT_TRUE(ShouldSkipReply(required, &players[0]));
	EXPECT_FALSE(ShouldSkipReply(excludes, &players[0]));
	EXPECT_TRUE(ShouldSkipReply(excludesNothing, &players[0])) << "never shown";
	Give(pawns[0], coin, 2);
	EXPECT_FALSE(ShouldSkipReply(required, &players[0]));
	EXPECT_TRUE(ShouldSkipReply(excludes, &players[0]));
}

TEST(ConversationSettings, MusicVolumeStaysBetweenZeroAndOne)
{
	const float saved = dlg_musicvolume;
	FBaseCVar::EnableCallbacks();
	for (const auto& [set, expected] : { std::pair{ 2.f, 1.f }, std::pair{ -1.f, 0.f }, std::pair{ 0.5f, 0.5f } })
	{
		dlg_musicvolume = set;
		EXPECT_EQ(*dlg_musicvolume, expected) << set;
	}
	dlg_musicvolume = saved;
	FBaseCVar::DisableCallbacks();
}
