// File categories and their store: names, colours and order, the stored
// JSON, and the manager's moves, deferred saves, loads and resets.

#include <gtest/gtest.h>

#include <memory>
#include <unordered_set>

#include "launcher_fixtures.h"
#include "shared/file_category_manager.h"

namespace
{

using launchertest::StoreFixture;

TEST(FileCategoryTest, ListingOrderNamesAndEquality)
{
	std::vector<std::string> names;
	for (const FileCategory& category : FileCategory::allCases())
		names.push_back(category.displayName());
	EXPECT_EQ(names, (std::vector<std::string>{"All", "Add-Ons", "Total Conversions", "Gameplay", "Maps", "Monsters",
						 "Weapons", "Graphics", "User Interface/HUD", "Audio", "Companions"}));
	EXPECT_EQ(FileCategory(FileCategory::music).codingKey(), "music");
	EXPECT_EQ(FileCategory::unknownNamed("Maps").displayName(), "Unknown (Maps)");
	EXPECT_EQ(FileCategory(FileCategory::gameplay).color(), (CategoryColor{0.0, 0.749, 1.0}));
	EXPECT_EQ(FileCategory(FileCategory::weapons).color(), (CategoryColor{0.78, 0.082, 0.522}));
	EXPECT_EQ(FileCategory::unknownNamed("x").color(), (CategoryColor{0, 0, 0}));

	EXPECT_EQ(FileCategory::unknownNamed("a"), FileCategory::unknownNamed("a"));
	EXPECT_NE(FileCategory::unknownNamed("a"), FileCategory::unknownNamed("b"));
	EXPECT_NE(FileCategory::unknownNamed("maps"), FileCategory(FileCategory::maps));
	const std::unordered_set<FileCategory> set = {FileCategory::maps, FileCategory::maps,
		FileCategory::unknownNamed("maps"), FileCategory::unknownNamed("maps")};
	EXPECT_EQ(set.size(), 2u);
}

TEST(CategoryMapCoding, StoredFormIsCompactAndReadsBack)
{
	CategoryMap map;
	map[FileCategory::maps] = {VelmorFile::decoded("/d/a.pk3"), VelmorFile::decoded("b.pk3")};
	map[FileCategory::unknownNamed("Foo")] = {};
	const auto json = EncodeCategoryMap(map);
	ASSERT_TRUE(json);
	EXPECT_EQ(*json, R"([{"maps":{}},[{"fullPath":"/d/a.pk3"},{"fullPath":"b.pk3"}],{"unknown":{"_0":"Foo"}},[]])");
	EXPECT_EQ(DecodeCategoryMap(*json), map);
}

TEST(CategoryMapCoding, DamagedMapsFailWhole)
{
	const struct
	{
		const char* json;
		const char* description;
	} cases[] = {
		{"[{}, []]", "Dictionary is empty. (at [0])"},
		{R"([{"maps":{}}])", "Expected collection of key-value pairs; encountered odd-length array instead."},
		{R"([{"maps":{}},[{"path":"x"}]])", "No value for the key \"fullPath\". (at [1][0])"},
		{R"([{"maps":{}},[{"fullPath":3}]])", "Expected a string. (at [1][0].fullPath)"},
		{R"([{"maps":1},[]])", "Expected an object of strings. (at [0].maps)"},
		{R"([{"maps":{"a":1}},[]])", "Expected a string. (at [0].maps.a)"},
		{R"([{"unknown":{}},[]])", "No value for the key \"_0\". (at [0].unknown)"},
		{R"({"maps":[]})", "Expected an array of categories and their files."},
	};
	for (const auto& row : cases)
	{
		DecodingError error;
		EXPECT_FALSE(DecodeCategoryMap(row.json, &error)) << row.json;
		EXPECT_EQ(error.description(), row.description) << row.json;
	}
	DecodingError error;
	EXPECT_FALSE(DecodeCategoryMap("[{\"maps\":{}},[", &error));
	EXPECT_EQ(error.description().rfind("The data is not valid JSON: ", 0), 0u) << error.description();
}

TEST(CategoryMapCoding, CategoryKeysAreReadAsTheyStand)
{
	launchertest::DiagnosticCapture said;
	// Of several keys the first in the text counts; an unknown category reads
	// back with its own name.
	const struct
	{
		const char* json;
		FileCategory category;
	} cases[] = {
		{R"([{"weapons":{},"maps":{}},[]])", FileCategory::weapons},
		{R"([{"maps":{},"weapons":{}},[]])", FileCategory::maps},
		{R"([{"unknown":{"_0":"Foo"}},[]])", FileCategory::unknownNamed("Foo")},
		{R"([{"all":{"ignored":"yes"}},[]])", FileCategory::all},
	};
	for (const auto& row : cases)
	{
		const auto map = DecodeCategoryMap(row.json);
		ASSERT_TRUE(map && map->size() == 1) << row.json;
		EXPECT_EQ(map->begin()->first, row.category) << row.json;
	}
	EXPECT_TRUE(said.take().empty());

	const auto map = DecodeCategoryMap(R"([{"Maps":{}},[]])");
	ASSERT_TRUE(map);
	EXPECT_EQ(map->begin()->first, FileCategory::unknownNamed("Maps"));
	EXPECT_EQ(map->begin()->first.displayName(), "Unknown (Maps)");
	EXPECT_EQ(said.take(), (std::vector<std::string>{"Unknown category: Maps", "Files for unknown category:"}));
}

TEST(CategoryMapCoding, PathThatIsNotUtf8CannotBeStored)
{
	CategoryMap map;
	map[FileCategory::maps] = {VelmorFile::decoded("/d/\xff.pk3")};
	std::string error;
	EXPECT_FALSE(EncodeCategoryMap(map, &error));
	EXPECT_EQ(error, "a category name or file path is not valid UTF-8");
}

struct FileCategoryManagerTest : StoreFixture, testing::Test
{
	std::vector<VelmorFile> externalFiles = {VelmorFile::decoded("/d/a.pk3"), VelmorFile::decoded("/d/b.pk3"),
		VelmorFile::decoded("/d/c.pk3")};

