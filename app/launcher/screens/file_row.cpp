#include "launcher/screens/file_row.h"

MultipleSelectionRow::MultipleSelectionRow(VelmorFile file, bool isSelected, std::function<void()> action,
	LauncherViewModel& viewModel)
	: shown(std::move(file)), selected(isSelected), action(std::move(action)), viewModel(viewModel)
{
}

MultipleSelectionRow::Content MultipleSelectionRow::content() const
{
	Content row;
	row.dot = shown.category ? ScreenColor(shown.category->color()) : screen::gray();
	row.name = {shown.displayName(), selected ? screen::red() : screen::orange(), {}};
	if (selected)
		row.checkmark = Image::systemSymbol(checkmarkSymbol);
	row.checkmarkColor = screen::blue();
	return row;
}

std::vector<MultipleSelectionRow::MenuEntry> MultipleSelectionRow::menu()
{
	std::vector<MenuEntry> entries;
	for (const FileCategory& category : FileCategory::allCases())
	{
		if (category.caseOf() == FileCategory::all)
			continue;
		const Color color = ScreenColor(category.color());
		entries.push_back({category, {category.displayName(), color, {}}, color});
	}
	return entries;
}

void MultipleSelectionRow::tap()
{
	if (action)
		action();
}

void MultipleSelectionRow::chooseCategory(const FileCategory& category)
{
	viewModel.setCategory(shown, category);
}
