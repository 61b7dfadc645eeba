// The configuration editor: the add-on list's filter and sort with the
// stored sort state, the selection in load order and its bar, "Categorize",
// drops of text on the category chips, the import into Documents, the
// empty state and "Cancel".

#include <gtest/gtest.h>

#include "launcher/screens/launch_config_editor.h"
#include "screens_fixtures.h"
#include "support/tempdir.h"

namespace
{

using screenstest::Names;

struct EditorTest : screenstest::ScreenFixture, testing::Test
{
	screenstest::Presenter mainScreen;
	int lightTaps = 0;
	int mediumTaps = 0;

	std::unique_ptr<CreateLaunchConfigView> open(bool editing = false)
	{
		EditorHaptics haptics;
		haptics.light = [this]() { return std::make_unique<Counting>(lightTaps); };
		haptics.medium = [this]() { return std::make_unique<Counting>(mediumTaps); };
		return std::make_unique<CreateLaunchConfigView>(viewModel, editing, mainScreen.chain(),
			[this]() { mainScreen.sheet.set(std::nullopt); }, defaults, loop, haptics);
	}

	struct Counting final : ImpactFeedbackGenerator
	{
		explicit Counting(int& taps) : taps(taps) {}
		void impactOccurred() override { taps++; }
		int& taps;
	};

	VelmorFile addOn(const std::string& name, std::optional<FileCategory> category, double date = 0)
	{
		VelmorFile file = named(name);
		file.category = std::move(category);
		file.fileAddedDate = Date::fromUnixTime(date);
		return file;
	}

	std::optional<std::string> storedSortState() const
	{
		const std::optional<PropertyValue::Data> data = defaults.data(FileSortStateKey);
		if (!data)
			return std::nullopt;
		return std::string(data->begin(), data->end());
	}

	void store(const std::string& json) { defaults.set(FileSortStateKey, PropertyValue::Data(json.begin(), json.end())); }

