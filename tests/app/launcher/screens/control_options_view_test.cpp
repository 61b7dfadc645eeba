// The settings screen: it opens on the stored values, writes every control
// straight into the options model, stores only on "Save" and "Reset",
// configures the audio session only from its switch, and wipes the add-on
// categories only after "Yes".

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/screens/control_options_view.h"
#include "screens_fixtures.h"

namespace
{

struct ControlOptionsViewTest : screenstest::ScreenFixture, testing::Test
{
	ControlOptionsViewModel options{defaults};
	DesktopApplicationIcons icons;
	AudioSession session;
	int dismissed = 0;

	ControlOptionsView open()
	{
		return ControlOptionsView(viewModel, [this]() { dismissed++; }, options, icons, session);
	}

	// The row of that label among the screen's sections.
	template <typename Row>
	static Row rowNamed(ControlOptionsView& screen, const std::string& label)
	{
		for (auto& section : screen.content().sections)
		{
			for (auto& row : section.rows)
			{
				if (auto* found = std::get_if<Row>(&row); found && found->label == label)
					return *found;
			}
		}
		ADD_FAILURE() << "no row " << label;
		std::abort();
	}

	std::optional<float> stored(const char* name) const { return defaults.singleReal(ControlOptionsViewModel::key(name)); }
};

TEST_F(ControlOptionsViewTest, SectionsListTheirRowsInOrder)
{
	ControlOptionsView screen = open();
	const auto shown = screen.content();
	EXPECT_EQ(shown.title, "Settings");
	EXPECT_EQ(shown.resetButton.text, "Reset");
	EXPECT_EQ(shown.saveButton.color, screen::green());
	EXPECT_EQ(shown.cancelButton.color, screen::red());

	std::vector<std::string> headers;
	std::vector<std::string> labels;
	for (const auto& section : shown.sections)
	{
		headers.push_back(section.header.text);
		for (const auto& row : section.rows)
		{
			if (const auto* toggle = std::get_if<OptionsSwitchRow>(&row))
				labels.push_back(toggle->label + (toggle->subtitle ? " (with subtitle)" : ""));
			else if (const auto* slider = std::get_if<OptionsSliderRow>(&row))
				labels.push_back(slider->label);
			else if (const auto* reset = std::get_if<CategoryResetRow>(&row))
				labels.push_back(reset->text.text);
			else
				labels.push_back("icons: " + std::to_string(std::get<AppIconRow>(row).tiles.size()));
		}
	}
	EXPECT_EQ(headers,
		(std::vector<std::string>{"General", "Touch Controls", "Gyroscope", "Game Controller", "Audio", "App Icon"}));
	EXPECT_EQ(labels, (std::vector<std::string>{"Aim Sensitivity", "Show Move/Aim Overlay Guide",
						  "Reset categories for external files", "Haptic Feedback", "Movement Joystick Deadzone",
						  "Enable aiming and dragging with touch buttons (with subtitle)", "Gyroscope Aiming",
						  "Gyroscope Sensitivity", "Invert Y-Axis for Aiming/Right Stick", "Play other audio sources",
						  "icons: 5"}));
	const auto& dragging = std::get<OptionsSwitchRow>(shown.sections[1].rows[2]);
	EXPECT_EQ(dragging.subtitle, "Allows you to fire and aim at the same time by holding down a touch button and "
								 "dragging. Only affects buttons on the aiming side of the screen.");
	EXPECT_FALSE(shown.alert.has_value());
}

TEST_F(ControlOptionsViewTest, SlidersStayInTheirRanges)
{
	struct Case
	{
		const char* label;
		float moved;
		float expected;
	};
	const float nan = std::numeric_limits<float>::quiet_NaN();
	for (const Case& c : std::vector<Case>{{"Aim Sensitivity", 9, 4.0f}, {"Aim Sensitivity", 0.1f, 0.25f},
			 {"Movement Joystick Deadzone", -3, 0}, {"Movement Joystick Deadzone", 41, 40},
			 {"Gyroscope Sensitivity", 1, 2}, {"Gyroscope Sensitivity", 7.5f, 7.5f}, {"Gyroscope Sensitivity", nan, 2}})
	{
		ControlOptionsView screen = open();
		const OptionsSliderRow slider = rowNamed<OptionsSliderRow>(screen, c.label);
		slider.slide(c.moved);
		EXPECT_EQ(slider.sliderValue.get(), c.expected) << c.label << " moved to " << c.moved;
	}
}

TEST_F(ControlOptionsViewTest, CancelStoresNothingAndTheNextOpeningShowsTheStoredValue)
{
	options.aimSensitivity.set(2.0f);
	options.saveSettings();
	{
		ControlOptionsView screen = open();
		rowNamed<OptionsSliderRow>(screen, "Aim Sensitivity").slide(3.5f);
		EXPECT_EQ(options.aimSensitivity.get(), 3.5f) << "a movement counts at once";
		screen.pressCancel();
		EXPECT_EQ(dismissed, 1);
	}
	EXPECT_EQ(stored("aimSensitivity"), 2.0f);
	EXPECT_EQ(options.aimSensitivity.get(), 3.5f) << "kept in memory until the next opening";
	ControlOptionsView again = open();
	EXPECT_EQ(rowNamed<OptionsSliderRow>(again, "Aim Sensitivity").sliderValue.get(), 2.0f);

	rowNamed<OptionsSwitchRow>(again, "Gyroscope Aiming").toggle(false);
	again.pressSave();
	EXPECT_EQ(dismissed, 2);
	EXPECT_EQ(defaults.boolean(ControlOptionsViewModel::key("gyroEnabled")), false);
}

TEST_F(ControlOptionsViewTest, ResetStoresTheSevenDefaultsWithTheMovedDeadzoneAndLeavesTheAudioAlone)
{
	options.aimSensitivity.set(3);
	options.touchControlsOpacity.set(0.3f);
	options.touchControlHapticFeedback.set(false);
	options.enableTouchControlsGuideOverlay.set(false);
	options.controllerInvertYAxis.set(true);
	options.gyroEnabled.set(false);
	options.gyroSensitivity.set(9);
	options.touchButtonDraggingToAim.set(false);
	options.audioSessionSetting.set(AudioSessionSetting::exclusive);
	options.saveSettings();

	ControlOptionsView screen = open();
	rowNamed<OptionsSliderRow>(screen, "Movement Joystick Deadzone").slide(30);
	screen.pressReset();
	EXPECT_EQ(dismissed, 1);
	EXPECT_EQ(stored("aimSensitivity"), 1.4f);
	EXPECT_EQ(stored("touchControlsOpacity"), 0.8f);
	EXPECT_EQ(stored("gyroSensitivity"), 5.0f);
	EXPECT_EQ(stored("touchJoystickDeadzone"), 30.0f);
	for (const char* on : {"touchControlHapticFeedback", "enableTouchControlsGuideOverlay", "gyroEnabled"})
		EXPECT_EQ(defaults.boolean(ControlOptionsViewModel::key(on)), true) << on;
	EXPECT_EQ(defaults.boolean(ControlOptionsViewModel::key("controllerInvertYAxis")), false);
	EXPECT_EQ(defaults.boolean(ControlOptionsViewModel::key("touchButtonDraggingToAim")), false) << "not reset";
	EXPECT_EQ(defaults.string(ControlOptionsViewModel::key("audioSessionSetting")), "exclusive");
	EXPECT_TRUE(session.calls().empty()) << "the session is not configured by a reset";
}

TEST_F(ControlOptionsViewTest, AudioSwitchConfiguresTheSessionAtOnceWithoutStoring)
{
	ControlOptionsView screen = open();
	EXPECT_TRUE(screen.audioSwitch());
	rowNamed<OptionsSwitchRow>(screen, "Play other audio sources").toggle(false);
	EXPECT_EQ(options.audioSessionSetting.get(), AudioSessionSetting::exclusive);
	EXPECT_EQ(session.category(), AudioSession::Category::soloAmbient);
	EXPECT_TRUE(session.isActive());
	screen.setAudioSwitch(true);
	EXPECT_EQ(session.category(), AudioSession::Category::ambient);
	EXPECT_EQ(session.categoryOptions(), AudioSession::mixWithOthers);
	screen.pressCancel();
	EXPECT_FALSE(defaults.string(ControlOptionsViewModel::key("audioSessionSetting")).has_value());
}

TEST_F(ControlOptionsViewTest, CategoriesAreRemovedOnlyAfterYesEvenWhenNoneIsSet)
{
	defaults.set(FileCategoryManager::userDefaultsKey, PropertyValue(std::string("{}")));
	ControlOptionsView screen = open();
	const auto shown = screen.content();
	const auto& row = std::get<CategoryResetRow>(shown.sections[0].rows[2]);
	EXPECT_EQ(row.button.font, screen::launcherFont(28));

	screen.pressResetCategories();
	ASSERT_TRUE(screen.content().alert.has_value());
	EXPECT_EQ(screen.content().alert->title, "Remove category data");
	EXPECT_EQ(screen.content().alert->message, "This will remove the categories that have been applied to all "
											   "external files. Are you sure you want to do this?");
	EXPECT_EQ(screen.content().alert->destructiveLabel, "Yes");
	screen.cancelResetCategories();
	EXPECT_FALSE(screen.showConfirmResetCategories());
	EXPECT_TRUE(defaults.object(FileCategoryManager::userDefaultsKey).has_value());

	screen.pressResetCategories();
	screen.confirmResetCategories();
	EXPECT_FALSE(screen.showConfirmResetCategories());
	EXPECT_FALSE(defaults.object(FileCategoryManager::userDefaultsKey).has_value());
	EXPECT_TRUE(viewModel.categoryManager.categoryMap().empty());
	EXPECT_EQ(dismissed, 0) << "the screen stays";
}

TEST_F(ControlOptionsViewTest, IconTilesMarkTheChoiceAndStayWithoutAlternates)
{
	ControlOptionsView screen = open();
	auto marks = [&screen]() {
		std::vector<std::string> names;
		const auto shown = screen.content();
		for (const AppIconTile& tile : std::get<AppIconRow>(shown.sections[5].rows[0]).tiles)
			names.push_back(tile.label.text + ":" + tile.mark.name);
		return names;
	};
	const std::vector<std::string> primary = {"Modern:checkmark.circle.fill", "Classic:circle", "Zero:circle",
		"Regal:circle", "Obsidian:circle"};
	EXPECT_EQ(marks(), primary);
	screen.tapIcon(AppIconOptions[2]);
	EXPECT_EQ(marks(), primary);
	EXPECT_FALSE(screen.selectedAppIcon().has_value());
}

}
