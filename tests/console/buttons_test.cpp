#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/buttons.h"
#include "utility/name.h"
#include "support/print_capture.h"

namespace
{
// One step of a key sequence on a single button: press (true) or release of
// a key, the answer expected and whether the button is down afterwards.
struct KeyStep
{
	bool press;
	int key;
	bool answer;
	bool downAfter;
};

struct KeySequence
{
	const char* label;
	std::vector<KeyStep> steps;
	const char* printed;
};

const KeySequence keySequences[] = {
	{ "press and release", { { true, 5, true, true }, { false, 5, true, false } }, "" },
	{ "same key twice", { { true, 5, true, true }, { true, 5, false, true }, { false, 5, true, false } }, "" },
	{ "two keys hold until the last lets go",
		{ { true, 5, true, true }, { true, 6, false, true }, { false, 5, false, true }, { false, 6, true, false } }, "" },
	{ "release of a key not held", { { true, 5, true, true }, { false, 7, false, true } }, "" },
	{ "release while up", { { false, 7, false, false } }, "" },
	{ "bit 0x8000 is ignored", { { true, 0x8005, true, true }, { false, 5, true, false } }, "" },
	{ "console press is released by the console only",
		{ { true, 0, true, true }, { false, 5, false, true }, { false, 0, true, false } }, "" },
	{ "console press replaces the held keys",
		{ { true, 5, true, true }, { true, 0, false, true }, { false, 5, false, true }, { false, 0, true, false } }, "" },
	{ "console release lets every key go",
		{ { true, 5, true, true }, { true, 6, false, true }, { false, 0, true, false }, { false, 6, false, false } }, "" },
	{ "a seventh key is refused",
		{ { true, 1, true, true }, { true, 2, false, true }, { true, 3, false, true }, { true, 4, false, true },
			{ true, 5, false, true }, { true, 6, false, true }, { true, 7, false, true }, { false, 7, false, true } },
		"More than 6 keys pressed for a single action!\n" },
	{ "a freed place is used again",
		{ { true, 1, true, true }, { true, 2, false, true }, { true, 3, false, true }, { true, 4, false, true },
			{ true, 5, false, true }, { true, 6, false, true }, { false, 3, false, true }, { true, 7, false, true } },
		"" },
};

class ButtonKeys : public ::testing::TestWithParam<KeySequence>
{
};

TEST_P(ButtonKeys, FollowTheHeldKeys)
{
	const KeySequence& sequence = GetParam();
	PrintCapture output;
	FButtonStatus button;
	for (size_t i = 0; i < sequence.steps.size(); i++)
	{
		const KeyStep& step = sequence.steps[i];
		const bool answer = step.press ? button.PressKey(step.key) : button.ReleaseKey(step.key);
		EXPECT_EQ(answer, step.answer) << sequence.label << ", step " << i;
		EXPECT_EQ(button.IsDown, step.downAfter) << sequence.label << ", step " << i;
	}
	EXPECT_EQ(output.Take(), sequence.printed) << sequence.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonKeys, ::testing::ValuesIn(keySequences));

TEST(Buttons, TriggersAreSetByPressAndReleaseAndResetTogether)
{
	FButtonStatus button;
	button.PressKey(3);
	EXPECT_TRUE(button.WentDown);
	EXPECT_FALSE(button.WentUp);
	button.ReleaseKey(9);
	EXPECT_FALSE(button.WentUp);
	button.ReleaseKey(3);
	EXPECT_TRUE(button.WentUp);
}

class ButtonTable : public ::testing::Test
{
protected:
	void SetUp() override
	{
		const char* names[] = { "bt_attack", "bt_use", "bt_strafe" };
		buttonMap.SetButtons(names, 3);
	}
	void TearDown() override { buttonMap.SetButtons(nullptr, 0); }
};

TEST_F(ButtonTable, FindsButtonsByNameWithoutCreatingNames)
{
	struct Lookup
	{
		const char* name;
		int length;
		int index;
	};
	const Lookup lookups[] = {
		{ "bt_attack", -1, 0 },
		{ "BT_USE", -1, 1 },
		{ "bt_strafe_and_more", 9, 2 },
		{ "bt_use", 3, -1 },
		{ "bt_never_named_anywhere", -1, -1 },
		{ nullptr, -1, -1 },
	};
	for (const Lookup& lookup : lookups)
	{
		EXPECT_EQ(buttonMap.FindButtonIndex(lookup.name, lookup.length), lookup.index)
			<< (lookup.name ? lookup.name : "(null)");
	}
	EXPECT_EQ(FName("bt_never_named_anywhere", true), NAME_None);
}

TEST_F(ButtonTable, SetButtonsStartsEveryButtonAfresh)
{
	FButtonStatus* button = buttonMap.GetButton(1);
	button->PressKey(4);
	button->OnPress = [] {};
	const char* names[] = { "bt_use" };
	buttonMap.SetButtons(names, 1);
	EXPECT_FALSE(buttonMap.GetButton(0)->IsDown);
	EXPECT_EQ(buttonMap.GetButton(0)->OnPress, nullptr);
	EXPECT_EQ(buttonMap.FindButtonIndex("bt_use"), 0);
	EXPECT_EQ(buttonMap.FindButtonIndex("bt_attack"), -1);
}

TEST_F(ButtonTable, ListsTheMatchingForms)
{
	struct Listing
	{
		const char* pattern;
		const char* printed;
		int lines;
	};
	const Listing listings[] = {
		{ nullptr, "+bt_attack\n-bt_attack\n+bt_use\n-bt_use\n+bt_strafe\n-bt_strafe\n", 6 },
		{ "+*", "+bt_attack\n+bt_use\n+bt_strafe\n", 3 },
		{ "?BT_U*", "+bt_use\n-bt_use\n", 2 },
		{ "nothing", "", 0 },
	};
	for (const Listing& listing : listings)
	{
		PrintCapture output;
		EXPECT_EQ(buttonMap.ListActionCommands(listing.pattern), listing.lines);
		EXPECT_EQ(output.Take(), listing.printed);
	}
}

TEST_F(ButtonTable, ResetReleasesAllButLockedButtons)
{
	buttonMap.GetButton(0)->PressKey(1);
	buttonMap.GetButton(1)->PressKey(2);
	buttonMap.GetButton(1)->ReleaseLocked = true;
	buttonMap.ResetButtonStates();
	EXPECT_FALSE(buttonMap.GetButton(0)->IsDown);
	EXPECT_EQ(buttonMap.GetButton(0)->HeldKeys[0], 0);
	EXPECT_TRUE(buttonMap.GetButton(1)->IsDown);
	EXPECT_FALSE(buttonMap.GetButton(1)->WentDown);

	buttonMap.GetButton(2)->PressKey(3);
	buttonMap.ResetButtonTriggers();
	EXPECT_TRUE(buttonMap.GetButton(2)->IsDown);
	EXPECT_FALSE(buttonMap.GetButton(2)->WentDown);
}
}

