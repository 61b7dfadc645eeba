#pragma once
// The one store of which add-on file belongs to which category, kept between
// runs in the user-defaults store under "categoryMap" as compact JSON: an
// array alternating a category ({"maps":{}}, {"unknown":{"_0":name}}) and
// its files ([{"fullPath":...}, ...]). Only the paths of the files are
// stored; the launcher matches them against the files it scans.
//
// Main thread only. A change is saved on a later turn of the run loop; the
// scheduled save holds the manager weakly, so a manager that is gone by then
// stores nothing, and saves scheduled while one is pending are one save,
// which stores the map as it is when it runs.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "defaults/property_value.h"
#include "defaults/user_defaults.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "shared/decoding_error.h"
#include "shared/file_category.h"
#include "shared/velmor_file.h"

// The files of each category, oldest assignment first. Categories keep the
// order in which they entered the map, so that what is stored and what is
// applied from it is the same on every run.
class CategoryMap
{
public:
	using Entry = std::pair<FileCategory, std::vector<VelmorFile>>;
	using const_iterator = std::vector<Entry>::const_iterator;

	const std::vector<VelmorFile>* find(const FileCategory& category) const;
	// The category's list, added empty at the end when the map has none.
	std::vector<VelmorFile>& operator[](const FileCategory& category);

	size_t size() const { return entries.size(); }
	bool empty() const { return entries.empty(); }
	const_iterator begin() const { return entries.begin(); }
	const_iterator end() const { return entries.end(); }
	std::vector<Entry>::iterator begin() { return entries.begin(); }
	std::vector<Entry>::iterator end() { return entries.end(); }

	bool operator==(const CategoryMap& other) const;

private:
	std::vector<Entry> entries;
};

// The stored form, and back. Encoding fails on a path that is not UTF-8.
std::optional<std::string> EncodeCategoryMap(const CategoryMap& map, std::string* error = nullptr);
std::optional<CategoryMap> DecodeCategoryMap(std::string_view json, DecodingError* error = nullptr);

class FileCategoryManager
{
public:
	// Loads the stored map.
	explicit FileCategoryManager(UserDefaults& defaults = UserDefaults::standard(), RunLoop& loop = RunLoop::main());
	~FileCategoryManager();
	FileCategoryManager(const FileCategoryManager&) = delete;
	FileCategoryManager& operator=(const FileCategoryManager&) = delete;

	static constexpr const char* userDefaultsKey = "categoryMap";
	// Where a stored map that could not be decoded is kept before anything
	// replaces it.
	static constexpr const char* corruptValueKey = "categoryMap.corrupt";

	const CategoryMap& categoryMap() const { return map.get(); }
	// Told before every change of the map, with the new map.
	Publisher<CategoryMap>& categoryMapChanges() { return map; }

	void loadCategoryMap();
	void saveCategoryMap();
	// Moves the file into the category's list (at its end, once) out of any
	// other, gives the caller's element of that name the category and
	// schedules a save. The category All is not a place for files: nothing
	// happens then.
	void assignCategory(const VelmorFile& file, const FileCategory& category, std::vector<VelmorFile>& files);
	// Empties the map and removes the stored value.
	void resetCategoryMap();

private:
	void keepUndecodableValue();

	UserDefaults& defaults;
	RunLoop& loop;
	Observable<CategoryMap> map;
	// What the scheduled save reaches the manager through; gone with it.
	std::shared_ptr<FileCategoryManager*> self;
	bool savePending = false;
	// The stored bytes that did not decode, until they are kept aside.
	std::optional<PropertyValue::Data> undecodableValue;
};
