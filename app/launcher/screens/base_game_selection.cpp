#include "launcher/screens/base_game_selection.h"

#include <algorithm>

#include "multiplayer/multiplayer_sheet.h"
#include "shared/diagnostics.h"
#include "shared/file_placement.h"
#include "shared/known_iwad.h"
#include "shared/lowercase.h"

namespace
{

bool IsKnownBaseGameName(const VelmorFile& file)
{
	return KnownIWADNamed(Lowercased(file.fileName())).has_value();
}

bool Shows(SelectIWADView::DisplayMode mode, const VelmorFile& file)
{
	switch (mode)
	{
	case SelectIWADView::DisplayMode::games:
		return IsKnownBaseGameName(file);
	case SelectIWADView::DisplayMode::iwads:
		return !IsKnownBaseGameName(file);
	case SelectIWADView::DisplayMode::all:
		break;
	}
	return true;
}

Color TabColor(SelectIWADView::DisplayMode mode)
{
	switch (mode)
	{
	case SelectIWADView::DisplayMode::games:
		return screen::red();
	case SelectIWADView::DisplayMode::iwads:
		return screen::purple();
	case SelectIWADView::DisplayMode::all:
		break;
	}
	return screen::orange();
}

// Whether the scan would list the file among the add-ons: a Documents file
// by its extension, a bundle file (named bare) by the bundle's rule.
bool ScanListsAsAddOn(const LauncherViewModel& viewModel, const VelmorFile& file)
{
	const std::string_view name = file.fileName();
	if (file.fullPath() == viewModel.paths().inDocuments(name))
		return PlaceDocumentsEntry(name).addOn;
	if (file.fullPath() == name)
		return PlaceBundleEntry(name).addOn;
	return false;
}

}

double BaseGameTitleSize(const LauncherViewModel& viewModel, const std::string& displayName)
{
	const std::optional<VelmorFile>& base = viewModel.selectedIWAD.get();
	return base && base->displayName() == displayName ? 24 : 20;
}

std::string_view DisplayModeLabel(SelectIWADView::DisplayMode mode)
{
	switch (mode)
	{
	case SelectIWADView::DisplayMode::games:
		return "Games";
	case SelectIWADView::DisplayMode::iwads:
		return "IWADs";
	case SelectIWADView::DisplayMode::all:
		break;
	}
	return "All";
}

SelectIWADView::SelectIWADView(LauncherViewModel& viewModel) : viewModel(viewModel)
{
}