	// A dropped item whose text arrives later, from another thread's point
	// of view: only once the run loop turns.
	static CreateLaunchConfigView::DroppedItem text(std::optional<std::string> value)
	{
		return {[value](CreateLaunchConfigView::DroppedItem::Completion done) { done(value); }};
	}
};

TEST_F(EditorTest, SortMenuFlipsOrSwitchesAndTheStateIsStored)
{
	auto editor = open();
	editor->appear();
	EXPECT_EQ(editor->sortState(), (FileSortState{FileSortBy::name, true}));
	const std::pair<FileSortBy, FileSortState> taps[] = {
		{FileSortBy::name, {FileSortBy::name, false}},
		{FileSortBy::date, {FileSortBy::date, false}},
		{FileSortBy::date, {FileSortBy::date, true}},
	};
	for (const auto& [tapped, expected] : taps)
	{
		editor->tapSortMenu(tapped);
		EXPECT_EQ(editor->sortState(), expected);
		EXPECT_EQ(DecodeFileSortState(storedSortState().value_or("")), expected);
	}
	EXPECT_EQ(storedSortState(), R"({"sortBy":{"date":{}},"isAscending":true})");
	viewModel.iWadFiles.set({named("doom.wad")});
	const CreateLaunchConfigView::Content content = editor->content();
	ASSERT_EQ(content.sortMenu.size(), 2u);
	EXPECT_EQ(content.sortMenu[0].text, "Name");
	EXPECT_FALSE(content.sortMenu[0].symbol.has_value());
	EXPECT_EQ(content.sortMenu[1].text, "✓ Date");
	EXPECT_EQ(content.sortMenu[1].symbol, Image::systemSymbol("arrow.up"));

	auto again = open();
	again->appear();
	EXPECT_EQ(again->sortState(), (FileSortState{FileSortBy::date, true}));
}

TEST_F(EditorTest, StoredSortStatesDecodeOnlyInTheirOneShape)
{
	struct Case
	{
		const char* json;
		FileSortState loaded;
		const char* error;
	};
	const Case cases[] = {
		{R"({"sortBy":{"date":{}},"isAscending":false})", {FileSortBy::date, false}, ""},
		{R"({"isAscending":true,"sortBy":{"name":{"x":1}},"other":2})", {FileSortBy::name, true}, ""},
		{R"({"sortBy":{"date":{},"extra":{}},"isAscending":true})", {FileSortBy::date, true}, ""},
		{R"({"sortBy":{"name":{},"date":{}},"isAscending":false})", {}, "Invalid number of keys found, expected one."},
		{R"({"sortBy":{},"isAscending":false})", {}, "Invalid number of keys found, expected one."},
		{R"({"sortBy":{"date":1},"isAscending":false})", {}, "A member has the wrong type."},
		{R"({"sortBy":{"date":{}}})", {}, "A member is missing."},
		{R"({"sortBy":{"date":{}},"isAscending":"no"})", {}, "A member has the wrong type."},
		{R"({"sortBy":{"date":{}},"isAscending":false} x)", {}, "The data is not a JSON object."},
		{"", {}, "The data is not a JSON object."},
	};
	for (const Case& test : cases)
	{
		std::string error;
		const std::optional<FileSortState> decoded = DecodeFileSortState(test.json, &error);
		EXPECT_EQ(error, test.error) << test.json;
		if (decoded)
		{
			EXPECT_EQ(*decoded, test.loaded) << test.json;
		}
		store(test.json);
		EXPECT_EQ(LoadFileSortState(defaults), test.loaded) << test.json;
	}
	defaults.set(FileSortStateKey, PropertyValue("not data"));
	EXPECT_EQ(LoadFileSortState(defaults), FileSortState{});
}

TEST_F(EditorTest, VisibleFilesLeaveBaseGamesOutFilterByCategoryAndSortStably)
{
	viewModel.iWadFiles.set({named("mine.wad")});
	viewModel.externalFiles.set({
		addOn("b.pk3", FileCategory::maps, 30),
		addOn("DOOM2.WAD", FileCategory::maps, 5),
		addOn("Écran.pk3", FileCategory::addOns, 10),
		addOn("A.pk3", std::nullopt, 20),
		addOn("a.pk3", FileCategory::maps, 20),
		addOn("mine.wad", FileCategory::addOns, 1),
		addOn("e\xCC\x81" "cran2.pk3", FileCategory::unknownNamed("Maps"), 40),
	});
	auto editor = open();
	EXPECT_EQ(namesOf(editor->visibleFiles()),
		(Names{"A.pk3", "a.pk3", "b.pk3", "mine.wad", "Écran.pk3", "e\xCC\x81" "cran2.pk3"}))
		<< "by code points, a decomposed é composed first";
	editor->tapSortMenu(FileSortBy::name);
	EXPECT_EQ(namesOf(editor->visibleFiles()),
		(Names{"e\xCC\x81" "cran2.pk3", "Écran.pk3", "mine.wad", "b.pk3", "A.pk3", "a.pk3"}))
		<< "equal keys keep their order either way";
	editor->tapSortMenu(FileSortBy::date);
	EXPECT_EQ(namesOf(editor->visibleFiles()),
		(Names{"e\xCC\x81" "cran2.pk3", "b.pk3", "A.pk3", "a.pk3", "Écran.pk3", "mine.wad"}));
	editor->tapSortMenu(FileSortBy::date);
	EXPECT_EQ(namesOf(editor->visibleFiles()),
		(Names{"mine.wad", "Écran.pk3", "A.pk3", "a.pk3", "b.pk3", "e\xCC\x81" "cran2.pk3"}));

	editor->tapChip(FileCategory::maps);
	EXPECT_EQ(viewModel.selectedCategory.get(), FileCategory(FileCategory::maps));
	EXPECT_EQ(namesOf(editor->visibleFiles()), (Names{"a.pk3", "b.pk3"})) << "no DOOM2.WAD, no add-on without category";
	editor->tapChip(FileCategory::all);

	// The chosen base game is not offered as its own add-on.
	viewModel.selectedIWAD.set(named("mine.wad"));
	EXPECT_EQ(namesOf(editor->visibleFiles()), (Names{"Écran.pk3", "A.pk3", "a.pk3", "b.pk3", "e\xCC\x81" "cran2.pk3"}));

	const CreateLaunchConfigView::Content content = editor->content();
	ASSERT_EQ(content.chips.size(), 11u);
	EXPECT_EQ(content.chips[0].label, (ScreenText{"All", screen::white(), {}}));
	EXPECT_EQ(content.chips[0].background, ScreenColor(FileCategory(FileCategory::all).color()));
	EXPECT_EQ(content.chips[4].label, (ScreenText{"Maps", ScreenColor(FileCategory(FileCategory::maps).color()), {}}));
	EXPECT_EQ(content.chips[4].background, screen::darkChip());
}

TEST_F(EditorTest, SelectionKeepsThePickingOrderAndCategorizeFilesItWhole)
{
	viewModel.iWadFiles.set({named("doom.wad")});
	const VelmorFile p = put("p.pk3");
	const VelmorFile q = put("q.pk3");
	const VelmorFile r = put("r.pk3");
	viewModel.externalFiles.set({p, q, r, VelmorFile::decoded("q.pk3")});
	auto editor = open();
	editor->tapSortMenu(FileSortBy::name);
	const auto tapRow = [&editor](std::string_view name) {
		for (MultipleSelectionRow& row : editor->rows())
		{
			if (row.file().fileName() == name)
			{
				row.tap();
				return;
			}
		}
		ADD_FAILURE() << name << " not listed";
	};
	tapRow("p.pk3");
	tapRow("q.pk3");
	tapRow("r.pk3");
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"p.pk3", "q.pk3", "r.pk3"}));
	EXPECT_EQ(editor->content().selectionBar->count.text, "3 file(s) selected");
	size_t selectedRows = 0;
	for (const MultipleSelectionRow& row : editor->rows())
		selectedRows += row.isSelected() ? 1 : 0;
	EXPECT_EQ(selectedRows, 4u) << "the bundle's q.pk3 shares the name";
	tapRow("q.pk3");
	EXPECT_EQ(namesOf(viewModel.selectedExternalFiles.get()), (Names{"p.pk3", "r.pk3"}));

	const std::optional<CreateLaunchConfigView::SelectionBar> bar = editor->content().selectionBar;
	ASSERT_TRUE(bar.has_value());
	EXPECT_EQ(bar->count, (ScreenText{"2 file(s) selected", {}, screen::launcherFont(16)}));
	EXPECT_EQ(bar->categorizeButton, (ScreenText{"Categorize", screen::white(), screen::launcherFont(16)}));
	Names menu;
	for (const ScreenText& entry : bar->categorizeMenu)
		menu.push_back(entry.text);
	EXPECT_EQ(menu, (Names{"Companions", "Audio", "User Interface/HUD", "Graphics", "Weapons", "Monsters", "Maps",
						"Gameplay", "Total Conversions", "Add-Ons"}));

	editor->categorize(FileCategory::maps);
	EXPECT_TRUE(viewModel.selectedExternalFiles.get().empty());
	EXPECT_FALSE(editor->content().selectionBar.has_value());
	for (const VelmorFile& file : viewModel.externalFiles.get())
	{
		const bool filed = file.fileName() == "p.pk3" || file.fileName() == "r.pk3";
		EXPECT_EQ(file.category, FileCategory(filed ? FileCategory::maps : FileCategory::addOns)) << file.fullPath();
	}
	settle();
	viewModel.categoryManager.loadCategoryMap();
	viewModel.externalFiles.set({put("p.pk3"), put("r.pk3")});
	viewModel.applySavedCategories();
	for (const VelmorFile& file : viewModel.externalFiles.get())
		EXPECT_EQ(file.category, FileCategory(FileCategory::maps)) << "stored: " << file.fullPath();
}

