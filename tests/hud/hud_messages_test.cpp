#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/hud_messages.h"
#include "hud/status_bar.h"
#include "hud_world.h"
#include "objects/serializer.h"

namespace
{

using hudtest::FixedFont;

class HUDMessages : public hudtest::HUDWorld
{
protected:
	// The texts the last draw handed on, with their position and opacity.
	struct DrawnText
	{
		std::u32string text;
		double x, y, opacity;
	};

	std::vector<DrawnText> Texts() const
	{
		std::vector<DrawnText> texts;
		for (const F2DCommand& call : drawer.Commands())
		{
			if (call.type == F2DCommand::Text)
			{
				texts.push_back({call.text, call.x, call.y, call.parms.opacity});
			}
		}
		return texts;
	}

	double DrawnOpacity(DHUDMessageBase* message)
	{
		drawer.Clear();
		message->Draw(400, 0);
		const auto texts = Texts();
		return texts.empty() ? -1 : texts[0].opacity;
	}

	FixedFont font;
};

TEST_F(HUDMessages, AFadeOutMessageHoldsThenFades)
{
	auto* message = new DHUDMessageFadeOut(&font, "fading", 0.5f, 0.5f, 0, 0, CR_RED, 1.f, 0.5f);
	EXPECT_EQ(message->tics, -1);
	EXPECT_EQ(message->holdtics, 35);
	EXPECT_EQ(message->fadeouttics, 17);
	for (int tic = 0; tic < 35; tic++)
	{
		ASSERT_FALSE(message->Tick());
	}
	EXPECT_EQ(message->state, 1) << "still holding at 34";
	EXPECT_DOUBLE_EQ(DrawnOpacity(message), 1);
	EXPECT_FALSE(message->Tick());
	EXPECT_EQ(message->state, 2);
	for (int faded = 0; faded < 17; faded++)
	{
		EXPECT_NEAR(DrawnOpacity(message), (17 - faded) / 17.0, 1e-6) << faded;
		const bool done = message->Tick();
		EXPECT_EQ(done, faded == 16) << faded;
	}
}

TEST_F(HUDMessages, TheOtherKindsStartInTheirOwnState)
{
	auto* fadeIn = new DHUDMessageFadeInOut(&font, "x", 0.5f, 0.5f, 0, 0, CR_RED, 1.f, 0.f, 1.f);
	EXPECT_EQ(fadeIn->state, 1) << "no fade-in starts holding";
	auto* slowIn = new DHUDMessageFadeInOut(&font, "x", 0.5f, 0.5f, 0, 0, CR_RED, 1.f, 1.f, 1.f);
	EXPECT_EQ(slowIn->state, 0);
	slowIn->Tick();
	EXPECT_DOUBLE_EQ(DrawnOpacity(slowIn), 0) << "the fade-in starts transparent";
	auto* typed = new DHUDMessageTypeOnFadeOut(&font, "typed", 0.5f, 0.5f, 0, 0, CR_RED, 0.05f, 1.f, 1.f);
	EXPECT_FLOAT_EQ(typed->typeontime, 1.75f);
	EXPECT_EQ(typed->state, 3);
	auto* instant = new DHUDMessageTypeOnFadeOut(&font, "typed", 0.5f, 0.5f, 0, 0, CR_RED, 0.f, 1.f, 1.f);
	EXPECT_FLOAT_EQ(instant->typeontime, 0.1f);
	auto* blank = new DHUDMessageTypeOnFadeOut(&font, "", 0.5f, 0.5f, 0, 0, CR_RED, 0.05f, 1.f, 1.f);
	EXPECT_TRUE(blank->Tick()) << "nothing to type is done at once";
}

TEST_F(HUDMessages, TypingRevealsOneCharacterPerTypeTimeThenHolds)
{
	auto* typed = new DHUDMessageTypeOnFadeOut(&font, "abcd", 0.5f, 0.5f, 0, 0, CR_RED, 0.05f, 1.f, 1.f);
	// One character a tic.
	typed->typeontime = 1.f;
	typed->Tick();
	EXPECT_EQ(typed->linevisible, 0) << "the first tic reveals nothing";
	for (int i = 1; i <= 4; i++)
	{
		typed->Tick();
		EXPECT_EQ(typed->linevisible, i);
	}
	typed->Tick();
	EXPECT_EQ(typed->state, 3) << "the end of the line costs a step";
	typed->Tick();
	EXPECT_EQ(typed->state, 1);
	EXPECT_EQ(typed->tics, 0);
}

TEST_F(HUDMessages, HUDCoordinatesCarryTheirAlignmentInTheTenths)
{
	const int width = font.StringWidth("wide");
	struct Case
	{
		float x;
		double left;
	};
	const Case cases[] = {
		{160.4f, double(160 - (width >> 1))},
		{0.1f, 0},
		{320.2f, double(320 - width)},
	};
	for (const Case& c : cases)
	{
		drawer.Clear();
		auto* message = new DHUDMessage(&font, "wide", c.x, 100.1f, 320, 200, CR_RED, 1.f);
		message->Draw(400, 0);
		const auto texts = Texts();
		ASSERT_EQ(texts.size(), 1u) << c.x;
		EXPECT_DOUBLE_EQ(texts[0].x, c.left) << c.x;
		EXPECT_DOUBLE_EQ(texts[0].y, 100) << c.x;
	}
	auto* centred = new DHUDMessage(&font, "wide", 160.4f, 100.f, 320, 200, CR_RED, 1.f);
	EXPECT_TRUE(centred->centerx);
	EXPECT_FLOAT_EQ(centred->left, 160.f);
}

TEST_F(HUDMessages, RelativeCoordinatesAreSharesOfTheScreen)
{
	auto* quarter = new DHUDMessage(&font, "x", -0.25f, 0.f, 0, 0, CR_RED, 1.f);
	quarter->Draw(400, 0);
	auto texts = Texts();
	ASSERT_EQ(texts.size(), 1u);
	EXPECT_DOUBLE_EQ(texts[0].x, 160);

	auto* middle = new DHUDMessage(&font, "x", 1.5f, 0.375f, 0, 0, CR_RED, 1.f);
	EXPECT_TRUE(middle->centerx);
	EXPECT_FLOAT_EQ(middle->left, 0.5f);
	EXPECT_TRUE((new DHUDMessage(&font, "x", 4.f, 0.f, 0, 0, CR_RED, 1.f))->centerx);
}

TEST_F(HUDMessages, HiddenWhereTheVisibilityFlagsSay)
{
	auto* message = new DHUDMessage(&font, "x", 0.5f, 0.5f, 0, 0, CR_RED, 1.f);
	message->SetVisibility(1);
	message->Draw(400, 1);
	EXPECT_TRUE(Texts().empty());
	message->Draw(400, 2);
	EXPECT_EQ(Texts().size(), 1u);
}

// Saved and restored through the status bar's layers, as a savegame does.
class HUDMessageSaves : public HUDMessages
{
protected:
	std::string Save(DBaseStatusBar* bar)
	{
		FSerializer writer;
		EXPECT_TRUE(writer.OpenWriter());
		bar->SerializeMessages(writer);
		return writer.GetOutput();
	}