std::vector<VelmorFile> SelectIWADView::candidates() const
{
	struct Keyed
	{
		std::string key;
		const VelmorFile* file;
	};
	std::vector<Keyed> kept;
	for (const VelmorFile& file : viewModel.iWadFiles.get())
	{
		if (Shows(mode, file))
			kept.push_back({Lowercased(file.displayName()), &file});
	}
	std::stable_sort(kept.begin(), kept.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
	std::vector<VelmorFile> files;
	files.reserve(kept.size());
	for (const Keyed& entry : kept)
		files.push_back(*entry.file);
	return files;
}

SelectIWADView::Content SelectIWADView::content() const
{
	Content shown;
	shown.heading = {heading, screen::cyan(), {}};
	for (const DisplayMode tab : allModes)
	{
		const bool selected = tab == mode;
		shown.tabs.push_back({tab, {std::string(DisplayModeLabel(tab)), selected ? screen::white() : TabColor(tab), {}},
			selected ? TabColor(tab) : screen::darkChip(), selected});
	}
	for (VelmorFile& file : candidates())
	{
		std::string title = file.displayName();
		const double size = BaseGameTitleSize(viewModel, title);
		shown.rows.push_back({std::move(file), {std::move(title), screen::yellow(), screen::launcherFont(size)}});
	}
	return shown;
}

void SelectIWADView::tapRow(const VelmorFile& file)
{
	LauncherLog("Setting selectedIWad to fullPath: " + file.fullPath());
	viewModel.selectedIWAD.set(file);
	const std::string name = file.displayName();
	const auto sameName = [&name](const VelmorFile& addOn) { return addOn.displayName() == name; };
	viewModel.externalFiles.modify([&](std::vector<VelmorFile>& files) { std::erase_if(files, sameName); });
	// Neither may the selection keep it, or the engine would get the base
	// game again as an add-on.
	const std::vector<VelmorFile>& selection = viewModel.selectedExternalFiles.get();
	if (std::any_of(selection.begin(), selection.end(), sameName))
		viewModel.selectedExternalFiles.modify([&](std::vector<VelmorFile>& files) { std::erase_if(files, sameName); });
}

IWADSelectedView::IWADSelectedView(LauncherViewModel& viewModel, PresentationChain presentations,
	VelmorFile selected, RunLoop& loop)
	: viewModel(viewModel), chain(std::move(presentations)), chosen(std::move(selected)), loop(loop)
{
}

IWADSelectedView::~IWADSelectedView() = default;

ColoredText MultiplayerButtonLabel(const std::optional<MultiplayerConfig>& config)
{
	if (!config)
		return ColoredText::make("^[Multiplayer Options](colored: 'cyan')");
	std::string summary;
	if (const MultiplayerConfig::Host* host = config->asHost())
	{
		summary = std::to_string(host->numPlayers) + "P " + (host->isDeathmatch ? "Deathmatch" : "Co-op") + " Host";
	}
	else
		summary = "Join Game";
	return ColoredText::make("^[Multiplayer: ](colored: 'cyan') ^[%@](colored: 'white')", {summary});
}

ColoredText IWADSelectedView::multiplayerLabel() const
{
	return MultiplayerButtonLabel(viewModel.multiplayerConfig.get());
}

IWADSelectedView::Content IWADSelectedView::content() const
{
	Content shown;
	std::string title = chosen.displayName();
	const double size = BaseGameTitleSize(viewModel, title);
	shown.header = {std::move(title), screen::yellow(), screen::launcherFont(size)};
	shown.selected = {selectedLabel, screen::green(), {}};
	shown.chooseButton = {chooseLabel, {}, {}};
	shown.saveButton = {saveLabel, screen::green(), {}};
	shown.launchButton = {launchLabel, screen::yellow(), {}};
	shown.multiplayerButton = multiplayerLabel();
	shown.sheet = sheet.get();
	if (missingAlert)
		shown.alert = ScreenAlert{CannotLaunchTitle};
	return shown;
}

void IWADSelectedView::pressChooseDifferent()
{
	viewModel.selectedIWAD.set(std::nullopt);
	// Back among the add-ons only when the scan would have put it there, and
	// only once.
	const std::vector<VelmorFile>& addOns = viewModel.externalFiles.get();
	if (ScanListsAsAddOn(viewModel, chosen) && std::find(addOns.begin(), addOns.end(), chosen) == addOns.end())
		viewModel.externalFiles.modify([this](std::vector<VelmorFile>& files) { files.push_back(chosen); });
}

void IWADSelectedView::pressSave()
{
	sheet.set(ActiveSheet::saveLaunchConfig);
}

void IWADSelectedView::pressLaunchNow()
{
	if (!viewModel.validate())
	{
		missingAlert = true;
		return;
	}
	if (viewModel.launchActionClosure)
		viewModel.launchActionClosure(viewModel.arguments());
}

void IWADSelectedView::pressMultiplayer()
{
	sheet.set(ActiveSheet::multiplayer);
}

void IWADSelectedView::dismissSheet()
{
	closeSheet();
}

void IWADSelectedView::closeSheet()
{
	if (multiplayerSheetView)
		multiplayerSheetView->disappear();
	sheet.set(std::nullopt);
}

void IWADSelectedView::dropClosedSheets()
{
	if (sheet.get() != ActiveSheet::saveLaunchConfig)
		saveSheetView.reset();
	if (sheet.get() != ActiveSheet::multiplayer)
		multiplayerSheetView.reset();
}

LauncherConfigSheetView* IWADSelectedView::saveSheet()
{
	dropClosedSheets();
	if (sheet.get() != ActiveSheet::saveLaunchConfig)
		return nullptr;
	if (!saveSheetView)
	{
		saveSheetView = std::make_unique<LauncherConfigSheetView>(viewModel,
			chain.extended(PresentationChain::SheetBinding::to(sheet)), [this]() { sheet.set(std::nullopt); }, loop);
		saveSheetView->appear();
	}
	return saveSheetView.get();
}

MultiplayerSheetView* IWADSelectedView::multiplayerSheet()
{
	dropClosedSheets();
	if (sheet.get() != ActiveSheet::multiplayer)
		return nullptr;
	if (!multiplayerSheetView)
	{
		multiplayerSheetView = std::make_unique<MultiplayerSheetView>(viewModel, [this]() { closeSheet(); },
			multiplayerEnvironment ? multiplayerEnvironment() : MultiplayerSheetView::Environment{});
		multiplayerSheetView->appear();
	}
	return multiplayerSheetView.get();
}
