#include "launcher/screens/launch_config_editor.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/file_manager.h"
#include "launcher/screens/name_keys.h"
#include "shared/diagnostics.h"
#include "shared/known_iwad.h"
#include "shared/lowercase.h"

namespace
{

bool HasName(const std::vector<VelmorFile>& files, std::string_view name)
{
	return std::any_of(files.begin(), files.end(), [name](const VelmorFile& file) { return file.fileName() == name; });
}

std::vector<FileCategory> CategoriesButAll()
{
	std::vector<FileCategory> categories;
	for (const FileCategory& category : FileCategory::allCases())
	{
		if (category.caseOf() != FileCategory::all)
			categories.push_back(category);
	}
	return categories;
}

}

bool SameCategory(const FileCategory& a, const FileCategory& b)
{
	if (a.caseOf() != FileCategory::unknown && b.caseOf() != FileCategory::unknown)
		return a.caseOf() == b.caseOf();
	return a.displayName() == b.displayName();
}

CreateLaunchConfigView::CreateLaunchConfigView(LauncherViewModel& viewModel, bool isEditing,
	PresentationChain presentations, std::function<void()> dismiss, UserDefaults& defaults, RunLoop& loop,
	Haptics haptics)
	: viewModel(viewModel), editing(isEditing), chain(std::move(presentations)), dismiss(std::move(dismiss)),
	  defaults(defaults), loop(loop), haptics(std::move(haptics))
{
	feedbackGenerator = this->haptics.light();
}

CreateLaunchConfigView::~CreateLaunchConfigView() = default;

std::string CreateLaunchConfigView::title() const
{
	return std::string(editing ? "Edit" : "Create") + " Launch Configuration";
}

void CreateLaunchConfigView::appear()
{
	viewModel.loadFiles();
	sorting = LoadFileSortState(defaults);
}

void CreateLaunchConfigView::pressCancel()
{
	viewModel.selectedIWAD.set(std::nullopt);
	viewModel.selectedExternalFiles.set({});
	if (dismiss)
		dismiss();
}

std::string CreateLaunchConfigView::folderNotOpenedText(const std::string& reason)
{
	return "The folder was not opened: " + reason + ". Open it with your file manager at the path above.";
}

void CreateLaunchConfigView::pressImport()
{
	pickerShown = true;
	folderFailure.reset();
}

void CreateLaunchConfigView::closeDocumentPicker()
{
	pickerShown = false;
	folderFailure.reset();
}

std::function<void(const std::string& reason)> CreateLaunchConfigView::folderNotOpenedReport()
{
	std::weak_ptr<int> alive = lifetime;
	return [this, alive](const std::string& reason) {
		if (!alive.expired() && pickerShown)
			folderFailure = reason;
	};
}

void CreateLaunchConfigView::importFiles(const ImportResult& result)
{
	pickerShown = false;
	folderFailure.reset();
	if (result.failure)
	{
		LauncherLog("failure in import file: " + *result.failure);
		return;
	}
	for (const std::string& picked : result.paths)
	{
		const std::string_view name = LastPathComponent(picked);
		std::string error;
		if (!IsPlainFileName(name))
			error = picked + ": not a file name";
		else
			CopyItem(picked, viewModel.paths().inDocuments(name), &error);
		if (!error.empty())
			LauncherLog("file import copy error: " + error);
	}
	viewModel.loadFiles();
}

void CreateLaunchConfigView::tapChip(const FileCategory& category)
{
	if (!SameCategory(viewModel.selectedCategory.get(), category))
		viewModel.selectedCategory.set(category);
}

bool CreateLaunchConfigView::isTargeted(const FileCategory& category)
{
	if (feedbackGenerator)
		feedbackGenerator->impactOccurred();
	return dragOver && SameCategory(*dragOver, category);
}

void CreateLaunchConfigView::setTargeted(const FileCategory& category, bool targeted)
{
	if (targeted)
		dragOver = category;
	else
		dragOver.reset();
}

