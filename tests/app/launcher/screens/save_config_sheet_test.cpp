// The save-configuration sheet: its base-game line, the dragged load order,
// the name prompt, the save that closes the whole chain and lights the row
// later, and "Cancel".

#include <gtest/gtest.h>

#include "launcher/screens/save_config_sheet.h"
#include "screens_fixtures.h"

namespace
{

using screenstest::Names;

struct SaveSheetTest : screenstest::ScreenFixture, testing::Test
{
	screenstest::Presenter mainScreen;
	Observable<std::optional<ActiveSheet>> selectedViewSheet{ActiveSheet::saveLaunchConfig};
	int dismissed = 0;

	std::unique_ptr<LauncherConfigSheetView> open()
	{
		auto sheet = std::make_unique<LauncherConfigSheetView>(viewModel,
			mainScreen.chain().extended(PresentationChain::SheetBinding::to(selectedViewSheet)),
			[this]() { dismissed++; }, loop);
		sheet->appear();
		return sheet;
	}
};

TEST_F(SaveSheetTest, BaseGameLineNamesTheGameAndNothingIsSavedWithoutOneOrUnderABlankName)
{
	auto sheet = open();
	EXPECT_EQ(sheet->content().baseGame.text, "Base Game: None");
	EXPECT_EQ(sheet->content().emptyText->text, "No external files/mods added.");
	sheet->pressSave();
	ASSERT_TRUE(sheet->prompt().has_value());
	EXPECT_EQ(sheet->prompt()->panel()->title, "Enter a name:");
	sheet->prompt()->edit("Mine");
	sheet->prompt()->pressSave();
	EXPECT_TRUE(viewModel.savedConfigs.get().empty());
	EXPECT_EQ(selectedViewSheet.get(), ActiveSheet::saveLaunchConfig) << "the sheet stays";
	EXPECT_FALSE(sheet->saveAlertDisplayed()) << "the prompt closes";

	viewModel.selectedIWAD.set(named("doom2.wad"));
	sheet = open();
	EXPECT_EQ(sheet->content().baseGame.text, "Base Game: DOOM II");
	viewModel.selectedIWAD.set(named("MyGame.wad"));
	EXPECT_EQ(sheet->content().baseGame.text, "Base Game: MyGame.wad");

	// A name of blanks holds "Save" back, and cannot be saved another way.
	sheet->pressSave();
	sheet->prompt()->edit("   ");
	EXPECT_FALSE(sheet->prompt()->panel()->saveEnabled);
	sheet->prompt()->pressSave();
	EXPECT_TRUE(sheet->saveAlertDisplayed());
	sheet->save(" \t ");
	EXPECT_TRUE(viewModel.savedConfigs.get().empty());
	EXPECT_EQ(selectedViewSheet.get(), ActiveSheet::saveLaunchConfig);
	sheet->prompt()->edit(" x ");
	EXPECT_TRUE(sheet->prompt()->panel()->saveEnabled);
}

TEST_F(SaveSheetTest, RowsMoveByTheListRule)
{
	struct Case
	{
		std::set<size_t> offsets;
		size_t destination;
		Names expected;
	};
	const Case cases[] = {
		{{2}, 0, {"c", "a", "b", "d"}},
		{{0}, 4, {"b", "c", "d", "a"}},
		{{0}, 2, {"b", "a", "c", "d"}},
		{{0, 2}, 4, {"b", "d", "a", "c"}},
		{{1, 3}, 0, {"b", "d", "a", "c"}},
		{{3}, 9, {"a", "b", "c", "d"}},
	};
	for (const Case& test : cases)
	{
		viewModel.selectedExternalFiles.set({named("a"), named("b"), named("c"), named("d")});
		auto sheet = open();
		sheet->move(test.offsets, test.destination);
		EXPECT_EQ(namesOf(sheet->orderedArgs()), test.expected) << "destination " << test.destination;
		EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"a", "b", "c", "d"}));
	}
}

TEST_F(SaveSheetTest, SaveKeepsTheDraggedOrderClosesEverySheetAndLightsTheRowHalfASecondLater)
{
	viewModel.selectedIWAD.set(named("doom2.wad"));
	viewModel.selectedExternalFiles.set({named("a.pk3"), named("b.pk3"), named("c.pk3")});
	auto sheet = open();
	EXPECT_EQ(sheet->content().rows, (Names{"a.pk3", "b.pk3", "c.pk3"}));
	sheet->move({2}, 0);
	sheet->pressSave();
	sheet->prompt()->edit("Mine");
	sheet->prompt()->pressSave();

	const std::optional<LauncherConfig> mine = saved("Mine");
	ASSERT_TRUE(mine.has_value());
	EXPECT_EQ(mine->baseIWADName, "doom2.wad");
	EXPECT_EQ(mine->argumentsByName, (Names{"c.pk3", "a.pk3", "b.pk3"}));
	EXPECT_TRUE(mine->lastRanAt.has_value());
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"a.pk3", "b.pk3", "c.pk3"}));
	EXPECT_EQ(mainScreen.sheet.get(), std::nullopt) << "the editor closes";
	EXPECT_EQ(selectedViewSheet.get(), std::nullopt) << "and the sheet";
	EXPECT_EQ(dismissed, 0);

	clock.advance(0.4);
	settle();
	EXPECT_EQ(HighlightManager::shared().nameToHighlight.get(), std::nullopt);
	clock.advance(0.1);
	settle();
	EXPECT_EQ(HighlightManager::shared().nameToHighlight.get(), "Mine");
}

TEST_F(SaveSheetTest, ALoadedConfigurationOffersItsNameAndIsReplacedCaseSensitively)
{
	const VelmorFile base = put("doom.wad");
	const VelmorFile addOn = put("a.pk3");
	viewModel.saveConfig("Mine", base, {}, Date::fromUnixTime(1000));
	viewModel.setCurrentConfig(*saved("Mine"));
	viewModel.selectedExternalFiles.set({addOn});

	auto sheet = open();
	EXPECT_EQ(sheet->launcherConfigSaveName(), "Mine");
	sheet->pressSave();
	sheet->prompt()->pressCancel();
	sheet->pressSave();
	EXPECT_EQ(sheet->prompt()->panel()->text, "Mine") << "the name stays across a cancel";
	sheet->prompt()->pressSave();
	ASSERT_EQ(viewModel.savedConfigs.get().size(), 1u);
	EXPECT_EQ(saved("Mine")->argumentsByName, (Names{"a.pk3"}));
	EXPECT_GT(saved("Mine")->lastRanAt->unixTime(), 1000);

	mainScreen.sheet.set(ActiveSheet::addLauncherConfig);
	selectedViewSheet.set(ActiveSheet::saveLaunchConfig);
	sheet = open();
	sheet->save("mine");
	EXPECT_EQ(namesOf(viewModel.savedConfigs.get()), (Names{"Mine", "mine"}));
}

TEST_F(SaveSheetTest, CancelClosesOnlyThisSheet)
{
	viewModel.selectedIWAD.set(named("doom.wad"));
	auto sheet = open();
	sheet->pressCancel();
	EXPECT_EQ(dismissed, 1);
	EXPECT_EQ(mainScreen.sheet.get(), ActiveSheet::addLauncherConfig);
	EXPECT_EQ(selectedViewSheet.get(), ActiveSheet::saveLaunchConfig);
	EXPECT_TRUE(viewModel.savedConfigs.get().empty());
}

}
