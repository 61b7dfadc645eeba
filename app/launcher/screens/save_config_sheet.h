#pragma once
// The sheet that saves the current selection as a named launch
// configuration: the base game, the add-ons in a load order the user drags
// into place, and the name prompt. A save closes every sheet of the chain
// it was opened in and, half a second later, asks the saved-configurations
// list to light the new row.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher/screens/screen_parts.h"
#include "launcher/sheet_routing.h"
#include "launcher/text_field_alert.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "shared/launcher_view_model.h"

class LauncherConfigSheetView
{
public:
	static constexpr const char* promptTitle = "Enter a name:";
	static constexpr const char* saveLabel = "Save Launch Configuration";
	static constexpr const char* cancelLabel = "Cancel";
	static constexpr const char* listHeading = "External Files (drag to reorder load order):";
	static constexpr const char* emptyListText = "No external files/mods added.";
	// How long after a save the list is asked to light the row.
	static constexpr TimeInterval highlightDelay = 0.5;

	// What the sheet shows, top to bottom.
	struct Content
	{
		ScreenText baseGame;
		ScreenText heading;
		// The add-ons' display names in load order; empty shows the gray
		// empty text instead.
		std::vector<std::string> rows;
		std::optional<ScreenText> emptyText;
		ScreenText saveButton;
		ScreenText cancelButton;
	};

	// presentations: the presenter's chain followed by its own sheet state;
	// dismiss closes this sheet alone.
	LauncherConfigSheetView(LauncherViewModel& viewModel, PresentationChain presentations,
		std::function<void()> dismiss, RunLoop& loop = RunLoop::main(),
		HighlightManager& highlight = HighlightManager::shared());
	LauncherConfigSheetView(const LauncherConfigSheetView&) = delete;
	LauncherConfigSheetView& operator=(const LauncherConfigSheetView&) = delete;

	// Each time the sheet comes on screen: the loaded configuration's name,
	// and a copy of the selected add-ons.
	void appear();

	// Moves the rows at the offsets to just before the row that was at the
	// destination (the end past the last row), keeping their order.
	void move(const std::set<size_t>& offsets, size_t destination);
	void pressSave();
	void pressCancel();
	// The name prompt while it shows; its "Save" stays off while the name is
	// blank.
	std::optional<TextFieldAlert> prompt();
	// The prompt's action.
	void save(const std::string& name);

	Content content() const;
	const std::vector<VelmorFile>& orderedArgs() const { return ordered; }
	bool saveAlertDisplayed() const { return alertShown.get(); }
	const std::string& launcherConfigSaveName() const { return saveName.get(); }
	const PresentationChain& presentations() const { return chain; }

private:
	LauncherViewModel& viewModel;
	PresentationChain chain;
	std::function<void()> dismiss;
	RunLoop& loop;
	HighlightManager& highlight;
	std::vector<VelmorFile> ordered;
	Observable<bool> alertShown{false};
	Observable<std::string> saveName;
};

// Whether a configuration may be saved under the name: not empty once the
// blanks around it are gone.
bool IsUsableConfigName(const std::string& name);
