#pragma once
// The launcher's first screen: the title with the "plus", gear and "Help"
// buttons, the saved configurations, the rotating hints, the what's-new
// panel until it is closed for this release, and the toast that confirms a
// configuration loaded into the editor. It presents the configuration
// editor, the help sheet and the settings, one sheet at a time.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "defaults/user_defaults.h"
#include "launcher/help_sheet.h"
#include "launcher/screens/control_options_view.h"
#include "launcher/screens/launch_config_editor.h"
#include "launcher/screens/saved_configs_list.h"
#include "launcher/screens/screen_parts.h"
#include "launcher/sheet_routing.h"
#include "launcher/whats_new.h"
#include "runloop/cancellable.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "shared/launcher_view_model.h"
#include "views/animation.h"

class LauncherView
{
public:
	static constexpr const char* titleText = "Mirel";
	static constexpr const char* plusSymbol = "plus";
	static constexpr const char* gearSymbol = "gear";
	static constexpr const char* helpLabel = "Help";
	static constexpr const char* toastTitle = "Loaded Saved Configuration";
	static constexpr const char* toastSymbol = "checkmark.circle";
	static constexpr TimeInterval toastDuration = 2.0;
	// The system's large-title text size, which the title takes in the
	// launcher's font.
	static constexpr double largeTitleSize = 34;
	static constexpr TimeInterval gradientDuration = 3.0;
	static constexpr double gradientHueRotation = 45;

	// The address behind "Discord" in the second hint, set when the program
	// is built; with none the word shows as plain text.
	static const char* communityChatAddress();
	// The three hints, in the order shown.
	static std::vector<std::string> hintTexts();

	// What a presented sheet holds: nothing but an empty sheet, or one of
	// the three screens, owned by this screen while it is up.
	using SheetContent = std::variant<std::monostate, CreateLaunchConfigView*, HelpSheetView*, ControlOptionsView*>;

	struct Toast
	{
		Image icon;
		Color iconColor;
		ScreenText title;
	};
	struct Content
	{
		ScreenText title;
		// Bordered, yellow.
		ScreenText plusButton;
		ScreenText gearButton;
		ScreenText helpButton;
		Color buttonContent;
		// Every text without a font of its own.
		Font defaultFont;
		// From red to orange, both at 20%, top-leading to bottom-trailing,
		// with the hue swinging between 0 and 45 degrees.
		Color gradientFrom;
		Color gradientTo;
		std::optional<BasicAnimation> hueAnimation;
		// The what's-new panel, centred in its frame.
		std::optional<WhatsNewView::Panel> whatsNew;
		std::optional<Toast> toast;
		// Present while a sheet is up.
		bool sheetShown = false;
	};

	LauncherView(LauncherViewModel& viewModel, UserDefaults& defaults = UserDefaults::standard(),
		RunLoop& loop = RunLoop::main());
	~LauncherView();
	LauncherView(const LauncherView&) = delete;
	LauncherView& operator=(const LauncherView&) = delete;

	// Each time the screen comes on screen: a rescan, then whether the
	// release notes are shown. The first time also starts the hints and the
	// background's swing.
	void appear();

	Content content() const;

	LaunchConfigSortOrder launchConfigSortOrder() const { return sortOrder.get(); }
	bool showToast() const { return toastShown.get(); }
	bool whatsNewAvailable() const { return whatsNewShown; }
	bool animateGradient() const { return gradientAnimated; }
	std::optional<ActiveSheet> activeSheet() const { return sheet.get(); }
	const PresentationChain& presentations() const { return chain; }
	const std::vector<std::string>& fadingTexts() const { return hints; }

	void pressPlus() { sheet.set(ActiveSheet::addLauncherConfig); }
	void pressGear() { sheet.set(ActiveSheet::settings); }
	void pressHelp() { sheet.set(ActiveSheet::showHelp); }
	// The sheet went away by the system's gesture.
	void dismissSheet() { sheet.set(std::nullopt); }
	// Another screen's way in to this screen's sheet state.
	PresentationChain::SheetBinding sheetBinding();
	// A tap on the toast ends it early.
	void tapToast() { toastShown.set(false); }

	// The sheet up now, made when first asked for after it opened; nothing
	// while no sheet is up.
	std::optional<SheetContent> presentedSheet();

	LauncherConfigsView& configsView() { return configs; }
	FadingTextView& hintLine() { return fadingText; }
	WhatsNewView& whatsNewPanel() { return whatsNew; }

private:
	void toastChanged(bool shown);

	LauncherViewModel& viewModel;
	UserDefaults& defaults;
	RunLoop& loop;
	Observable<LaunchConfigSortOrder> sortOrder;
	Observable<bool> toastShown{false};
	PresentationChain chain;
	Observable<std::optional<ActiveSheet>> sheet;
	bool gradientAnimated = false;
	std::vector<std::string> hints;
	bool whatsNewShown = false;
	bool appeared = false;

	LauncherConfigsView configs;
	FadingTextView fadingText;
	WhatsNewView whatsNew;

	// The sheet's screen, made for the opening that is current.
	struct Presented
	{
		std::optional<ActiveSheet> kind;
		std::unique_ptr<CreateLaunchConfigView> editor;
		std::unique_ptr<HelpSheetView> help;
		std::unique_ptr<ControlOptionsView> settings;
	};
	Presented presented;
	// Set by every change of the sheet state: the next look makes the
	// screen anew, so each opening starts fresh. The old screen is only let
	// go then, never inside its own action that closed it.
	bool sheetChanged = false;
	// Counts the toasts, so that an earlier toast's timer leaves a later one.
	uint64_t toastNumber = 0;
	std::shared_ptr<LauncherView*> self;
	Cancellable sheetWatch;
	Cancellable toastWatch;
};