	void Load(DBaseStatusBar* bar, const std::string& json)
	{
		FSerializer reader;
		ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
		reader.ReadObjects(false);
		bar->SerializeMessages(reader);
		reader.Close();
	}
};

TEST_F(HUDMessageSaves, AFadeOutMessageRoundTripsWithItsKeysInOrder)
{
	auto* bar = new DBaseStatusBar;
	auto* message = new DHUDMessageFadeOut(&font, "saved text", 0.5f, 0.25f, 0, 0, CR_GREEN, 1.f, 0.5f);
	for (int tic = 0; tic < 40; tic++)
	{
		message->Tick();
	}
	bar->AttachMessage(message, 0x1234, 2);
	// A second message after it, so that the first has a next to save.
	bar->AttachMessage(new DHUDMessage(&font, "after", 0.5f, 0.5f, 0, 0, CR_RED, 0.f), 1, 2);
	const std::string json = Save(bar);
	size_t last = 0;
	for (const char* key : {"\"next\"", "\"sbarid\"", "\"left\"", "\"top\"", "\"centerx\"", "\"holdtics\"", "\"tics\"",
			 "\"state\"", "\"textcolor\"", "\"sourcetext\"", "\"font\"", "\"hudwidth\"", "\"hudheight\"", "\"nowrap\"",
			 "\"clipx\"", "\"clipy\"", "\"clipwidth\"", "\"clipheight\"", "\"wrapwidth\"", "\"handleaspect\"",
			 "\"visibilityflags\"", "\"style\"", "\"alpha\"", "\"fadeouttics\""})
	{
		const size_t found = json.find(key, last);
		ASSERT_NE(found, std::string::npos) << key << " in " << json;
		last = found;
	}

	auto* loaded = new DBaseStatusBar;
	Load(loaded, json);
	ASSERT_NE(loaded->MessageLayer(2), nullptr);
	auto* restored = dynamic_cast<DHUDMessageFadeOut*>(loaded->MessageLayer(2));
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(restored->sbarid, 0x1234u);
	EXPECT_EQ(restored->state, message->state);
	EXPECT_EQ(restored->tics, message->tics);
	EXPECT_EQ(restored->fadeouttics, 17);
	EXPECT_EQ(restored->textcolor, CR_GREEN);
	EXPECT_STREQ(restored->sourcetext.GetChars(), "saved text");
	EXPECT_EQ(restored->font, &font);
	EXPECT_EQ(restored->linecount, 1) << "the text is broken again on reading";
	ASSERT_NE(restored->next, nullptr);
	EXPECT_EQ(restored->next->sbarid, 1u);
	EXPECT_EQ(loaded->MessageLayer(0), nullptr);
}

TEST_F(HUDMessageSaves, ATypedLinePastTheLastRestartsAtTheFirst)
{
	auto* bar = new DBaseStatusBar;
	auto* typed = new DHUDMessageTypeOnFadeOut(&font, "typed", 0.5f, 0.5f, 0, 0, CR_RED, 0.05f, 1.f, 1.f);
	typed->linevisible = 3;
	bar->AttachMessage(typed, 1, 0);
	std::string json = Save(bar);
	const size_t key = json.find("\"currline\":0");
	ASSERT_NE(key, std::string::npos) << json;
	json.replace(key, 12, "\"currline\":5");

	auto* loaded = new DBaseStatusBar;
	Load(loaded, json);
	auto* restored = dynamic_cast<DHUDMessageTypeOnFadeOut*>(loaded->MessageLayer(0));
	ASSERT_NE(restored, nullptr);
	EXPECT_EQ(restored->currline, 0);
	EXPECT_EQ(restored->linevisible, 0);
	EXPECT_FLOAT_EQ(restored->typeontime, 1.75f);
}

}