bool CreateLaunchConfigView::handleDrop(const FileCategory& category, const std::vector<DroppedItem>& items)
{
	std::shared_ptr<ImpactFeedbackGenerator> dropFeedback = haptics.medium();
	if (items.empty() || !items.front().loadText)
		return false;
	RunLoop* mainLoop = &loop;
	std::weak_ptr<int> alive = lifetime;
	items.front().loadText([this, mainLoop, alive, category, dropFeedback](std::optional<std::string> text) {
		mainLoop->post([this, alive, category, dropFeedback, text = std::move(text)]() {
			if (alive.expired())
				return;
			if (text)
			{
				const std::string wanted = CanonicalComposition(*text);
				const std::vector<VelmorFile>& files = viewModel.externalFiles.get();
				const auto found = std::find_if(files.begin(), files.end(), [&wanted](const VelmorFile& file) {
					return CanonicalComposition(file.displayName()) == wanted;
				});
				if (found != files.end())
				{
					viewModel.setCategory(VelmorFile(*found), category);
					if (dropFeedback)
						dropFeedback->impactOccurred();
				}
			}
			dragOver.reset();
		});
	});
	return true;
}

void CreateLaunchConfigView::tapSortMenu(FileSortBy sortBy)
{
	if (sorting.sortBy == sortBy)
		sorting.isAscending = !sorting.isAscending;
	else
		sorting.sortBy = sortBy;
	SaveFileSortState(defaults, sorting);
}

const CreateLaunchConfigView::NameKey& CreateLaunchConfigView::keyFor(const VelmorFile& file) const
{
	const std::string_view name = file.fileName();
	if (const auto found = nameKeys.find(name); found != nameKeys.end())
		return found->second;
	NameKey key{NameSortKey(file.displayName()), KnownIWADNamed(Lowercased(name)).has_value()};
	return nameKeys.emplace(std::string(name), std::move(key)).first->second;
}

std::vector<VelmorFile> CreateLaunchConfigView::visibleFiles() const
{
	const std::vector<VelmorFile>& files = viewModel.externalFiles.get();
	// Names that left the list long ago are let go now and then.
	if (nameKeys.size() > 2 * files.size() + 256)
		nameKeys.clear();
	const FileCategory& filter = viewModel.selectedCategory.get();
	const bool everyCategory = SameCategory(filter, FileCategory::all);
	const std::optional<VelmorFile>& base = viewModel.selectedIWAD.get();

	struct Entry
	{
		const VelmorFile* file;
		const NameKey* key;
	};
	std::vector<Entry> shown;
	shown.reserve(files.size());
	for (const VelmorFile& file : files)
	{
		const NameKey& key = keyFor(file);
		if (key.knownBaseGame)
			continue;
		// The chosen base game is never offered as its own add-on.
		if (base && file.fileName() == base->fileName())
			continue;
		if (!everyCategory && (!file.category || !SameCategory(*file.category, filter)))
			continue;
		shown.push_back({&file, &key});
	}
	const bool ascending = sorting.isAscending;
	if (sorting.sortBy == FileSortBy::date)
	{
		std::stable_sort(shown.begin(), shown.end(), [ascending](const Entry& a, const Entry& b) {
			return ascending ? a.file->fileAddedDate < b.file->fileAddedDate
							 : b.file->fileAddedDate < a.file->fileAddedDate;
		});
	}
	else
	{
		std::stable_sort(shown.begin(), shown.end(), [ascending](const Entry& a, const Entry& b) {
			return ascending ? a.key->sortKey < b.key->sortKey : b.key->sortKey < a.key->sortKey;
		});
	}
	std::vector<VelmorFile> visible;
	visible.reserve(shown.size());
	for (const Entry& entry : shown)
		visible.push_back(*entry.file);
	return visible;
}

std::vector<MultipleSelectionRow> CreateLaunchConfigView::rows()
{
	std::unordered_set<std::string_view> selected;
	for (const VelmorFile& file : viewModel.selectedExternalFiles.get())
		selected.insert(file.fileName());
	std::vector<MultipleSelectionRow> built;
	for (VelmorFile& file : visibleFiles())
	{
		const bool isSelected = selected.contains(file.fileName());
		built.emplace_back(file, isSelected, [this, file]() { toggleSelection(file); }, viewModel);
	}
	return built;
}

