// The help sheet, the text prompt, the what's-new panel and the hint line.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/shared/launcher_fixtures.h"
#include "launcher/help_sheet.h"
#include "launcher/text_field_alert.h"
#include "launcher/whats_new.h"

namespace
{

struct BundleFixture : launchertest::StoreFixture
{
	testsupport::TempDir bundle;
	LauncherPaths paths{(folder.path() / "Documents").string(), bundle.path().string()};
};

TEST(HelpSheetTest, ShowsEitherFileReadAnewEachTime)
{
	BundleFixture fixture;
	int dismissed = 0;
	HelpSheetView sheet(fixture.paths, [&] { dismissed++; });

	// No help file: the sheet still opens, empty.
	HelpSheetView::Content content = sheet.content();
	EXPECT_EQ(sheet.viewMode(), HelpSheetView::ViewMode::help);
	EXPECT_EQ(content.title, "Mirel");
	EXPECT_EQ(content.modeButtonLabel, "What's New?");
	EXPECT_EQ(content.doneButtonLabel, "Done");
	EXPECT_TRUE(content.text.attributedString.empty());
	EXPECT_EQ(content.defaultTextColor, Color::systemGray());
	EXPECT_EQ(content.lineSpacing, 4);

	fixture.bundle.write("ios-help.md", "Help ^[one](colored: 'cyan')\n\nsecond paragraph");
	fixture.bundle.write("whats-new.md", "New in this release");
	sheet.pressModeButton();
	content = sheet.content();
	EXPECT_EQ(content.title, "What's New");
	EXPECT_EQ(content.modeButtonLabel, "Help");
	EXPECT_EQ(PlainText(content.text.attributedString), "New in this release");

	// Back to help, which was written meanwhile: it is read now.
	fixture.bundle.write("ios-help.md", "Help ^[two](colored: 'cyan')\n\nsecond paragraph");
	sheet.pressModeButton();
	content = sheet.content();
	EXPECT_EQ(content.title, "Mirel");
	ASSERT_EQ(content.text.attributedString.size(), 3u);
	EXPECT_EQ(content.text.attributedString[1].text, "two");
	EXPECT_EQ(content.text.attributedString[1].colored, ColoredAttribute::Value::cyan);
	EXPECT_EQ(content.text.attributedString[2].text, "\n\nsecond paragraph");

	EXPECT_EQ(dismissed, 0);
	sheet.pressDone();
	EXPECT_EQ(dismissed, 1);
}

TEST(HelpSheetTest, ShippedFilesShowNoMarkup)
{
	LauncherPaths shipped{"", std::string(VELMOR_SOURCE_DIR) + "/app/launcher/resources"};
	HelpSheetView sheet(shipped, {});
	for (int mode = 0; mode < 2; mode++, sheet.pressModeButton())
	{
		const RichText runs = sheet.content().text.attributedString;
		const std::string shown = PlainText(runs);
		SCOPED_TRACE(sheet.title());
		EXPECT_FALSE(shown.empty());
		EXPECT_EQ(shown.find("colored"), std::string::npos) << shown;
		EXPECT_EQ(shown.find("^["), std::string::npos) << shown;
		EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const ColoredRun& run) { return run.foregroundColor; }));
	}
}

TEST(HelpSheetTest, TheHelpNamesTheGameFolderAndTheNotesTheProgramsVersion)
{
	LauncherPaths shipped{"/home/p/.local/share/velmor", std::string(VELMOR_SOURCE_DIR) + "/app/launcher/resources"};
	HelpSheetView sheet(shipped, {});
	const HelpSheetView::Content help = sheet.content();
	const std::string helpText = PlainText(help.text.attributedString);
	EXPECT_NE(helpText.find("game folder, /home/p/.local/share/velmor "), std::string::npos) << helpText;
	EXPECT_EQ(helpText.find("Files app"), std::string::npos) << "the phone's wording";
	EXPECT_EQ(help.folderPath, "/home/p/.local/share/velmor") << "shown to be copied";
	sheet.pressModeButton();
	const HelpSheetView::Content notes = sheet.content();
	EXPECT_NE(PlainText(notes.text.attributedString).find("What's new in " + ReleaseVersion()), std::string::npos);
	EXPECT_FALSE(notes.folderPath.has_value());

	launchertest::StoreFixture store;
	WhatsNewView panel(shipped, {}, "What's new in %@", store.defaults);
	EXPECT_EQ(PlainText(panel.panel().text.attributedString), "What's new in " + ReleaseVersion());
}

