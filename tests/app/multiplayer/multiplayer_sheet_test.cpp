// The multiplayer sheet as far as the launcher relies on it: a confirmed
// choice reaches the view model, and the sheet closes.

#include <gtest/gtest.h>

#include "app/launcher/launcher_fixtures.h"
#include "multiplayer/multiplayer_sheet.h"

namespace
{

TEST(MultiplayerSheet, ConfirmWritesTheChoiceOrClearsItAndCloses)
{
	launchertest::StoreFixture store;
	LauncherViewModel viewModel({(store.folder.path() / "D").string(), (store.folder.path() / "B").string()},
		store.defaults, store.loop);
	int closed = 0;
	MultiplayerSheetView sheet(viewModel, [&closed]() { closed++; });
	sheet.confirm(MultiplayerConfig::player("10.0.0.2"));
	EXPECT_EQ(viewModel.multiplayerConfig.get(), MultiplayerConfig::player("10.0.0.2"));
	EXPECT_EQ(closed, 1);
	sheet.confirm(std::nullopt);
	EXPECT_EQ(viewModel.multiplayerConfig.get(), std::nullopt);
	EXPECT_EQ(closed, 2);
}

}