void CreateLaunchConfigView::toggleSelection(const VelmorFile& file)
{
	const std::string name(file.fileName());
	if (HasName(viewModel.selectedExternalFiles.get(), name))
	{
		viewModel.selectedExternalFiles.modify([&name](std::vector<VelmorFile>& files) {
			std::erase_if(files, [&name](const VelmorFile& entry) { return entry.fileName() == name; });
		});
		return;
	}
	viewModel.selectedExternalFiles.modify([&file](std::vector<VelmorFile>& files) { files.push_back(file); });
}

void CreateLaunchConfigView::categorize(const FileCategory& category)
{
	viewModel.setCategoryForSelectedFiles(category);
	viewModel.selectedExternalFiles.set({});
}

void CreateLaunchConfigView::syncBaseGameArea()
{
	const std::optional<VelmorFile>& base = viewModel.selectedIWAD.get();
	std::optional<std::string> madeFor;
	if (base)
		madeFor = base->fullPath();
	if (areaBase && *areaBase == madeFor)
		return;
	areaBase = madeFor;
	selectArea.reset();
	selectedArea.reset();
	if (base)
		selectedArea = std::make_unique<IWADSelectedView>(viewModel, chain, *base, loop);
	else
		selectArea = std::make_unique<SelectIWADView>(viewModel);
}

SelectIWADView* CreateLaunchConfigView::selectView()
{
	syncBaseGameArea();
	return selectArea.get();
}

IWADSelectedView* CreateLaunchConfigView::selectedView()
{
	syncBaseGameArea();
	return selectedArea.get();
}

CreateLaunchConfigView::Content CreateLaunchConfigView::content() const
{
	Content shown;
	shown.title = title();
	shown.cancelButton = {cancelLabel, screen::red(), screen::launcherFont()};
	shown.importButton = {importLabel, screen::yellow(), screen::launcherFont()};
	shown.showDocumentPicker = pickerShown;
	shown.gameFolder = viewModel.documentsPath();
	if (folderFailure)
		shown.folderNotOpened = ScreenText{folderNotOpenedText(*folderFailure), screen::red(), {}};
	if (viewModel.iWadFiles.get().empty())
	{
		shown.emptyState = ScreenText{emptyText, {}, {}};
		shown.importFilesButton = ScreenText{importFilesLabel, screen::yellow(), screen::launcherFont()};
		return shown;
	}
	shown.addOnHeading = {addOnHeading, screen::cyan(), {}};
	for (const FileSortBy sortBy : AllFileSortBys)
	{
		const bool current = sortBy == sorting.sortBy;
		SortMenuEntry entry{sortBy, std::string(current ? "✓ " : "") + (sortBy == FileSortBy::name ? "Name" : "Date"),
			{}};
		if (current)
			entry.symbol = Image::systemSymbol(sorting.isAscending ? "arrow.up" : "arrow.down");
		shown.sortMenu.push_back(std::move(entry));
	}
	const FileCategory& filter = viewModel.selectedCategory.get();
	for (const FileCategory& category : FileCategory::allCases())
	{
		const bool selected = SameCategory(filter, category);
		const Color color = ScreenColor(category.color());
		shown.chips.push_back({category, {category.displayName(), selected ? screen::white() : color, {}},
			selected ? color : screen::darkChip(), dragOver && SameCategory(*dragOver, category) ? 1.2 : 1.0});
	}
	const size_t count = viewModel.selectedExternalFiles.get().size();
	if (count > 0)
	{
		SelectionBar bar;
		bar.count = {std::to_string(count) + " file(s) selected", {}, screen::launcherFont(16)};
		bar.categorizeButton = {categorizeLabel, screen::white(), screen::launcherFont(16)};
		bar.categorizeBackground = screen::blue();
		std::vector<FileCategory> categories = CategoriesButAll();
		for (auto category = categories.rbegin(); category != categories.rend(); ++category)
			bar.categorizeMenu.push_back({category->displayName(), ScreenColor(category->color()), {}});
		shown.selectionBar = std::move(bar);
	}
	return shown;
}
