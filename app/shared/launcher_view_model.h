#pragma once
// The launcher's one state object, shared by every launcher screen: the game
// files found in the Documents folder and the bundle, and the base games of
// the engine's own base-game folders (only read), the user's selection,
// the saved launch configurations (binary property list under "configs"),
// the category store, the launch check and the engine command line.
//
// Main thread only, and synchronous: its published fields tell their
// observers before every change, and the screens redraw from them.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "defaults/property_value.h"
#include "defaults/user_defaults.h"
#include "runloop/observable.h"
#include "runloop/run_loop.h"
#include "shared/file_category_manager.h"
#include "shared/file_placement.h"
#include "shared/launcher_config.h"
#include "shared/launcher_paths.h"
#include "shared/multiplayer_config.h"
#include "shared/velmor_file.h"

class LauncherViewModel
{
public:
	// Touches nothing but the store, from which the category map loads.
	// Without folders: for a screen that needs only the category store (the
	// control options over the running game).
	LauncherViewModel() : LauncherViewModel(LauncherPaths{}) {}
	explicit LauncherViewModel(LauncherPaths paths, UserDefaults& defaults = UserDefaults::standard(),
		RunLoop& loop = RunLoop::main());
	LauncherViewModel(const LauncherViewModel&) = delete;
	LauncherViewModel& operator=(const LauncherViewModel&) = delete;

	static constexpr const char* userDefaultsKey = "configs";
	// Where stored configurations that could not be decoded are kept.
	static constexpr const char* corruptConfigsKey = "configs.corrupt";
	static constexpr const char* helpFileName = "Add Your Files Here.txt";
	static constexpr std::string_view helpFileText =
		"Add your wads and mods to this folder with your file manager, or drop them on the launcher's editor!\n\n"
		"Allowed extensions: .wad, .iwad, .pk3, .ipk3, .ipk7, .zip";

	Observable<std::vector<VelmorFile>> iWadFiles;
	Observable<std::vector<VelmorFile>> externalFiles;
	Observable<std::optional<VelmorFile>> selectedIWAD;
	// In load order.
	Observable<std::vector<VelmorFile>> selectedExternalFiles;
	// Written by the multiplayer sheet; read only by arguments.
	Observable<std::optional<MultiplayerConfig>> multiplayerConfig;
	// The screens' filter; the view model never reads it.
	Observable<FileCategory> selectedCategory{FileCategory::all};
	Observable<std::vector<LauncherConfig>> savedConfigs;
	FileCategoryManager categoryManager;
	// The bundle's archives never offered as add-ons.
	const std::array<std::string_view, 5> excludedFiles = ExcludedBundleFiles;
	// Starts the engine with the words; set by the launcher's controller, and
	// never called by the view model itself.
	std::function<void(const std::vector<std::string>&)> launchActionClosure;
	// Where the bundle's engine configuration is copied when missing: the
	// engine's own configuration file. Empty: "Preferences/velmor.ini" in
	// Documents.
	std::string engineConfiguration;

	const LauncherPaths& paths() const { return folders; }
	const std::string& documentsPath() const { return folders.documents; }

	const std::optional<LauncherConfig>& currentConfig() const { return current; }
	// Selects a saved configuration's base game and add-ons.
	void setCurrentConfig(std::optional<LauncherConfig> config);

	// Rescans the folders, writes the help file and the engine's
	// configuration the first time, applies the saved categories and reloads
	// the saved configurations.
	void loadFiles();
	void applySavedCategories();
	void setCategory(const VelmorFile& file, const FileCategory& category);
	void setCategoryForSelectedFiles(const FileCategory& category);

	// The engine command line for the current selection; empty without a base
	// game.
	std::vector<std::string> arguments() const;
	// Whether the selection may be launched: it passes the launch check, its
	// files exist, and an archive base game holds an "iwadinfo" entry.
	bool validate();

	void saveConfig(const std::string& name, const VelmorFile& base, const std::vector<VelmorFile>& addOns,
		std::optional<Date> lastRanAt);
	std::vector<LauncherConfig> loadConfigs();
	void deleteConfigs(const std::vector<LauncherConfig>& configs);

private:
	// The stored configurations; undecodable ones are kept aside first.
	std::optional<std::vector<LauncherConfig>> readStoredConfigs();
	void copyEngineConfiguration();

	LauncherPaths folders;
	UserDefaults& defaults;
	std::optional<LauncherConfig> current;
};

// Ascending by lower-cased name, by code points; equal names keep their
// order.
void SortConfigsByName(std::vector<LauncherConfig>& configs);