TEST_F(EditorTest, CancelClearsTheSelectionAndCloses)
{
	viewModel.iWadFiles.set({named("doom.wad")});
	viewModel.externalFiles.set({named("a.pk3"), named("b.pk3")});
	auto editor = open();
	editor->selectView()->tapRow(named("doom.wad"));
	editor->toggleSelection(named("a.pk3"));
	editor->toggleSelection(named("b.pk3"));
	editor->pressCancel();
	EXPECT_EQ(viewModel.selectedIWAD.get(), std::nullopt);
	EXPECT_TRUE(viewModel.selectedExternalFiles.get().empty());
	EXPECT_EQ(mainScreen.sheet.get(), std::nullopt);
	EXPECT_EQ(open(false)->title(), "Create Launch Configuration");
	EXPECT_EQ(open(true)->title(), "Edit Launch Configuration");
}

TEST_F(EditorTest, TextDroppedOnAChipFilesTheAddOnOfThatTitle)
{
	viewModel.iWadFiles.set({named("doom.wad")});
	viewModel.externalFiles.set({addOn("doom2.wad", FileCategory::addOns), addOn("Écran.pk3", FileCategory::addOns),
		addOn("DOOM2.WAD", FileCategory::addOns)});
	auto editor = open();
	const FileCategory maps = FileCategory::maps;

	editor->setTargeted(maps, true);
	EXPECT_TRUE(editor->isTargeted(maps));
	EXPECT_FALSE(editor->isTargeted(FileCategory::all));
	EXPECT_EQ(lightTaps, 2);
	EXPECT_EQ(editor->content().chips[4].scale, 1.2);

	EXPECT_TRUE(editor->handleDrop(maps, {text("doom2.wad")}));
	EXPECT_EQ(editor->dragOverCategory(), maps) << "the result comes on the main queue";
	settle();
	EXPECT_EQ(editor->dragOverCategory(), std::nullopt);
	for (const VelmorFile& file : viewModel.externalFiles.get())
		EXPECT_EQ(file.category, FileCategory(FileCategory::addOns)) << "the title is DOOM II, not the file name";
	EXPECT_EQ(mediumTaps, 0);

	struct Case
	{
		std::optional<std::string> dropped;
		std::vector<FileCategory::Case> categories;
		int taps;
	};
	const Case cases[] = {
		{std::nullopt, {FileCategory::addOns, FileCategory::addOns, FileCategory::addOns}, 0},
		{"DOOM II", {FileCategory::maps, FileCategory::addOns, FileCategory::addOns}, 1},
		{"e\xCC\x81" "cran.pk3", {FileCategory::maps, FileCategory::addOns, FileCategory::addOns}, 1},
		{"E\xCC\x81" "cran.pk3", {FileCategory::maps, FileCategory::maps, FileCategory::addOns}, 2},
	};
	for (const Case& test : cases)
	{
		editor->setTargeted(maps, true);
		EXPECT_TRUE(editor->handleDrop(maps, {text(test.dropped), text("DOOM2.WAD")}));
		settle();
		EXPECT_EQ(editor->dragOverCategory(), std::nullopt);
		std::vector<FileCategory::Case> categories;
		for (const VelmorFile& file : viewModel.externalFiles.get())
			categories.push_back(file.category->caseOf());
		EXPECT_EQ(categories, test.categories) << test.dropped.value_or("(nothing)");
		EXPECT_EQ(mediumTaps, test.taps);
	}

	editor->setTargeted(maps, true);
	EXPECT_FALSE(editor->handleDrop(maps, {}));
	EXPECT_EQ(editor->dragOverCategory(), maps) << "a refused drop leaves the highlight to the drag";

	// A text that arrives after the editor is gone changes nothing.
	CreateLaunchConfigView::DroppedItem::Completion late;
	editor->handleDrop(FileCategory::monsters,
		{{[&late](CreateLaunchConfigView::DroppedItem::Completion done) { late = std::move(done); }}});
	editor.reset();
	late("DOOM II");
	settle();
	EXPECT_EQ(viewModel.externalFiles.get()[0].category, FileCategory(FileCategory::maps));
}