TEST(HelpSheetTest, UnreadableFileShowsTheErrorText)
{
	BundleFixture fixture;
	HelpSheetView sheet(fixture.paths, {});
	fixture.bundle.write("ios-help.md", std::vector<uint8_t>{'a', 0xC3, 0x28, 'b'});
	EXPECT_EQ(PlainText(sheet.content().text.attributedString), "Error loading help file 😖");
	// A folder of that name is no file either.
	std::filesystem::create_directory(fixture.bundle.path() / "whats-new.md");
	sheet.pressModeButton();
	EXPECT_EQ(sheet.text(), "");
	sheet.pressDone(); // no dismiss action: nothing to run
}

struct PromptFixture
{
	Observable<bool> presented{false};
	Observable<std::string> text{"old"};
	std::vector<std::string> saved;
	bool coveredButtonEnabledOnItsOwn = true;

	TextFieldAlert alert(TextFieldAlert::CanSave canSave = {})
	{
		return TextFieldAlert(Binding<bool>::to(presented), "Save configuration", Binding<std::string>::to(text),
			"Name", [this](const std::string& value) { saved.push_back(value); }, std::move(canSave));
	}
};

TEST(TextFieldAlertTest, SaveAndCancelCloseThePanel)
{
	PromptFixture fixture;
	TextFieldAlert alert = fixture.alert();
	EXPECT_FALSE(alert.panel());
	EXPECT_TRUE(alert.coveredViewEnabled());

	fixture.presented.set(true);
	auto panel = alert.panel();
	ASSERT_TRUE(panel);
	EXPECT_EQ(panel->title, "Save configuration");
	EXPECT_EQ(panel->text, "old") << "the field starts with the caller's text";
	EXPECT_EQ(panel->placeholder, "Name");
	EXPECT_TRUE(panel->saveEnabled);
	EXPECT_EQ(panel->frame, (Size{300, 200}));
	EXPECT_FALSE(alert.coveredViewEnabled()) << "the covered controls are off while it shows";
	EXPECT_FALSE(alert.coveredViewEnabled(false));

	// "Save" with an empty field hands the empty text over and closes.
	alert.edit("");
	EXPECT_EQ(fixture.text.get(), "") << "each edit reaches the caller at once";
	alert.pressSave();
	EXPECT_EQ(fixture.saved, std::vector<std::string>{""});
	EXPECT_FALSE(fixture.presented.get());
	EXPECT_TRUE(alert.coveredViewEnabled());
	EXPECT_FALSE(alert.coveredViewEnabled(false)) << "a control that was off stays off";

	// "Cancel" keeps what was typed and calls nothing.
	fixture.presented.set(true);
	alert.edit("My game");
	alert.pressCancel();
	EXPECT_FALSE(fixture.presented.get());
	EXPECT_EQ(fixture.text.get(), "My game");
	EXPECT_EQ(fixture.saved.size(), 1u);
}

TEST(TextFieldAlertTest, SavePredicateHoldsTheButtonBack)
{
	PromptFixture fixture;
	TextFieldAlert alert = fixture.alert([](const std::string& value) { return !value.empty(); });
	fixture.presented.set(true);
	alert.edit("");
	EXPECT_FALSE(alert.panel()->saveEnabled);
	alert.pressSave();
	EXPECT_TRUE(fixture.saved.empty());
	EXPECT_TRUE(fixture.presented.get()) << "a refused save leaves the panel open";
	alert.edit("Doom");
	EXPECT_TRUE(alert.panel()->saveEnabled);
	alert.pressSave();
	EXPECT_EQ(fixture.saved, std::vector<std::string>{"Doom"});
	EXPECT_FALSE(fixture.presented.get());
}

TEST(WhatsNewViewTest, ShowsTheNotesUntilClosedOnce)
{
	BundleFixture fixture;
	int closed = 0;
	{
		WhatsNewView panel(fixture.paths, [&] { closed++; }, {}, fixture.defaults);
		panel.appear();
		EXPECT_EQ(panel.content(), "") << "no release notes: an empty panel";
	}
	fixture.bundle.write("whats-new.md", "^[Thank you](colored: 'green') ^[for your support](colored: 'white') ❤️");
	WhatsNewView panel(fixture.paths, [&] { closed++; }, {}, fixture.defaults);
	panel.appear();
	const WhatsNewView::Panel shown = panel.panel();
	ASSERT_EQ(shown.text.attributedString.size(), 4u);
	EXPECT_EQ(shown.text.attributedString[0].foregroundColor, ColorFor(ColoredAttribute::Value::green));
	EXPECT_EQ(shown.closeLabel, "Close");
	EXPECT_EQ(shown.outlineColor, ColorFor(ColoredAttribute::Value::red));

	panel.pressClose();
	EXPECT_EQ(closed, 1);
	EXPECT_EQ(fixture.defaults.string("whats-new-viewed"), ReleaseVersion());
	// Stored for good: another store on the same file sees it.
	UserDefaults reopened(fixture.storePath);
	EXPECT_EQ(reopened.string("whats-new-viewed"), ReleaseVersion());

	// Without a close action, "Close" only stores the marker.
	fixture.defaults.remove("whats-new-viewed");
	WhatsNewView bare(fixture.paths, {}, {}, fixture.defaults);
	bare.pressClose();
	EXPECT_EQ(closed, 1);
	EXPECT_EQ(fixture.defaults.string("whats-new-viewed"), ReleaseVersion());
}

