#pragma once
// The screen on which the user picks a stored layout profile: a search field
// over a list of the profiles' names, "Default" first and in blue, the
// others in cyan; any profile but "Default" is deleted by swiping its row,
// at once and without a question. The owner presents it and dismisses it:
// the screen reports the chosen profile or Cancel and closes nothing itself.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/button_layout_profiles.h"
#include "views/button.h"
#include "views/label.h"

class UserDefaults;

// Whether the text holds the part, both compared by their Unicode case
// folding (so "AR" finds "arena" and "STRASSE" finds "Straße"); an empty part
// is in every text.
bool ContainsIgnoringCase(const std::string& text, const std::string& part);

class SelectProfileView final : public View
{
public:
	static constexpr const char* navigationTitle = "Select a Profile";
	static constexpr const char* searchPlaceholder = "Search...";
	static constexpr const char* cancelTitle = "Cancel";
	static constexpr const char* deleteSymbol = "trash";
	static constexpr double fontSize = 20;
	static constexpr double rowHeight = 44;

	struct SwipeAction
	{
		std::string symbol;
		bool destructive = false;
		std::function<void()> handler;
	};

	// Reads the stored profiles once, from the store given (the
	// application's unless told otherwise).
	explicit SelectProfileView(UserDefaults* store = nullptr);

	std::function<void(const GamepadButtonLayoutProfile&)> onSelect;
	std::function<void()> onCancel;

	const std::string& searchText() const { return search; }
	// What the user typed into the search field.
	void setSearchText(std::string text);
	const std::vector<GamepadButtonLayoutProfile>& profiles() const { return stored; }

	// The profiles shown: those whose names hold the search text (all of
	// them for an empty search), in stored order, with the first named
	// exactly "Default" moved to the front.
	std::vector<GamepadButtonLayoutProfile> filteredProfiles() const;

	const std::shared_ptr<Label>& titleLabel() const { return title; }
	const std::shared_ptr<Label>& searchField() const { return field; }
	const std::shared_ptr<Button>& cancelButton() const { return cancel; }
	// One button per shown profile, in order, named by it.
	const std::vector<std::shared_ptr<Button>>& rows() const { return rowButtons; }
	// The actions on the trailing edge of the profile's row: the trash for
	// any profile but "Default", nothing for that one.
	std::vector<SwipeAction> swipeActions(const std::string& name);
	// The whole row swiped across: its first action runs. False when the row
	// has none or is not shown.
	bool fullSwipe(const std::string& name);

	// Takes the profile out of the store and reads the list again; the
	// last-used name stays.
	void deleteProfileRow(const GamepadButtonLayoutProfile& profile);

	void layoutSubviews() override;

private:
	void rebuildRows();

	UserDefaults* store;
	std::string search;
	std::vector<GamepadButtonLayoutProfile> stored;
	std::shared_ptr<Label> title = std::make_shared<Label>();
	std::shared_ptr<Label> field = std::make_shared<Label>();
	std::shared_ptr<Button> cancel = std::make_shared<Button>();
	std::vector<std::shared_ptr<Button>> rowButtons;
};
