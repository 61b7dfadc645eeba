#pragma once
// The settings screen: the control, gyroscope and audio options in six
// sections, "Save", "Reset" to the defaults and "Cancel", the application
// icon, and the wiping of the add-on categories behind a confirmation. Every
// control writes straight into the shared options model, so the touch
// controls and the engine see a change at once; only "Save" and "Reset"
// store.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio_session/audio_session.h"
#include "controls/control_options.h"
#include "launcher/screens/screen_parts.h"
#include "runloop/binding.h"
#include "shared/launcher_view_model.h"
#include "views/application_icons.h"

// A switch with its label, and below it an optional smaller subtitle.
struct OptionsSwitchRow
{
	Binding<bool> isOn;
	std::string label;
	std::optional<std::string> subtitle;

	ScreenText labelText() const;
	std::optional<ScreenText> subtitleText() const;
	void toggle(bool on) const { isOn.set(on); }
};

// A continuous slider under its label, tinted red; every movement writes
// the bound setting, never outside min to max.
struct OptionsSliderRow
{
	Binding<float> sliderValue;
	std::string label;
	float min = 0;
	float max = 1;

	ScreenText labelText() const;
	Color tint() const { return screen::red(); }
	void slide(float value) const;
};

// The text, a flexible space and the "Reset" button that asks first.
struct CategoryResetRow
{
	ScreenText text;
	ScreenText button;
};

// One tile of the icon row.
struct AppIconTile
{
	const AppIconOption* option;
	Image preview;
	ScreenText label;
	// "checkmark.circle.fill" on the current choice, "circle" otherwise.
	Image mark;
};

struct AppIconRow
{
	std::vector<AppIconTile> tiles;
};

using OptionsRow = std::variant<OptionsSwitchRow, OptionsSliderRow, CategoryResetRow, AppIconRow>;

// A platform alert: a title, a message, a destructive button and the
// standard cancel button.
struct ConfirmationAlert
{
	std::string title;
	std::string message;
	std::string destructiveLabel;
};

class ControlOptionsView
{
public:
	static constexpr const char* titleText = "Settings";
	static constexpr const char* resetLabel = "Reset";
	static constexpr const char* saveLabel = "Save";
	static constexpr const char* cancelLabel = "Cancel";
	static constexpr const char* resetCategoriesText = "Reset categories for external files";
	static constexpr const char* confirmTitle = "Remove category data";
	static constexpr const char* confirmMessage =
		"This will remove the categories that have been applied to all external files. Are you sure you want to do "
		"this?";
	static constexpr const char* confirmLabel = "Yes";
	static constexpr const char* draggingSubtitle =
		"Allows you to fire and aim at the same time by holding down a touch button and dragging. Only affects "
		"buttons on the aiming side of the screen.";

	struct Section
	{
		ScreenText header;
		std::vector<OptionsRow> rows;
	};
	struct Content
	{
		std::string title;
		// Leading "Reset" in white; trailing "Save" in green, then "Cancel"
		// in red.
		ScreenText resetButton;
		ScreenText saveButton;
		ScreenText cancelButton;
		std::vector<Section> sections;
		std::optional<ConfirmationAlert> alert;
	};

	// Reloads the stored settings, so the screen starts from them. The
	// launcher's model is where the category store lives; dismiss closes
	// the screen.
	ControlOptionsView(LauncherViewModel& launcherViewModel, std::function<void()> dismissClosure,
		ControlOptionsViewModel& viewModel = ControlOptionsViewModel::shared(),
		ApplicationIcons& icons = ApplicationIcons::shared(), AudioSession& session = AudioSession::sharedInstance());

	Content content();

	const std::optional<std::string>& selectedAppIcon() const { return iconChoice.current(); }
	bool showConfirmResetCategories() const { return confirmShown; }

	// On when other audio may play alongside; flipping it sets the setting
	// and configures the session at once, storing nothing.
	bool audioSwitch() const;
	void setAudioSwitch(bool on);

	void pressSave();
	// Seven settings to their defaults, then every setting stored.
	void pressReset();
	void pressCancel();
	void pressResetCategories() { confirmShown = true; }
	// The alert's buttons; either closes it.
	void confirmResetCategories();
	void cancelResetCategories() { confirmShown = false; }
	void tapIcon(const AppIconOption& option) { iconChoice.choose(option); }

private:
	void dismiss() const;

	LauncherViewModel& launcherViewModel;
	std::function<void()> dismissClosure;
	ControlOptionsViewModel& viewModel;
	AudioSession& session;
	AppIconChoice iconChoice;
	bool confirmShown = false;
};