TEST_F(EditorTest, ImportCopiesNewNamesKeepsExistingFilesAndRescans)
{
	folder.write("Picked/new.pk3", "new");
	folder.write("Picked/old.pk3", "picked");
	put("old.pk3", "kept");
	auto editor = open();
	EXPECT_TRUE(editor->content().emptyState.has_value()) << "no base game yet";
	EXPECT_EQ(editor->content().emptyState->text, "You do not have any valid base game files available.");
	EXPECT_EQ(editor->content().importFilesButton->text, "Import Files");
	editor->pressImport();
	EXPECT_TRUE(editor->showDocumentPicker());

	said.take();
	const std::string picked = (folder.path() / "Picked").string();
	editor->importFiles({std::nullopt, {picked + "/old.pk3", picked + "/new.pk3", picked + "/missing.wad",
										   picked + "/.."}});
	EXPECT_FALSE(editor->showDocumentPicker());
	EXPECT_EQ(testsupport::readFile(documents / "old.pk3"), (std::vector<uint8_t>{'k', 'e', 'p', 't'}));
	EXPECT_EQ(testsupport::readFile(documents / "new.pk3"), (std::vector<uint8_t>{'n', 'e', 'w'}));
	const Names lines = said.take();
	ASSERT_EQ(lines.size(), 4u) << "three refusals and the rescan's line";
	EXPECT_EQ(lines[0], "file import copy error: " + inDocuments("old.pk3") + ": File exists");
	EXPECT_EQ(lines[1], "file import copy error: " + picked + "/missing.wad: No such file or directory");
	EXPECT_EQ(lines[2], "file import copy error: " + picked + "/..: not a file name");
	EXPECT_EQ(lines[3], "Documents path: " + documents.string());
	EXPECT_EQ(namesOf(viewModel.externalFiles.get()), (Names{"new.pk3", "old.pk3"}));

	editor->importFiles({"The operation could not be completed.", {picked + "/new.pk3"}});
	EXPECT_EQ(said.take(), (Names{"failure in import file: The operation could not be completed."}));

	put("doom.wad");
	editor->appear();
	EXPECT_FALSE(editor->content().emptyState.has_value());
	EXPECT_EQ(editor->content().addOnHeading, (ScreenText{"External Files/Mods", screen::cyan(), {}}));
}

}