TEST(WhatsNewViewTest, OnlyAStoredTrueMarkerKeepsTheNotesOut)
{
	BundleFixture fixture;
	fixture.bundle.write("whats-new.md", "notes");
	const struct
	{
		std::optional<PropertyValue> marker;
		std::string shown;
	} cases[] = {
		{std::nullopt, "notes"},
		// Another release's marker is a text, not a yes.
		{PropertyValue("2024.1.0"), "notes"},
		{PropertyValue("YES"), "notes"},
		{PropertyValue(int64_t(1)), "notes"},
		{PropertyValue(false), "notes"},
		{PropertyValue(true), ""},
	};
	for (const auto& test : cases)
	{
		if (test.marker)
			fixture.defaults.set("whats-new-viewed", *test.marker);
		else
			fixture.defaults.remove("whats-new-viewed");
		WhatsNewView panel(fixture.paths, {}, {}, fixture.defaults);
		panel.appear();
		EXPECT_EQ(panel.content(), test.shown) << (test.marker ? int(test.marker->type()) : -1);
	}

	// Unreadable notes leave what the panel was given.
	fixture.defaults.remove("whats-new-viewed");
	fixture.bundle.write("whats-new.md", std::vector<uint8_t>{0xFF, 0xFE});
	WhatsNewView panel(fixture.paths, {}, "given", fixture.defaults);
	panel.appear();
	EXPECT_EQ(panel.content(), "given");
}

TEST(FadingTextViewTest, TextsFollowEachOtherEveryFiveSeconds)
{
	launchertest::StoreFixture fixture;
	FadingTextView hints({"^[one](colored: 'red')", "two", "three"}, fixture.loop);
	hints.appear();
	// The loop's waits move the fake clock on to each due timer, so every
	// step happens at its own time.
	auto runUntil = [&](TimeInterval seconds) {
		while (fixture.clock.elapsed() < seconds - 1e-9)
			fixture.loop.runOnce(seconds - fixture.clock.elapsed());
		fixture.settle();
	};

	runUntil(4.9);
	EXPECT_EQ(hints.currentIndex(), 0u);
	EXPECT_EQ(hints.presentedOpacity(), 1.0);
	EXPECT_EQ(hints.text().attributedString[0].colored, ColoredAttribute::Value::red);

	runUntil(5.0);
	EXPECT_EQ(hints.opacity(), 0.0) << "the fade out starts at the tick";
	EXPECT_EQ(hints.fade().duration, 0.5);
	EXPECT_EQ(hints.presentedOpacity(), 1.0);
	runUntil(5.25);
	EXPECT_NEAR(hints.presentedOpacity(), 0.5, 1e-9) << "half way along the ease-in-out curve";
	EXPECT_EQ(hints.currentIndex(), 0u);

	runUntil(5.5);
	EXPECT_EQ(hints.currentIndex(), 1u);
	EXPECT_EQ(hints.opacity(), 1.0);
	EXPECT_EQ(hints.presentedOpacity(), 0.0) << "the next text starts invisible";
	EXPECT_EQ(PlainText(hints.text().attributedString), "two");
	runUntil(6.0);
	EXPECT_EQ(hints.presentedOpacity(), 1.0);

	const struct
	{
		TimeInterval time;
		size_t index;
	} steps[] = {{10.4, 1}, {10.5, 2}, {15.4, 2}, {15.5, 0}, {20.5, 1}};
	for (const auto& step : steps)
	{
		runUntil(step.time);
		EXPECT_EQ(hints.currentIndex(), step.index) << step.time;
	}
}

TEST(FadingTextViewTest, OneTextFadesOutAndInAgainAndAGoneViewStopsItsTimer)
{
	launchertest::StoreFixture fixture;
	{
		FadingTextView hints({"only"}, fixture.loop);
		hints.appear();
		fixture.clock.advance(5.0);
		fixture.settle();
		EXPECT_EQ(hints.opacity(), 0.0);
		fixture.clock.advance(0.5);
		fixture.settle();
		EXPECT_EQ(hints.currentIndex(), 0u);
		EXPECT_EQ(hints.opacity(), 1.0);
		EXPECT_EQ(fixture.loop.timerCount(), 1u);
	}
	fixture.settle();
	EXPECT_EQ(fixture.loop.timerCount(), 0u);
}

}
