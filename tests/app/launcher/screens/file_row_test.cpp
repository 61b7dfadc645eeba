// The add-on row: its dot, name colour and check mark, the tap, and the
// context menu that files the add-on into a category.

#include <gtest/gtest.h>

#include "launcher/screens/file_row.h"
#include "screens_fixtures.h"

namespace
{

using screenstest::Names;

struct FileRowTest : screenstest::ScreenFixture, testing::Test
{
};

TEST_F(FileRowTest, DotNameAndCheckmarkFollowCategoryAndSelection)
{
	VelmorFile addOn = put("mod.pk3");
	addOn.category.reset();
	viewModel.externalFiles.set({addOn});
	viewModel.selectedExternalFiles.set({addOn});
	int taps = 0;
	MultipleSelectionRow row(addOn, false, [&taps]() { taps++; }, viewModel);
	EXPECT_EQ(row.content().dot, screen::gray());
	EXPECT_EQ(row.content().name, (ScreenText{"mod.pk3", screen::orange(), {}}));
	EXPECT_FALSE(row.content().checkmark.has_value());

	row.chooseCategory(FileCategory::maps);
	MultipleSelectionRow redrawn(viewModel.externalFiles.get()[0], true, [&taps]() { taps++; }, viewModel);
	EXPECT_EQ(redrawn.content().dot, ScreenColor(FileCategory(FileCategory::maps).color()));
	EXPECT_EQ(redrawn.content().name.color, screen::red());
	EXPECT_EQ(redrawn.content().checkmark, Image::systemSymbol("checkmark"));
	EXPECT_EQ(redrawn.content().checkmarkColor, screen::blue());
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"mod.pk3"})) << "the selection stays";
	redrawn.tap();
	EXPECT_EQ(taps, 1);

	EXPECT_EQ(MultipleSelectionRow(named("doom2.wad"), false, {}, viewModel).content().name.text, "DOOM II");
	EXPECT_EQ(MultipleSelectionRow(named("MyMod.PK3"), false, {}, viewModel).content().name.text, "MyMod.PK3");
}

TEST_F(FileRowTest, MenuOffersTheTenCategoriesWithoutAll)
{
	Names labels;
	for (const MultipleSelectionRow::MenuEntry& entry : MultipleSelectionRow::menu())
	{
		labels.push_back(entry.label.text);
		EXPECT_EQ(entry.label.color, ScreenColor(entry.category.color()));
		EXPECT_EQ(entry.dot, entry.label.color);
	}
	EXPECT_EQ(labels, (Names{"Add-Ons", "Total Conversions", "Gameplay", "Maps", "Monsters", "Weapons", "Graphics",
						  "User Interface/HUD", "Audio", "Companions"}));
	EXPECT_EQ(std::string(MultipleSelectionRow::menuTitle), "Assign to category:");
}

}
