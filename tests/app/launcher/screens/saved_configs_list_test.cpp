// The saved-configurations list: its two orders and the search, the stored
// order, a launch from a row, "trash", "pencil", the empty state and the
// light on a configuration just saved.

#include <gtest/gtest.h>

#include "launcher/screens/saved_configs_list.h"
#include "screens_fixtures.h"

namespace
{

using screenstest::Names;

struct SavedListTest : screenstest::ScreenFixture, testing::Test
{
	Observable<bool> showToast{false};
	Observable<LaunchConfigSortOrder> sortMode{LaunchConfigSortOrder::recent};
	LauncherConfigsView list{viewModel, Binding<bool>::to(showToast), Binding<LaunchConfigSortOrder>::to(sortMode), {},
		HighlightManager::shared(), defaults, loop};

	static LauncherConfig config(const std::string& name, std::optional<double> ranAt = std::nullopt)
	{
		LauncherConfig made{name, "doom.wad", {}, std::nullopt};
		if (ranAt)
			made.lastRanAt = Date::fromUnixTime(*ranAt);
		return made;
	}
	Names shown() const { return namesOf(list.shownConfigs()); }
};

TEST_F(SavedListTest, OrdersAndSearch)
{
	struct Case
	{
		std::vector<LauncherConfig> published;
		LaunchConfigSortOrder order;
		std::string search;
		Names expected;
	};
	const double today = 1'700'086'400;
	const double yesterday = today - 86'400;
	const Case cases[] = {
		{{config("alpha", yesterday), config("bravo"), config("charlie", today), config("delta")},
			LaunchConfigSortOrder::recent, "", {"charlie", "alpha", "delta", "bravo"}},
		{{config("a", 5), config("b", 9), config("c", 5)}, LaunchConfigSortOrder::recent, "", {"b", "a", "c"}},
		{{config("beta"), config("Alpha"), config("alpha")}, LaunchConfigSortOrder::alphabetical, "",
			{"Alpha", "alpha", "beta"}},
		{{config("alpha"), config("Alpha")}, LaunchConfigSortOrder::alphabetical, "", {"alpha", "Alpha"}},
		{{config("\xC3\x89t\xC3\xA9"), config("E\xCC\x81" "a"), config("z")}, LaunchConfigSortOrder::alphabetical, "",
			{"z", "E\xCC\x81" "a", "\xC3\x89t\xC3\xA9"}},
		{{config("Final DOOM"), config("Dööm"), config("Doo m"), config("Heretic")}, LaunchConfigSortOrder::alphabetical,
			"doom", {"Dööm", "Final DOOM"}},
		{{config("Final DOOM"), config("Dööm", 3), config("Heretic", 4)}, LaunchConfigSortOrder::recent, "DÖ",
			{"Dööm", "Final DOOM"}},
		{{config("Final DOOM"), config("Dööm"), config("Heretic")}, LaunchConfigSortOrder::alphabetical, " ",
			{"Final DOOM"}},
		{{config("x"), config("y")}, LaunchConfigSortOrder::alphabetical, "", {"x", "y"}},
		{{config("x"), config("y")}, LaunchConfigSortOrder::alphabetical, "q", {}},
	};
	for (const Case& test : cases)
	{
		SavedConfigKeys keys;
		EXPECT_EQ(namesOf(SortedAndFilteredConfigs(test.published, test.order, test.search, keys)), test.expected)
			<< "search '" << test.search << "'";
	}
}

TEST_F(SavedListTest, SortChoiceIsStoredAndTheSearchFieldFilters)
{
	viewModel.saveConfig("b", named("doom.wad"), {}, Date::fromUnixTime(2));
	viewModel.saveConfig("a", named("doom.wad"), {}, Date::fromUnixTime(1));
	EXPECT_EQ(shown(), (Names{"b", "a"}));
	list.chooseSortOrder(LaunchConfigSortOrder::alphabetical);
	EXPECT_EQ(sortMode.get(), LaunchConfigSortOrder::alphabetical);
	EXPECT_EQ(defaults.string(LaunchConfigSortOrderKey), "ABC");
	EXPECT_EQ(shown(), (Names{"a", "b"}));
	list.chooseSortOrder(LaunchConfigSortOrder::recent);
	EXPECT_EQ(defaults.string(LaunchConfigSortOrderKey), "Recent");
	EXPECT_EQ(list.content().sortSegments, (Names{"Recent", "ABC"}));

	list.pressSearch();
	list.editSearch("A");
	EXPECT_EQ(shown(), (Names{"a"}));
	EXPECT_EQ(list.content().searchField, (ScreenText{"A", screen::cyan(), screen::launcherFont(24)}));
	list.editSearch("none");
	EXPECT_TRUE(shown().empty());
	EXPECT_FALSE(list.content().emptyText.has_value()) << "an empty search result shows nothing over the list";
	list.pressSearch();
	EXPECT_EQ(list.searchText(), "");
	EXPECT_EQ(shown(), (Names{"b", "a"}));
	EXPECT_FALSE(list.content().searchField.has_value());

	viewModel.deleteConfigs(viewModel.savedConfigs.get());
	EXPECT_EQ(list.content().emptyText->text, "No saved configurations.");
	EXPECT_EQ(list.content().addButton->text, "Add a Launch Configuration");
}

TEST_F(SavedListTest, TapLaunchesAValidConfigurationOrShowsTheAlert)
{
	const VelmorFile base = put("doom.wad");
	const VelmorFile addOn = put("a.pk3");
	viewModel.saveConfig("gone", named("deleted.wad"), {addOn}, Date::fromUnixTime(50));
	viewModel.saveConfig("good", base, {addOn}, Date::fromUnixTime(10));
	std::vector<std::vector<std::string>> launches;
	viewModel.launchActionClosure = [&](const std::vector<std::string>& words) {
		launches.push_back(words);
		EXPECT_EQ(saved("good")->lastRanAt, Date::fromUnixTime(10)) << "saved again only after the launch";
	};

	list.tapRow(*saved("gone"));
	EXPECT_TRUE(launches.empty());
	ASSERT_TRUE(list.content().alert.has_value());
	EXPECT_EQ(list.content().alert->title, "Cannot launch: Missing or Invalid Files in Launch Configuration");
	EXPECT_EQ(saved("gone")->lastRanAt, Date::fromUnixTime(50));
	EXPECT_EQ(viewModel.selectedIWAD.get()->fileName(), "deleted.wad");
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"a.pk3"}));
	list.closeAlert();
	EXPECT_FALSE(list.showMissingAlert());

	EXPECT_EQ(shown(), (Names{"gone", "good"}));
	list.tapRow(*saved("good"));
	ASSERT_EQ(launches.size(), 1u);
	EXPECT_EQ(launches[0],
		(Names{"-iwad", inDocuments("doom.wad"), "-file", inDocuments("a.pk3"), "+use_joystick", "1", "+logfile",
			inDocuments("logfile.txt")}));
	EXPECT_EQ(shown(), (Names{"good", "gone"}));

	// Without a launch action the tap still loads and saves it again.
	viewModel.launchActionClosure = nullptr;
	const Date before = *saved("good")->lastRanAt;
	list.tapRow(*saved("good"));
	EXPECT_GE(*saved("good")->lastRanAt, before);
}

