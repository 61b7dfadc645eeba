#pragma once
// The sheet in which the user puts a launch together: the base-game area
// beside the add-on list with its category chips, sort menu and selection
// bar, and the import of files into the Documents folder. Every choice goes
// straight into the view model (and, for categories, the category store);
// "Cancel" clears the selection and closes the sheet.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/haptics.h"
#include "launcher/screens/base_game_selection.h"
#include "launcher/screens/file_row.h"
#include "launcher/screens/file_sort_state.h"
#include "launcher/screens/screen_parts.h"
#include "launcher/sheet_routing.h"
#include "runloop/run_loop.h"
#include "shared/launcher_view_model.h"

// The editor's haptic taps: the light one read with the chips' drop-target
// flag, and a medium one made for each drop.
struct EditorHaptics
{
	std::function<std::unique_ptr<ImpactFeedbackGenerator>()> light = MakeLightImpactFeedbackGenerator;
	std::function<std::unique_ptr<ImpactFeedbackGenerator>()> medium = MakeMediumImpactFeedbackGenerator;
};

class CreateLaunchConfigView
{
public:
	static constexpr const char* cancelLabel = "Cancel";
	static constexpr const char* importLabel = "Import";
	static constexpr const char* emptyText = "You do not have any valid base game files available.";
	static constexpr const char* importFilesLabel = "Import Files";
	static constexpr const char* addOnHeading = "External Files/Mods";
	static constexpr const char* sortMenuSymbol = "ellipsis.circle";
	static constexpr const char* sortMenuTitle = "Sort By";
	static constexpr const char* categorizeLabel = "Categorize";
	static constexpr const char* importSheetText =
		"Drop the files to import on this window: they are copied into Mirel's game folder. "
		"Or put them there yourself with your file manager:";
	static constexpr const char* openFolderLabel = "Open Folder";
	// The line the import sheet shows when the folder could not be shown.
	static std::string folderNotOpenedText(const std::string& reason);

	using Haptics = EditorHaptics;
	// A dropped item, which loads its text (nothing when it holds none) and
	// reports on any thread.
	struct DroppedItem
	{
		using Completion = std::function<void(std::optional<std::string> text)>;
		std::function<void(Completion)> loadText;
	};
	// What the file-import sheet gives back: its failure, or the picked
	// files' paths.
	struct ImportResult
	{
		std::optional<std::string> failure;
		std::vector<std::string> paths;
	};

	struct Chip
	{
		FileCategory category;
		ScreenText label;
		Color background;
		double scale = 1;
	};
	struct SortMenuEntry
	{
		FileSortBy sortBy;
		// "Name" or "Date", after "✓ " for the current key.
		std::string text;
		// "arrow.up" or "arrow.down", for the current key only.
		std::optional<Image> symbol;
	};
	struct SelectionBar
	{
		ScreenText count;
		ScreenText categorizeButton;
		Color categorizeBackground;
		// The categories but "All", last first.
		std::vector<ScreenText> categorizeMenu;
	};
	struct Content
	{
		std::string title;
		ScreenText cancelButton;
		ScreenText importButton;
		// Only the empty state shows while there is no base-game candidate.
		std::optional<ScreenText> emptyState;
		std::optional<ScreenText> importFilesButton;
		ScreenText addOnHeading;
		std::vector<SortMenuEntry> sortMenu;
		std::vector<Chip> chips;
		std::optional<SelectionBar> selectionBar;
		bool showDocumentPicker = false;
		// The folder the import sheet names and opens: Documents.
		std::string gameFolder;
		// Why "Open Folder" showed no folder, while the sheet is up.
		std::optional<ScreenText> folderNotOpened;
	};

	// presentations: the presenter's chain followed by its own sheet state;
	// dismiss closes this sheet.
	CreateLaunchConfigView(LauncherViewModel& viewModel, bool isEditing, PresentationChain presentations,
		std::function<void()> dismiss, UserDefaults& defaults = UserDefaults::standard(),
		RunLoop& loop = RunLoop::main(), Haptics haptics = {});
	~CreateLaunchConfigView();
	CreateLaunchConfigView(const CreateLaunchConfigView&) = delete;
	CreateLaunchConfigView& operator=(const CreateLaunchConfigView&) = delete;

	bool isEditing() const { return editing; }
	std::string title() const;
	bool showDocumentPicker() const { return pickerShown; }
	const std::optional<FileCategory>& dragOverCategory() const { return dragOver; }
	const FileSortState& sortState() const { return sorting; }
	const PresentationChain& presentations() const { return chain; }

	// Each time the editor comes on screen: a rescan, then the stored order.
	void appear();
	void pressCancel();
	// "Import" and "Import Files".
	void pressImport();
	// The file-import sheet closed without picking.
	void closeDocumentPicker();
	// "Open Folder" showed no folder, for the reason; said in the sheet while
	// it is up. The report may come later, and is dropped once the editor
	// is gone.
	std::function<void(const std::string& reason)> folderNotOpenedReport();
	// The file-import sheet closed, with its result.
	void importFiles(const ImportResult& result);

	void tapChip(const FileCategory& category);
	// The chip's drop-target flag: reading it taps lightly.
	bool isTargeted(const FileCategory& category);
	void setTargeted(const FileCategory& category, bool targeted);
	// Items dropped on the chip; whether the drop is taken.
	bool handleDrop(const FileCategory& category, const std::vector<DroppedItem>& items);

	void tapSortMenu(FileSortBy sortBy);
	// The add-ons the list shows, made anew on each call.
	std::vector<VelmorFile> visibleFiles() const;
	// One row per visible add-on, valid while the editor lives.
	std::vector<MultipleSelectionRow> rows();
	void toggleSelection(const VelmorFile& file);
	// A category of the selection bar's "Categorize" menu.
	void categorize(const FileCategory& category);

	// The base-game area: exactly one of the two is there, by the view
	// model's base game; each is made anew when the base game changes.
	SelectIWADView* selectView();
	IWADSelectedView* selectedView();

	Content content() const;

private:
	struct NameKey
	{
		std::string sortKey;
		bool knownBaseGame = false;
	};
	struct TransparentHash
	{
		using is_transparent = void;
		size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
	};
	const NameKey& keyFor(const VelmorFile& file) const;
	void syncBaseGameArea();

	LauncherViewModel& viewModel;
	bool editing;
	PresentationChain chain;
	std::function<void()> dismiss;
	UserDefaults& defaults;
	RunLoop& loop;
	Haptics haptics;
	std::unique_ptr<ImpactFeedbackGenerator> feedbackGenerator;
	bool pickerShown = false;
	std::optional<std::string> folderFailure;
	std::optional<FileCategory> dragOver;
	FileSortState sorting;
	// Sort keys by file name, made once per name.
	mutable std::unordered_map<std::string, NameKey, TransparentHash, std::equal_to<>> nameKeys;
	// The base game the area was made for, and the area.
	std::optional<std::optional<std::string>> areaBase;
	std::unique_ptr<SelectIWADView> selectArea;
	std::unique_ptr<IWADSelectedView> selectedArea;
	// Gone with the editor: drops that complete later find it so.
	std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};

// Same category: the same case, or, for categories not our own, the same
// name.
bool SameCategory(const FileCategory& a, const FileCategory& b);