	std::unique_ptr<FileCategoryManager> manager() { return std::make_unique<FileCategoryManager>(defaults, loop); }

	std::string stored() const
	{
		const auto data = defaults.data(FileCategoryManager::userDefaultsKey);
		return data ? std::string(data->begin(), data->end()) : "(none)";
	}

	void store(std::string_view json)
	{
		defaults.set(FileCategoryManager::userDefaultsKey, PropertyValue::Data(json.begin(), json.end()));
	}

	static std::vector<std::string> paths(const std::vector<VelmorFile>* files)
	{
		std::vector<std::string> result;
		if (files != nullptr)
		{
			for (const VelmorFile& file : *files)
				result.push_back(file.fullPath());
		}
		return result;
	}
};

TEST_F(FileCategoryManagerTest, AssigningToAllChangesNothingAndSavesNothing)
{
	auto categories = manager();
	int told = 0;
	Cancellable token = categories->categoryMapChanges().sink([&](const CategoryMap&) { told++; });
	categories->assignCategory(externalFiles[0], FileCategory::all, externalFiles);
	EXPECT_EQ(loop.queuedTaskCount(), 0u);
	settle();
	EXPECT_TRUE(categories->categoryMap().empty());
	EXPECT_EQ(externalFiles[0].category, FileCategory(FileCategory::addOns));
	EXPECT_EQ(stored(), "(none)");
	EXPECT_EQ(told, 0);
}

TEST_F(FileCategoryManagerTest, FileMovesBetweenCategoriesAndTheMoveIsSavedLater)
{
	auto categories = manager();
	std::vector<size_t> toldSizes;
	Cancellable token = categories->categoryMapChanges().sink([&](const CategoryMap& next) {
		// Told before the change takes effect.
		toldSizes.push_back(categories->categoryMap().size());
		EXPECT_NE(categories->categoryMap(), next);
	});
	categories->assignCategory(externalFiles[0], FileCategory::weapons, externalFiles);
	settle();
	EXPECT_EQ(stored(), R"([{"weapons":{}},[{"fullPath":"/d/a.pk3"}]])");

	categories->assignCategory(externalFiles[0], FileCategory::maps, externalFiles);
	EXPECT_EQ(stored(), R"([{"weapons":{}},[{"fullPath":"/d/a.pk3"}]])") << "saved before the turn ended";
	settle();
	EXPECT_EQ(stored(), R"([{"weapons":{}},[],{"maps":{}},[{"fullPath":"/d/a.pk3"}]])");
	EXPECT_EQ(externalFiles[0].category, FileCategory(FileCategory::maps));
	EXPECT_EQ(toldSizes, (std::vector<size_t>{0, 1}));

	// A file of the same name from another folder is that file.
	categories->assignCategory(VelmorFile::decoded("/elsewhere/a.pk3"), FileCategory::graphics, externalFiles);
	EXPECT_TRUE(paths(categories->categoryMap().find(FileCategory::maps)).empty());
	EXPECT_EQ(paths(categories->categoryMap().find(FileCategory::graphics)),
		(std::vector<std::string>{"/elsewhere/a.pk3"}));
	EXPECT_EQ(externalFiles[0].category, FileCategory(FileCategory::graphics));
	EXPECT_EQ(externalFiles[0].fullPath(), "/d/a.pk3");

	// A file outside the caller's list is still filed.
	categories->assignCategory(VelmorFile::decoded("/d/z.pk3"), FileCategory::graphics, externalFiles);
	EXPECT_EQ(paths(categories->categoryMap().find(FileCategory::graphics)),
		(std::vector<std::string>{"/elsewhere/a.pk3", "/d/z.pk3"}));
}

TEST_F(FileCategoryManagerTest, FileAssignedToItsOwnCategoryMovesToTheEndOnce)
{
	auto categories = manager();
	for (const VelmorFile& file : externalFiles)
		categories->assignCategory(file, FileCategory::maps, externalFiles);
	categories->assignCategory(externalFiles[0], FileCategory::maps, externalFiles);
	EXPECT_EQ(paths(categories->categoryMap().find(FileCategory::maps)),
		(std::vector<std::string>{"/d/b.pk3", "/d/c.pk3", "/d/a.pk3"}));
	// A file handed over from the map's own list.
	categories->assignCategory(categories->categoryMap().find(FileCategory::maps)->front(), FileCategory::maps,
		externalFiles);
	EXPECT_EQ(paths(categories->categoryMap().find(FileCategory::maps)),
		(std::vector<std::string>{"/d/c.pk3", "/d/a.pk3", "/d/b.pk3"}));
	// The six changes are one save, which stores the map as it ends.
	EXPECT_EQ(loop.queuedTaskCount(), 1u);
	settle();
	EXPECT_EQ(stored(), R"([{"maps":{}},[{"fullPath":"/d/c.pk3"},{"fullPath":"/d/a.pk3"},{"fullPath":"/d/b.pk3"}]])");
}

TEST_F(FileCategoryManagerTest, ManagerGoneBeforeTheSaveRunsStoresNothing)
{
	auto categories = manager();
	categories->assignCategory(externalFiles[1], FileCategory::music, externalFiles);
	categories.reset();
	settle();
	EXPECT_EQ(stored(), "(none)");
}

TEST_F(FileCategoryManagerTest, StoredMapLoadsAtConstruction)
{
	store(R"([{"Maps":{}},[]])");
	said.take();
	auto categories = manager();
	ASSERT_EQ(categories->categoryMap().size(), 1u);
	EXPECT_EQ(categories->categoryMap().begin()->first, FileCategory::unknownNamed("Maps"));
	EXPECT_EQ(said.take(), (std::vector<std::string>{R"(Saved JSON Data: [{"Maps":{}},[]])", "Unknown category: Maps",
							   "Files for unknown category:"}));

	// An unknown category comes back with the name it was saved with.
	categories->assignCategory(externalFiles[2], FileCategory::unknownNamed("Foo"), externalFiles);
	settle();
	auto reloaded = manager();
	const auto foo = reloaded->categoryMap().find(FileCategory::unknownNamed("Foo"));
	ASSERT_NE(foo, nullptr);
	EXPECT_EQ(paths(foo), (std::vector<std::string>{"/d/c.pk3"}));
	for (const auto& [category, files] : reloaded->categoryMap())
		EXPECT_NE(category.displayName(), "Unknown (unknown)");
}

TEST_F(FileCategoryManagerTest, UndecodableValueIsKeptAsideBeforeTheFirstSaveReplacesIt)
{
	const std::string damaged = R"([{"maps":{}},[{"fullPath":"/d/a.pk3"}],{},[]])";
	store(damaged);
	said.take();
	auto categories = manager();
	EXPECT_TRUE(categories->categoryMap().empty());
	EXPECT_EQ(said.take(), (std::vector<std::string>{"Saved JSON Data: " + damaged,
							   "Could not decode category map from user defaults: Dictionary is empty. (at [2])"}));
	EXPECT_EQ(stored(), damaged) << "a load leaves the stored value alone";
	EXPECT_FALSE(defaults.data(FileCategoryManager::corruptValueKey));

	categories->assignCategory(externalFiles[1], FileCategory::maps, externalFiles);
	settle();
	EXPECT_EQ(stored(), R"([{"maps":{}},[{"fullPath":"/d/b.pk3"}]])");
	const auto kept = defaults.data(FileCategoryManager::corruptValueKey);
	ASSERT_TRUE(kept);
	EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
	EXPECT_EQ(said.take(), (std::vector<std::string>{"Kept the category map that could not be decoded under "
													 "categoryMap.corrupt"}));

	// Only once: later saves leave the kept bytes as they are.
	categories->assignCategory(externalFiles[2], FileCategory::maps, externalFiles);
	settle();
	EXPECT_TRUE(said.take().empty());
	EXPECT_EQ(defaults.data(FileCategoryManager::corruptValueKey), kept);
}

TEST_F(FileCategoryManagerTest, ResetEmptiesTheMapAndTheNextStartFindsNothing)
{
	auto categories = manager();
	categories->assignCategory(externalFiles[0], FileCategory::maps, externalFiles);
	settle();
	int told = 0;
	Cancellable token = categories->categoryMapChanges().sink([&](const CategoryMap& next) {
		told++;
		EXPECT_TRUE(next.empty());
	});
	categories->resetCategoryMap();
	EXPECT_EQ(told, 1);
	EXPECT_TRUE(categories->categoryMap().empty());
	EXPECT_EQ(stored(), "(none)");
	said.take();
	auto next = manager();
	EXPECT_TRUE(next->categoryMap().empty());
	EXPECT_TRUE(said.take().empty());
}

TEST_F(FileCategoryManagerTest, MapThatCannotBeEncodedLeavesTheStoredValue)
{
	auto categories = manager();
	categories->assignCategory(externalFiles[0], FileCategory::maps, externalFiles);
	settle();
	const std::string before = stored();
	said.take();
	categories->assignCategory(VelmorFile::decoded("/d/\xff.pk3"), FileCategory::maps, externalFiles);
	settle();
	EXPECT_EQ(stored(), before);
	EXPECT_EQ(said.take(), (std::vector<std::string>{
							   "Failed to save category map: a category name or file path is not valid UTF-8"}));
}

}