TEST_F(SavedListTest, TrashPencilAndAddOpenOrDelete)
{
	const VelmorFile base = put("doom.wad");
	viewModel.saveConfig("one", base, {}, std::nullopt);
	viewModel.saveConfig("two", base, {}, std::nullopt);
	list.pressTrash(*saved("one"));
	EXPECT_EQ(namesOf(viewModel.savedConfigs.get()), (Names{"two"}));

	EXPECT_EQ(list.editorSheet(), nullptr);
	list.pressPencil(*saved("two"));
	EXPECT_EQ(list.activeSheet(), ActiveSheet::addLauncherConfig);
	EXPECT_EQ(viewModel.currentConfig()->name, "two");
	EXPECT_EQ(viewModel.selectedIWAD.get()->fileName(), "doom.wad");
	EXPECT_TRUE(showToast.get());
	CreateLaunchConfigView* editor = list.editorSheet();
	ASSERT_NE(editor, nullptr);
	EXPECT_TRUE(editor->isEditing());
	EXPECT_EQ(editor->presentations().size(), 1u);
	editor->pressCancel();
	EXPECT_EQ(list.activeSheet(), std::nullopt);
	EXPECT_EQ(list.editorSheet(), nullptr);

	viewModel.selectedIWAD.set(base);
	list.pressAddConfiguration();
	EXPECT_EQ(list.activeSheet(), ActiveSheet::addLauncherConfig);
	EXPECT_EQ(viewModel.selectedIWAD.get()->fileName(), "doom.wad") << "the selection stays";
}

TEST_F(SavedListTest, ASavedConfigurationIsScrolledToAndLitForASecond)
{
	const VelmorFile base = put("doom.wad");
	viewModel.saveConfig("Other", base, {}, std::nullopt);
	viewModel.saveConfig("Mine", base, {}, std::nullopt);
	said.take();
	const auto labelOf = [this](const std::string& name) {
		for (const LauncherConfigsView::Row& row : list.content().rows)
		{
			if (row.name == name)
				return *row.label.color;
		}
		return Color::clear();
	};

	HighlightManager::shared().nameToHighlight.set("Mine");
	EXPECT_EQ(said.take(), (Names{"List recieved nameToHightlight change to: Mine"}));
	EXPECT_EQ(list.takeScrollTarget(), "Mine");
	EXPECT_EQ(list.takeScrollTarget(), std::nullopt);
	EXPECT_EQ(labelOf("Mine"), screen::red());
	clock.advance(0.2);
	settle();
	EXPECT_EQ(labelOf("Mine"), screen::white());
	EXPECT_EQ(labelOf("Other"), screen::red());
	clock.advance(1.0);
	settle();
	EXPECT_EQ(labelOf("Mine"), screen::red());
	EXPECT_EQ(HighlightManager::shared().nameToHighlight.get(), std::nullopt);

	// A name no row shows waits until its row comes on screen.
	list.pressSearch();
	list.editSearch("Other");
	HighlightManager::shared().nameToHighlight.set("Mine");
	EXPECT_EQ(list.takeScrollTarget(), std::nullopt);
	clock.advance(2.0);
	settle();
	EXPECT_EQ(HighlightManager::shared().nameToHighlight.get(), "Mine");
	list.pressSearch();
	list.rowAppeared("Other");
	EXPECT_FALSE(list.doHighlight());
	list.rowAppeared("Mine");
	EXPECT_EQ(labelOf("Mine"), screen::white());
	clock.advance(1.0);
	settle();
	EXPECT_FALSE(list.doHighlight());
	EXPECT_EQ(HighlightManager::shared().nameToHighlight.get(), std::nullopt);
}

}
