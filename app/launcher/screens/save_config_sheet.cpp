#include "launcher/screens/save_config_sheet.h"

#include <algorithm>

LauncherConfigSheetView::LauncherConfigSheetView(LauncherViewModel& viewModel, PresentationChain presentations,
	std::function<void()> dismiss, RunLoop& loop, HighlightManager& highlight)
	: viewModel(viewModel), chain(std::move(presentations)), dismiss(std::move(dismiss)), loop(loop),
	  highlight(highlight)
{
}

void LauncherConfigSheetView::appear()
{
	if (const std::optional<LauncherConfig>& config = viewModel.currentConfig())
		saveName.set(config->name);
	ordered = viewModel.selectedExternalFiles.get();
}

void LauncherConfigSheetView::move(const std::set<size_t>& offsets, size_t destination)
{
	std::vector<VelmorFile> moved;
	std::vector<VelmorFile> kept;
	size_t insertAt = 0;
	for (size_t index = 0; index < ordered.size(); index++)
	{
		if (offsets.contains(index))
		{
			moved.push_back(ordered[index]);
			continue;
		}
		if (index < destination)
			insertAt++;
		kept.push_back(ordered[index]);
	}
	kept.insert(kept.begin() + ptrdiff_t(insertAt), moved.begin(), moved.end());
	ordered = std::move(kept);
}

void LauncherConfigSheetView::pressSave()
{
	alertShown.set(true);
}

void LauncherConfigSheetView::pressCancel()
{
	if (dismiss)
		dismiss();
}

std::optional<TextFieldAlert> LauncherConfigSheetView::prompt()
{
	if (!alertShown.get())
		return std::nullopt;
	return TextFieldAlert(Binding<bool>::to(alertShown), promptTitle, Binding<std::string>::to(saveName), "",
		[this](const std::string& name) { save(name); }, IsUsableConfigName);
}

void LauncherConfigSheetView::save(const std::string& name)
{
	const std::optional<VelmorFile> base = viewModel.selectedIWAD.get();
	if (!base || !IsUsableConfigName(name))
		return;
	viewModel.saveConfig(name, *base, ordered, Date::now());
	// Closes this sheet too: whoever holds it must not use it again until
	// the presenter has let it go.
	chain.closeAll();
	HighlightManager& manager = highlight;
	loop.postAfter(highlightDelay, [&manager, name]() { manager.nameToHighlight.set(name); });
}

LauncherConfigSheetView::Content LauncherConfigSheetView::content() const
{
	Content shown;
	const std::optional<VelmorFile>& base = viewModel.selectedIWAD.get();
	shown.baseGame = {"Base Game: " + (base ? base->displayName() : std::string("None")), screen::yellow(), {}};
	shown.heading = {listHeading, {}, {}};
	for (const VelmorFile& file : ordered)
		shown.rows.push_back(file.displayName());
	if (ordered.empty())
		shown.emptyText = ScreenText{emptyListText, screen::gray(), {}};
	shown.saveButton = {saveLabel, screen::green(), {}};
	shown.cancelButton = {cancelLabel, screen::red(), {}};
	return shown;
}

bool IsUsableConfigName(const std::string& name)
{
	return std::any_of(name.begin(), name.end(), [](char c) {
		return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f';
	});
}
