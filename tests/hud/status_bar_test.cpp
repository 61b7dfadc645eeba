#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cvars.h"
#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "hud/status_bar_core.h"
#include "hud_world.h"
#include "simulation/mapscripts/acs/world_variables.h"

namespace
{

using hudtest::AbortOf;
using hudtest::AddTexture;
using hudtest::Call;
using hudtest::FixedFont;
using hudtest::Native;

class BaseStatusBar : public hudtest::HUDWorld
{
protected:
	void SetUp() override
	{
		HUDWorld::SetUp();
		bar = new DBaseStatusBar;
		StatusBar = bar;
	}

	void TearDown() override
	{
		ST_UnloadCrosshair();
		HUDWorld::TearDown();
	}

	DHUDMessage* Message(float holdTime = 1.f)
	{
		return new DHUDMessage(&font, "text", 0.5f, 0.5f, 0, 0, CR_RED, holdTime);
	}

	std::vector<uint32_t> LayerIds(int layer) const
	{
		std::vector<uint32_t> ids;
		for (DHUDMessageBase* message = bar->MessageLayer(layer); message != nullptr; message = message->next)
		{
			ids.push_back(message->sbarid);
		}
		return ids;
	}

	FixedFont font;
	DBaseStatusBar* bar = nullptr;
};

TEST_F(BaseStatusBar, MessagesAreKeptInDescendingIdOrder)
{
	bar->AttachMessage(Message(), 3, 1);
	bar->AttachMessage(Message(), 1, 1);
	bar->AttachMessage(Message(), 2, 1);
	EXPECT_EQ(LayerIds(1), (std::vector<uint32_t>{3, 2, 1}));
	// Compared unsigned: the largest ids come first.
	bar->AttachMessage(Message(), 0x80000000u, 1);
	EXPECT_EQ(LayerIds(1).front(), 0x80000000u);
}

TEST_F(BaseStatusBar, AnIdReplacesItsMessageInAnyLayer)
{
	DHUDMessage* first = Message();
	bar->AttachMessage(first, 5, 7);
	EXPECT_EQ(LayerIds(0), (std::vector<uint32_t>{5})) << "a layer past the last is layer 0";
	DHUDMessage* second = Message();
	bar->AttachMessage(second, 5, 2);
	EXPECT_TRUE(first->Flags & FlagDestroyed);
	EXPECT_TRUE(LayerIds(0).empty());
	EXPECT_EQ(LayerIds(2), (std::vector<uint32_t>{5}));

	// 0 and 0xFFFFFFFF are shared by any number of messages.
	for (uint32_t id : {0u, 0xFFFFFFFFu})
	{
		DHUDMessage* a = Message();
		DHUDMessage* b = Message();
		bar->AttachMessage(a, id, 1);
		bar->AttachMessage(b, id, 1);
		EXPECT_FALSE(a->Flags & FlagDestroyed);
		EXPECT_EQ(bar->DetachMessage(a), a);
		EXPECT_EQ(bar->DetachMessage(b), b);
	}
	EXPECT_EQ(bar->DetachMessage(5u), second);
	EXPECT_EQ(bar->DetachMessage(5u), nullptr);
}

TEST_F(BaseStatusBar, FinishedMessagesAreDestroyedByTheTick)
{
	DHUDMessage* brief = Message(2 / 35.f);
	DHUDMessage* forever = Message(0);
	bar->AttachMessage(brief, 1, 0);
	bar->AttachMessage(forever, 2, 0);
	bar->CallTick();
	EXPECT_FALSE(brief->Flags & FlagDestroyed);
	bar->CallTick();
	bar->CallTick();
	EXPECT_TRUE(brief->Flags & FlagDestroyed);
	EXPECT_EQ(LayerIds(0), (std::vector<uint32_t>{2}));
	bar->Destroy();
	EXPECT_TRUE(forever->Flags & FlagDestroyed) << "the bar takes its messages with it";
}

TEST_F(BaseStatusBar, TheCrosshairPulseShrinksBackInSevenTics)
{
	bar->FlashCrosshair();
	for (int tic = 0; tic < 6; tic++)
	{
		bar->CallTick();
		EXPECT_GT(bar->CrosshairSize, 1) << tic;
	}
	bar->CallTick();
	EXPECT_DOUBLE_EQ(bar->CrosshairSize, 1);
}

TEST_F(BaseStatusBar, CrosshairsFallBackToTheFirstAndTheSmallOne)
{
	Resize(1024, 768);
	struct Case
	{
		std::vector<const char*> textures;
		const char* expected;
	};
	const Case cases[] = {
		{{"XHAIRB3", "XHAIRB1", "XHAIRS1"}, "XHAIRB3"},
		{{"XHAIRB1", "XHAIRS1"}, "XHAIRB1"},
		{{"XHAIRS1", "XHAIRS3"}, "XHAIRS1"},
	};
	for (const Case& c : cases)
	{
		TexMan.DeleteAll();
		for (const char* name : c.textures)
		{
			AddTexture(name, 8, 8);
		}
		ST_LoadCrosshair(3, true);
		ASSERT_NE(ST_LoadedCrosshair(), nullptr) << c.expected;
		EXPECT_STREQ(ST_LoadedCrosshair()->GetName().GetChars(), c.expected);
		EXPECT_EQ(ST_LoadedCrosshairNumber(), 3);
	}
	ST_LoadCrosshair(0, true);
	EXPECT_EQ(ST_LoadedCrosshair(), nullptr);
}

TEST_F(BaseStatusBar, TheCrosshairTakesTheHealthsColour)
{
	AddTexture("XHAIRS1", 8, 8);
	ST_LoadCrosshair(1, true);
	const int savedHealth = crosshairhealth;
	crosshairhealth = 1;
	struct Case
	{
		int health;
		uint32_t color;
	};
	for (const Case& c : {Case{40, 0xFF7F00}, Case{70, 0x7FFF00}, Case{90, 0x00FF00}, Case{10, 0xFF0000}})
	{
		drawer.Clear();
		ST_DrawCrosshair(c.health, 100, 100, 1, 0);
		const auto quads = Quads();
		ASSERT_EQ(quads.size(), 1u);
		EXPECT_EQ(quads[0].color.d & 0xFFFFFF, c.color) << c.health;
	}
	crosshairhealth = savedHealth;
}

TEST_F(BaseStatusBar, ACSGlobalsAreReadWithinTheirBounds)
{
	GlobalVariables[63] = 1234;
	EXPECT_EQ(nativetest::CallInt(Native("DBaseStatusBar", "GetGlobalACSValue"), {63}), 1234);
	for (int index : {64, -1})
	{
		EXPECT_EQ(AbortOf(Native("DBaseStatusBar", "GetGlobalACSValue"), {index}),
			"VM execution aborted: Out of bounds memory access in ACS VM")
			<< index;
		EXPECT_EQ(AbortOf(Native("DBaseStatusBar", "GetGlobalACSArrayValue"), {index, 0}),
			"VM execution aborted: Out of bounds memory access in ACS VM")
			<< index;
	}
	// A missing element of a global array is made, as 0.
	EXPECT_EQ(nativetest::CallInt(Native("DBaseStatusBar", "GetGlobalACSArrayValue"), {5, 1000}), 0);
	EXPECT_NE(GlobalArrays[5].CheckKey(1000), nullptr);
	P_ClearACSVars(true);
}

TEST_F(BaseStatusBar, MessagesAreSavedWithTheLayersOnlyWhenThereAreAny)
{
	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	bar->SerializeMessages(writer);
	const std::string empty = writer.GetOutput();
	EXPECT_EQ(empty.find("hudmessages"), std::string::npos) << empty;
}

}
