#pragma once
// One row of the editor's add-on list: the add-on's category dot, its name
// red while selected and orange otherwise, a check mark while selected, and
// a context menu that files it into a category. The row keeps no state; the
// editor makes it anew for every frame.

#include <functional>
#include <string>
#include <vector>

#include "launcher/screens/screen_parts.h"
#include "shared/launcher_view_model.h"

class MultipleSelectionRow
{
public:
	static constexpr const char* menuTitle = "Assign to category:";
	static constexpr const char* checkmarkSymbol = "checkmark";
	static constexpr double dotSize = 10;

	struct MenuEntry
	{
		FileCategory category;
		ScreenText label;
		Color dot;
	};
	struct Content
	{
		Color dot;
		ScreenText name;
		// The blue "checkmark" symbol, only while selected.
		std::optional<Image> checkmark;
		Color checkmarkColor;
	};

	// action: the editor's selection toggle for the file.
	MultipleSelectionRow(VelmorFile file, bool isSelected, std::function<void()> action, LauncherViewModel& viewModel);

	const VelmorFile& file() const { return shown; }
	bool isSelected() const { return selected; }
	Content content() const;
	// The context menu's category buttons: every category but "All".
	static std::vector<MenuEntry> menu();

	void tap();
	// A category button of the context menu; the selection stays.
	void chooseCategory(const FileCategory& category);

private:
	VelmorFile shown;
	bool selected;
	std::function<void()> action;
	LauncherViewModel& viewModel;
};
