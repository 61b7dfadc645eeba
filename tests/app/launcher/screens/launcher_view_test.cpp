// The main screen: the stored sort order, the what's-new decision, its three
// sheets (and the empty one), the editor's chain of one binding, the toast
// and the hints that start once.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/screens/launcher_view.h"
#include "launcher/screens/screen_appearance.h"
#include "screens_fixtures.h"

namespace
{

struct LauncherViewTest : screenstest::ScreenFixture, testing::Test
{
	template <typename Screen>
	static Screen* sheetOf(LauncherView& view)
	{
		const auto sheet = view.presentedSheet();
		if (!sheet)
			return nullptr;
		Screen* const* screen = std::get_if<Screen*>(&*sheet);
		return screen != nullptr ? *screen : nullptr;
	}

	void advance(TimeInterval seconds)
	{
		clock.advance(seconds);
		settle();
	}
};

TEST_F(LauncherViewTest, SortOrderIsAlphabeticalOnlyForAStoredABC)
{
	struct Case
	{
		std::optional<std::string> stored;
		LaunchConfigSortOrder expected;
	};
	for (const Case& c : std::vector<Case>{{"ABC", LaunchConfigSortOrder::alphabetical},
			 {"Recent", LaunchConfigSortOrder::recent}, {"abc", LaunchConfigSortOrder::recent},
			 {"", LaunchConfigSortOrder::recent}, {std::nullopt, LaunchConfigSortOrder::recent}})
	{
		if (c.stored)
			defaults.set(LaunchConfigSortOrderKey, PropertyValue(*c.stored));
		else
			defaults.remove(LaunchConfigSortOrderKey);
		LauncherView view(viewModel, defaults, loop);
		EXPECT_EQ(view.launchConfigSortOrder(), c.expected) << c.stored.value_or("(none)");
		EXPECT_EQ(view.configsView().content().sortMode, c.expected);
	}
	EXPECT_EQ(ScreenAppearance::shared().segmentedControlTitleFont, screen::launcherFont(20));
}

TEST_F(LauncherViewTest, WhatsNewShowsUntilClosedForThisRelease)
{
	struct Case
	{
		std::optional<std::string> marker;
		bool resource;
		bool shown;
	};
	for (const Case& c : std::vector<Case>{{ReleaseVersion(), true, false}, {"2024.2.0", true, true},
			 {std::nullopt, true, true}, {std::nullopt, false, false}, {"2024.2.0", false, false}})
	{
		std::filesystem::remove(bundle / "whats-new.md");
		if (c.resource)
			folder.write("Bundle/whats-new.md", "Notes of ^[this](colored: 'red') release");
		if (c.marker)
			defaults.set(WhatsNewView::viewedKey, PropertyValue(*c.marker));
		else
			defaults.remove(WhatsNewView::viewedKey);
		LauncherView view(viewModel, defaults, loop);
		view.appear();
		EXPECT_EQ(view.whatsNewAvailable(), c.shown) << c.marker.value_or("(none)") << " " << c.resource;
		EXPECT_EQ(view.content().whatsNew.has_value(), c.shown);
		if (c.shown)
		{
			EXPECT_EQ(view.whatsNewPanel().content(), "Notes of ^[this](colored: 'red') release");
		}
	}

	folder.write("Bundle/whats-new.md", "Notes");
	defaults.remove(WhatsNewView::viewedKey);
	LauncherView view(viewModel, defaults, loop);
	view.appear();
	ASSERT_TRUE(view.whatsNewAvailable());
	view.whatsNewPanel().pressClose();
	EXPECT_FALSE(view.whatsNewAvailable());
	EXPECT_EQ(defaults.string(WhatsNewView::viewedKey), ReleaseVersion());
	view.appear();
	EXPECT_FALSE(view.whatsNewAvailable());
}

TEST_F(LauncherViewTest, AppearingRescansAndStartsTheHintsOnce)
{
	put("doom2.wad");
	LauncherView view(viewModel, defaults, loop);
	EXPECT_TRUE(viewModel.iWadFiles.get().empty());
	EXPECT_FALSE(view.content().hueAnimation.has_value());
	view.appear();
	EXPECT_EQ(namesOf(viewModel.iWadFiles.get()), (screenstest::Names{"doom2.wad"}));
	const size_t timers = loop.timerCount();
	view.appear();
	EXPECT_EQ(loop.timerCount(), timers) << "a second appearance starts no second hint timer";
	ASSERT_TRUE(view.content().hueAnimation.has_value());
	EXPECT_EQ(view.content().hueAnimation->toValue, 45);
	EXPECT_TRUE(view.content().hueAnimation->autoreverses);

	ASSERT_EQ(view.fadingTexts().size(), 3u);
	EXPECT_EQ(view.fadingTexts()[0], "^[Right-click a configuration to edit or delete it.](colored: 'yellow')");
	EXPECT_TRUE(view.fadingTexts()[1].starts_with("Questions? Chat with the community on [Discord]("));
	advance(FadingTextView::interval);
	advance(FadingTextView::fadeDuration);
	EXPECT_EQ(view.hintLine().currentIndex(), 1u);
}

TEST_F(LauncherViewTest, ButtonsOpenTheirSheetsOneAtATime)
{
	LauncherView view(viewModel, defaults, loop);
	EXPECT_FALSE(view.presentedSheet().has_value());

	view.pressHelp();
	HelpSheetView* help = sheetOf<HelpSheetView>(view);
	ASSERT_NE(help, nullptr);
	EXPECT_EQ(help->viewMode(), HelpSheetView::ViewMode::help);
	help->pressModeButton();
	help->pressDone();
	EXPECT_FALSE(view.activeSheet().has_value());
	EXPECT_FALSE(view.presentedSheet().has_value());

	view.pressGear();
	ControlOptionsView* settings = sheetOf<ControlOptionsView>(view);
	ASSERT_NE(settings, nullptr);
	settings->pressCancel();
	EXPECT_FALSE(view.activeSheet().has_value());

	view.pressHelp();
	help = sheetOf<HelpSheetView>(view);
	ASSERT_NE(help, nullptr);
	EXPECT_EQ(help->viewMode(), HelpSheetView::ViewMode::help) << "each opening starts in help mode";
	view.dismissSheet();

	for (ActiveSheet empty : {ActiveSheet::saveLaunchConfig, ActiveSheet::multiplayer})
	{
		view.sheetBinding().set(empty);
		const auto sheet = view.presentedSheet();
		ASSERT_TRUE(sheet.has_value());
		EXPECT_TRUE(std::holds_alternative<std::monostate>(*sheet));
		EXPECT_TRUE(view.content().sheetShown);
	}
}

TEST_F(LauncherViewTest, PlusOpensTheCreatingEditorWithAChainOfOne)
{
	LauncherView view(viewModel, defaults, loop);
	EXPECT_EQ(view.presentations().size(), 0u);
	view.pressPlus();
	CreateLaunchConfigView* editor = sheetOf<CreateLaunchConfigView>(view);
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->title(), "Create Launch Configuration");
	ASSERT_EQ(editor->presentations().size(), 1u);
	EXPECT_EQ(editor->presentations()[0].get(), ActiveSheet::addLauncherConfig);
	editor->presentations()[0].set(std::nullopt);
	EXPECT_FALSE(view.activeSheet().has_value());
	EXPECT_FALSE(view.presentedSheet().has_value());

