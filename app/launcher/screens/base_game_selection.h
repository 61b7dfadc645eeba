#pragma once
// The base-game area of the configuration editor: the list of candidate
// base games while none is chosen, and the chosen game with its four
// buttons (choose another, save, launch now, multiplayer) once one is.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/screens/save_config_sheet.h"
#include "launcher/screens/screen_parts.h"
#include "launcher/sheet_routing.h"
#include "multiplayer/multiplayer_sheet.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "shared/colored_text.h"
#include "shared/launcher_view_model.h"


// The size of a base game's title: 24 points while it is the selected base
// game (by display name), 20 otherwise.
double BaseGameTitleSize(const LauncherViewModel& viewModel, const std::string& displayName);

class SelectIWADView
{
public:
	enum class DisplayMode
	{
		games,
		iwads,
		all,
	};
	static constexpr std::array<DisplayMode, 3> allModes = {DisplayMode::games, DisplayMode::iwads, DisplayMode::all};
	static constexpr const char* heading = "Select the base game file:";

	struct Tab
	{
		DisplayMode mode;
		ScreenText label;
		Color background;
		bool selected = false;
	};
	struct Row
	{
		VelmorFile file;
		// The display name in yellow, at the title size.
		ScreenText title;
	};
	struct Content
	{
		ScreenText heading;
		std::vector<Tab> tabs;
		std::vector<Row> rows;
	};

	explicit SelectIWADView(LauncherViewModel& viewModel);

	DisplayMode displayMode() const { return mode; }
	// The candidates the mode shows, by lower-cased display name, stable.
	std::vector<VelmorFile> candidates() const;
	Content content() const;

	void tapTab(DisplayMode tapped) { mode = tapped; }
	// Chooses the file as the base game and takes every add-on of its
	// display name out of the add-on list and the selection.
	void tapRow(const VelmorFile& file);

private:
	LauncherViewModel& viewModel;
	DisplayMode mode = DisplayMode::games;
};

std::string_view DisplayModeLabel(SelectIWADView::DisplayMode mode);

class IWADSelectedView
{
public:
	static constexpr const char* selectedLabel = "Selected";
	static constexpr const char* chooseLabel = "Choose different base game";
	static constexpr const char* saveLabel = "Save Launch Configuration";
	static constexpr const char* launchLabel = "Launch Now without saving";

	struct Content
	{
		ScreenText header;
		ScreenText selected;
		ScreenText chooseButton;
		ScreenText saveButton;
		ScreenText launchButton;
		ColoredText multiplayerButton;
		std::optional<ActiveSheet> sheet;
		std::optional<ScreenAlert> alert;
	};

	// presentations: the chain the editor received.
	IWADSelectedView(LauncherViewModel& viewModel, PresentationChain presentations, VelmorFile selected,
		RunLoop& loop = RunLoop::main());
	~IWADSelectedView();
	IWADSelectedView(const IWADSelectedView&) = delete;
	IWADSelectedView& operator=(const IWADSelectedView&) = delete;

	const VelmorFile& selected() const { return chosen; }
	std::optional<ActiveSheet> activeSheet() const { return sheet.get(); }
	bool showMissingAlert() const { return missingAlert; }
	// The label of the multiplayer button for the view model's choice.
	ColoredText multiplayerLabel() const;
	Content content() const;

	void pressChooseDifferent();
	void pressSave();
	void pressLaunchNow();
	void pressMultiplayer();
	void closeAlert() { missingAlert = false; }
	// The system's dismiss gesture on the sheet that is up.
	void dismissSheet();

	// The sheet up now, made when its case is first asked for and let go
	// once the case is gone; nothing otherwise.
	LauncherConfigSheetView* saveSheet();
	MultiplayerSheetView* multiplayerSheet();

	// The parts the multiplayer sheet is made over: the process's own
	// (registry, status document, local browser, file check) unless set.
	std::function<MultiplayerSheetView::Environment()> multiplayerEnvironment;

private:
	void dropClosedSheets();
	// The sheet's content leaves the screen as the sheet closes, whenever
	// the sheet object itself goes.
	void closeSheet();

	LauncherViewModel& viewModel;
	PresentationChain chain;
	VelmorFile chosen;
	RunLoop& loop;
	Observable<std::optional<ActiveSheet>> sheet;
	bool missingAlert = false;
	std::unique_ptr<LauncherConfigSheetView> saveSheetView;
	std::unique_ptr<MultiplayerSheetView> multiplayerSheetView;
};

// The multiplayer button's mark-up with its one inserted value, the summary;
// no summary for none.
ColoredText MultiplayerButtonLabel(const std::optional<MultiplayerConfig>& config);
