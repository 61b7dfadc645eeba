// Sheet routing: chains of presented sheets, the highlight holder and the
// saved-configurations list's sort order.

#include <gtest/gtest.h>

#include "app/shared/launcher_fixtures.h"
#include "launcher/sheet_routing.h"

namespace
{

TEST(PresentationChainTest, ChainClosedFromTheInnermostSheetClosesEverySheetOfIt)
{
	// The main screen holds the editor open; inside it the base-game view
	// holds the save sheet open.
	Observable<std::optional<ActiveSheet>> mainScreen(ActiveSheet::addLauncherConfig);
	Observable<std::optional<ActiveSheet>> baseGameView(ActiveSheet::saveLaunchConfig);
	std::vector<std::string> closed;
	Cancellable mainToken = mainScreen.sink([&](const std::optional<ActiveSheet>& next) {
		if (!next)
			closed.push_back("editor");
	});
	Cancellable viewToken = baseGameView.sink([&](const std::optional<ActiveSheet>& next) {
		if (!next)
			closed.push_back("save sheet");
	});

	const PresentationChain& root = PresentationKey::defaultValue();
	EXPECT_EQ(root.size(), 0u);
	const PresentationChain editorChain = root.extended(Binding<std::optional<ActiveSheet>>::to(mainScreen));
	const PresentationChain saveSheetChain = editorChain.extended(Binding<std::optional<ActiveSheet>>::to(baseGameView));
	EXPECT_EQ(editorChain.size(), 1u);
	ASSERT_EQ(saveSheetChain.size(), 2u);
	EXPECT_EQ(saveSheetChain[1].get(), ActiveSheet::saveLaunchConfig);
	EXPECT_EQ(root.size(), 0u) << "extending makes a new chain";

	saveSheetChain.closeAll();
	EXPECT_FALSE(mainScreen.get());
	EXPECT_FALSE(baseGameView.get());
	EXPECT_EQ(closed, (std::vector<std::string>{"editor", "save sheet"}));
}

TEST(HighlightManagerTest, OneInstanceForTheProcess)
{
	HighlightManager& first = HighlightManager::shared();
	EXPECT_EQ(&first, &HighlightManager::shared());
	first.nameToHighlight.set("Doom");
	EXPECT_EQ(HighlightManager::shared().nameToHighlight.get(), "Doom");
	first.nameToHighlight.set(std::nullopt);
}

TEST(LaunchConfigSortOrderTest, BuiltOnlyFromExactRawValues)
{
	const struct
	{
		const char* text;
		std::optional<LaunchConfigSortOrder> order;
	} cases[] = {
		{"Recent", LaunchConfigSortOrder::recent},
		{"ABC", LaunchConfigSortOrder::alphabetical},
		{"abc", std::nullopt},
		{"recent", std::nullopt},
		{"", std::nullopt},
		{"ABC ", std::nullopt},
	};
	for (const auto& row : cases)
		EXPECT_EQ(LaunchConfigSortOrderFromRawValue(row.text), row.order) << row.text;
	std::vector<std::string_view> labels;
	for (LaunchConfigSortOrder order : AllLaunchConfigSortOrders)
		labels.push_back(RawValue(order));
	EXPECT_EQ(labels, (std::vector<std::string_view>{"Recent", "ABC"}));
}

TEST(LaunchConfigSortOrderTest, StoredOrderReadsBackFromTheStore)
{
	launchertest::StoreFixture fixture;
	fixture.defaults.set(LaunchConfigSortOrderKey, std::string(RawValue(LaunchConfigSortOrder::alphabetical)));
	UserDefaults reopened(fixture.storePath);
	const auto text = reopened.string(LaunchConfigSortOrderKey);
	ASSERT_TRUE(text);
	EXPECT_EQ(LaunchConfigSortOrderFromRawValue(*text), LaunchConfigSortOrder::alphabetical);
}

}