namespace
{
TEST(EngineButtons, TheThirtyTwoActionsListSixtyFourCommands)
{
	const char* names[] = { "am_panleft", "user2", "jump", "right", "zoom", "back", "am_zoomin", "reload",
		"lookdown", "am_zoomout", "user4", "attack", "user1", "klook", "forward", "movedown", "altattack",
		"moveleft", "moveright", "am_panright", "am_panup", "mlook", "crouch", "left", "lookup", "user3", "strafe",
		"am_pandown", "showscores", "speed", "use", "moveup" };
	buttonMap.SetButtons(names, 32);
	PrintCapture output;
	EXPECT_EQ(buttonMap.ListActionCommands(nullptr), 64);
	const std::string all = output.Take();
	EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 64);
	EXPECT_EQ(all.rfind("+am_panleft\n-am_panleft\n+user2\n", 0), 0u);
	EXPECT_EQ(buttonMap.ListActionCommands("+*"), 32);
	output.Take();

	FButtonStatus* forward = buttonMap.FindButton("forward");
	ASSERT_NE(forward, nullptr);
	EXPECT_TRUE(forward->PressKey(17));
	EXPECT_FALSE(forward->PressKey(200));
	EXPECT_FALSE(forward->ReleaseKey(17));
	EXPECT_TRUE(forward->IsDown);
	EXPECT_TRUE(forward->ReleaseKey(200));
	EXPECT_TRUE(forward->WentUp);
	buttonMap.SetButtons(nullptr, 0);
}
}
