// The profile list over a store of its own: the order and colours of the
// rows, the search by Unicode case folding, swiping rows away and the two
// callbacks.

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/filled_button.h"
#include "controls/select_profile_view.h"
#include "defaults/user_defaults.h"
#include "support/tempdir.h"
#include "views/window.h"

namespace
{

class SelectProfileTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Saved in one go, so that the stored order is the dictionary's.
		GamepadButtonProfileManager::ProfilesByName byName;
		for (const char* name : {"Default", "Arena", "racing"})
			byName[name] = GamepadButtonLayoutProfile{name, {{0, 1, 2}}, {}, {}, 0.5f, Date{10}};
		GamepadButtonProfileManager(store).saveProfiles(byName);
		store.set(GamepadButtonProfileManager::userDefaultsLastUsedKey, "Arena");
	}

	static std::vector<std::string> Names(const std::vector<GamepadButtonLayoutProfile>& profiles)
	{
		std::vector<std::string> names;
		for (const auto& profile : profiles)
			names.push_back(profile.name);
		return names;
	}

	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
};

TEST_F(SelectProfileTest, DefaultComesFirstInBlueAndTheOthersFollowInCyan)
{
	SelectProfileView list(&store);
	std::vector<std::string> others;
	for (const auto& profile : list.profiles())
		if (profile.name != "Default")
			others.push_back(profile.name);
	std::vector<std::string> expected = {"Default"};
	expected.insert(expected.end(), others.begin(), others.end());
	EXPECT_EQ(Names(list.filteredProfiles()), expected);

	ASSERT_EQ(list.rows().size(), 3u);
	EXPECT_EQ(list.rows()[0]->title(), "Default");
	EXPECT_EQ(list.rows()[0]->titleColor(), SystemBlueColor);
	for (size_t i = 1; i < 3; i++)
	{
		EXPECT_EQ(list.rows()[i]->title(), expected[i]);
		EXPECT_EQ(list.rows()[i]->titleColor(), SystemCyanColor);
	}
	EXPECT_EQ(list.titleLabel()->text(), "Select a Profile");
	EXPECT_EQ(list.searchField()->text(), "Search...");
}

TEST_F(SelectProfileTest, TheSearchFoldsCaseAndKeepsDefaultFirst)
{
	struct Case
	{
		const char* search;
		std::vector<std::string> shown;
	};
	const Case cases[] = {
		{"ar", {"Arena"}},
		{"AR", {"Arena"}},
		{"def", {"Default"}},
		{"a", {"Default", "Arena", "racing"}},
		{"zz", {}},
	};
	SelectProfileView list(&store);
	for (const Case& c : cases)
	{
		list.setSearchText(c.search);
		auto shown = Names(list.filteredProfiles());
		if (shown.size() > 1)
			std::sort(shown.begin() + 1, shown.end());
		auto expected = c.shown;
		if (expected.size() > 1)
			std::sort(expected.begin() + 1, expected.end());
		EXPECT_EQ(shown, expected) << c.search;
		EXPECT_EQ(list.rows().size(), c.shown.size()) << c.search;
	}
	// Beyond ASCII, by the full folding.
	EXPECT_TRUE(ContainsIgnoringCase("Straße", "STRASSE"));
	EXPECT_TRUE(ContainsIgnoringCase("ÉCLAIR", "éclair"));
	EXPECT_FALSE(ContainsIgnoringCase("Arena", "racing"));
	EXPECT_TRUE(ContainsIgnoringCase("bad \xff bytes", "BAD"));
}

TEST_F(SelectProfileTest, OnlyRowsOtherThanDefaultSwipeAwayAtOnce)
{
	SelectProfileView list(&store);
	EXPECT_TRUE(list.swipeActions("Default").empty());
	EXPECT_FALSE(list.fullSwipe("Default"));

	const auto actions = list.swipeActions("Arena");
	ASSERT_EQ(actions.size(), 1u);
	EXPECT_EQ(actions[0].symbol, "trash");
	EXPECT_TRUE(actions[0].destructive);
	EXPECT_TRUE(list.fullSwipe("Arena"));

	const auto stored = GamepadButtonProfileManager(store).loadProfilesByName();
	EXPECT_EQ(stored.count("Arena"), 0u);
	EXPECT_EQ(stored.size(), 2u);
	EXPECT_EQ(store.string(GamepadButtonProfileManager::userDefaultsLastUsedKey), "Arena");
	EXPECT_EQ(list.profiles().size(), 2u);
	EXPECT_EQ(list.rows().size(), 2u);
}

TEST_F(SelectProfileTest, RowsAndCancelReachTheCallbacksWhenSet)
{
	auto window = std::make_shared<Window>(Rect(0, 0, 400, 400));
	auto list = std::make_shared<SelectProfileView>(&store);
	list->setFrame(Rect(0, 0, 400, 400));
	window->addSubview(list);
	window->layoutIfNeeded();
	auto tapBoth = [&] {
		for (const std::shared_ptr<Button>& button : {list->rows()[0], list->cancelButton()})
		{
			const Point at = button->convertTo(button->bounds().center(), nullptr);
			window->touchBegan(1, at);
			window->touchEnded(1, at);
		}
	};
	// Without callbacks nothing happens.
	tapBoth();

	std::vector<std::string> chosen;
	int cancelled = 0;
	list->onSelect = [&](const GamepadButtonLayoutProfile& profile) { chosen.push_back(profile.name); };
	list->onCancel = [&] { cancelled++; };
	tapBoth();
	EXPECT_EQ(chosen, std::vector<std::string>{"Default"});
	EXPECT_EQ(cancelled, 1);
}

TEST(SelectProfileEmptyTest, AnUnreadableStoreListsNothing)
{
	testsupport::TempDir folder;
	UserDefaults store{(folder.path() / "mirel-defaults").string(), UserDefaults::Writes::Unsynced};
	store.set(GamepadButtonProfileManager::userDefaultsKey, PropertyValue::Data{1, 2, 3});
	SelectProfileView list(&store);
	EXPECT_TRUE(list.filteredProfiles().empty());
	EXPECT_TRUE(list.rows().empty());
}

}