	view.pressPlus();
	editor = sheetOf<CreateLaunchConfigView>(view);
	ASSERT_NE(editor, nullptr);
	editor->pressCancel();
	EXPECT_FALSE(view.activeSheet().has_value());
}

TEST_F(LauncherViewTest, PencilLoadsTheEditorAndTheToastLastsTwoSecondsOrUntilTapped)
{
	const VelmorFile base = put("doom2.wad");
	const VelmorFile addOn = put("extra.pk3");
	viewModel.saveConfig("Mine", base, {addOn}, std::nullopt);
	LauncherView view(viewModel, defaults, loop);
	view.appear();
	const std::optional<LauncherConfig> mine = saved("Mine");
	ASSERT_TRUE(mine.has_value());

	view.configsView().pressPencil(*mine);
	CreateLaunchConfigView* editor = view.configsView().editorSheet();
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->title(), "Edit Launch Configuration");
	EXPECT_EQ(viewModel.selectedIWAD.get()->fileName(), "doom2.wad");
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (screenstest::Names{"extra.pk3"}));
	ASSERT_TRUE(view.showToast());
	ASSERT_TRUE(view.content().toast.has_value());
	EXPECT_EQ(view.content().toast->title.text, "Loaded Saved Configuration");
	EXPECT_EQ(view.content().toast->iconColor, screen::green());

	advance(1.9);
	EXPECT_TRUE(view.showToast());
	advance(0.1);
	EXPECT_FALSE(view.showToast());
	EXPECT_FALSE(view.content().toast.has_value());

	// Tapped early: gone at once, and the first toast's timer leaves a
	// second one shown after it its own two seconds.
	view.configsView().pressPencil(*mine);
	advance(1.0);
	view.tapToast();
	EXPECT_FALSE(view.showToast());
	view.configsView().pressPencil(*mine);
	advance(1.5);
	EXPECT_TRUE(view.showToast());
	advance(0.5);
	EXPECT_FALSE(view.showToast());
}

}
