#include "shared/launcher_view_model.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>
#include <unordered_map>

#include <sys/stat.h>
#include <zip.h>

#include "foundation/file_manager.h"
#include "shared/diagnostics.h"
#include "shared/launch_check.h"
#include "shared/lowercase.h"

namespace
{

bool Exists(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string* error)
{
	std::ifstream input(path, std::ios::binary);
	if (!input)
	{
		*error = path + ": " + std::strerror(errno);
		return std::nullopt;
	}
	std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
	if (input.bad())
	{
		*error = path + ": read error";
		return std::nullopt;
	}
	return bytes;
}

// Whether the archive holds an entry whose lower-cased last path component
// starts with "iwadinfo"; nothing, with the reason, when it cannot be opened.
std::optional<bool> ArchiveHasIwadInfo(const std::string& path, std::string* error)
{
	int code = 0;
	zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
	if (archive == nullptr)
	{
		zip_error_t reason;
		zip_error_init_with_code(&reason, code);
		*error = zip_error_strerror(&reason);
		zip_error_fini(&reason);
		return std::nullopt;
	}
	bool found = false;
	const zip_int64_t count = zip_get_num_entries(archive, 0);
	for (zip_int64_t index = 0; index < count && !found; index++)
	{
		const char* name = zip_get_name(archive, zip_uint64_t(index), 0);
		if (name != nullptr)
			found = LastPathComponent(Lowercased(name)).starts_with("iwadinfo");
	}
	zip_discard(archive);
	return found;
}

}

void SortConfigsByName(std::vector<LauncherConfig>& configs)
{
	std::vector<std::pair<std::string, LauncherConfig>> keyed;
	keyed.reserve(configs.size());
	for (LauncherConfig& config : configs)
		keyed.emplace_back(Lowercased(config.name), std::move(config));
	// UTF-8 bytes compare in code-point order.
	std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
	configs.clear();
	for (auto& [key, config] : keyed)
		configs.push_back(std::move(config));
}

LauncherViewModel::LauncherViewModel(LauncherPaths paths, UserDefaults& defaults, RunLoop& loop)
	: categoryManager(defaults, loop), folders(std::move(paths)), defaults(defaults)
{
}

void LauncherViewModel::setCurrentConfig(std::optional<LauncherConfig> config)
{
	current = std::move(config);
	if (!current)
		return;
	selectedIWAD.set(current->baseIWADFile(folders));
	selectedExternalFiles.set(current->argumentFiles(folders));
}

void LauncherViewModel::copyEngineConfiguration()
{
	const std::string target = engineConfiguration.empty()
		? folders.inDocuments("Preferences") + "/" + std::string(BundleConfigurationFile)
		: engineConfiguration;
	const std::string preferences = std::filesystem::path(target).parent_path().string();
	if (Exists(target))
		return;
	std::error_code failure;
	if (!std::filesystem::is_directory(preferences, failure))
	{
		std::filesystem::create_directories(preferences, failure);
		if (failure)
			LauncherLog("velmor.ini create pref dir failed: " + preferences + ": " + failure.message());
	}
	std::string error;
	// Whole or not at all: a copy cut short would never be replaced.
	const auto bytes = ReadFile(folders.bundle + "/" + std::string(BundleConfigurationFile), &error);
	if (!bytes || !WriteFileAtomically(target, *bytes, &error))
		LauncherLog("velmor.ini file copy error: " + error);
}

void LauncherViewModel::loadFiles()
{
	LauncherLog("Documents path: " + folders.documents);

	std::error_code ignored;
	std::filesystem::create_directories(folders.documents, ignored);
	const std::string helpFile = folders.inDocuments(helpFileName);
	if (!Exists(helpFile))
	{
		const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(helpFileText.data()), helpFileText.size());
		WriteFileAtomically(helpFile, text);
	}

	std::string error;
	const auto documentNames = ContentsOfDirectory(folders.documents, &error);
	if (!documentNames)
		LauncherLog("Could not read docs dir: " + error);
	auto bundleNames = ContentsOfDirectory(folders.bundle, &error);
	if (!bundleNames)
	{
		// A bundle that cannot be listed offers nothing; the user's own files
		// are still worth showing.
		LauncherLog("Could not read docs dir: " + error);
		bundleNames.emplace();
	}

	if (documentNames)
	{
		std::vector<VelmorFile> baseGames;
		std::vector<VelmorFile> addOns;
		const auto place = [&](VelmorFile file, Placement placement) {
			if (placement.baseGame)
				baseGames.push_back(file);
			if (placement.addOn)
				addOns.push_back(std::move(file));
		};
		for (const std::string& name : *documentNames)
		{
			const Placement placement = PlaceDocumentsEntry(name);
			if (placement.placed())
				place(VelmorFile(folders.inDocuments(name)), placement);
		}
		for (const std::string& name : *bundleNames)
		{
			if (name == BundleConfigurationFile)
			{
				copyEngineConfiguration();
				continue;
			}
			const Placement placement = PlaceBundleEntry(name);
			if (placement.placed())
				place(VelmorFile(name), placement);
		}
		// The engine's own base-game folders, after the user's files: a file
		// of the same name in Documents or the bundle is the one offered.
		for (const std::string& folder : folders.searchFolders)
		{
			std::string unread;
			const auto names = ContentsOfDirectory(folder, &unread);
			if (!names)
				continue;
			for (const std::string& name : *names)
			{
				const std::string path = folder + "/" + name;
				if (!PlaceSearchFolderEntry(name).baseGame || !IsRegularFile(path))
					continue;
				const bool offered = std::any_of(baseGames.begin(), baseGames.end(),
					[&name](const VelmorFile& file) { return file.fileName() == name; });
				if (!offered)
					baseGames.emplace_back(path);
			}
		}
		iWadFiles.set(std::move(baseGames));
		externalFiles.set(std::move(addOns));
		applySavedCategories();
	}
	savedConfigs.set(loadConfigs());
}

void LauncherViewModel::applySavedCategories()
{
	externalFiles.modify([this](std::vector<VelmorFile>& files) {
		// The first add-on of each display name.
		std::unordered_map<std::string, size_t> byDisplayName;
		byDisplayName.reserve(files.size());
		for (size_t index = 0; index < files.size(); index++)
			byDisplayName.try_emplace(files[index].displayName(), index);
		for (const auto& [category, stored] : categoryManager.categoryMap())
		{
			const FileCategory applied = category.caseOf() == FileCategory::unknown ? FileCategory::addOns : category;
			for (const VelmorFile& file : stored)
			{
				const auto found = byDisplayName.find(file.displayName());
				if (found != byDisplayName.end())
					files[found->second].category = applied;
			}
		}
	});
}

void LauncherViewModel::setCategory(const VelmorFile& file, const FileCategory& category)
{
	const std::vector<VelmorFile>& files = externalFiles.get();
	const auto entry = std::find_if(files.begin(), files.end(),
		[&file](const VelmorFile& candidate) { return candidate.fileName() == file.fileName(); });
	if (entry == files.end())
		return;
	const VelmorFile found = *entry;
	externalFiles.modify([&](std::vector<VelmorFile>& list) { categoryManager.assignCategory(found, category, list); });
}

void LauncherViewModel::setCategoryForSelectedFiles(const FileCategory& category)
{
	const std::vector<VelmorFile> selection = selectedExternalFiles.get();
	for (const VelmorFile& addOn : selection)
		externalFiles.modify([&](std::vector<VelmorFile>& list) { categoryManager.assignCategory(addOn, category, list); });
}

std::vector<std::string> LauncherViewModel::arguments() const
{
	const std::optional<VelmorFile>& base = selectedIWAD.get();
	if (!base)
		return {};
	std::vector<std::string> words = {"-iwad", PathWord(base->fullPath())};
	const std::vector<VelmorFile>& addOns = selectedExternalFiles.get();
	if (!addOns.empty())
	{
		words.push_back("-file");
		for (const VelmorFile& addOn : addOns)
			words.push_back(PathWord(addOn.fullPath()));
	}
	if (const auto& multiplayer = multiplayerConfig.get())
	{
		const auto network = multiplayer->engineArguments();
		words.insert(words.end(), network.begin(), network.end());
	}
	// A console command, so that it also sets the variable after a list of
	// files.
	words.insert(words.end(), {"+use_joystick", "1", "+logfile", PathWord(folders.inDocuments("logfile.txt"))});
	return words;
}

bool LauncherViewModel::validate()
{
	const std::optional<VelmorFile>& base = selectedIWAD.get();
	if (!base)
		return false;
	if (const auto refused = CheckLaunch(folders, *base, selectedExternalFiles.get(), multiplayerConfig.get()))
	{
		LauncherLog("validate: refused: " + *refused);
		return false;
	}
	if (!Exists(base->fullPath()))
		return false;
	for (const VelmorFile& addOn : selectedExternalFiles.get())
	{
		if (!Exists(addOn.fullPath()))
			return false;
	}
	const std::string extension = Lowercased(PathExtension(base->fullPath()));
	if (extension != "zip" && extension != "ipk3")
		return true;
	std::string error;
	const auto found = ArchiveHasIwadInfo(base->fullPath(), &error);
	if (!found)
		LauncherLog("validate: archive create error: " + error);
	const bool answer = found.value_or(false);
	LauncherLog(std::string("validate: is zip or ipk3 and found iwadinfo: ") + (answer ? "true" : "false"));
	return answer;
}

std::optional<std::vector<LauncherConfig>> LauncherViewModel::readStoredConfigs()
{
	const auto stored = defaults.data(userDefaultsKey);
	if (!stored)
		return std::vector<LauncherConfig>();
	std::string reason;
	auto configs = DecodeLauncherConfigs(*stored, &reason);
	if (configs)
		return configs;
	// Nothing the user saved is lost: the bytes go aside before the key is
	// removed or overwritten.
	if (defaults.set(corruptConfigsKey, *stored))
		LauncherLog(std::string("Kept the saved configurations that could not be decoded under ") + corruptConfigsKey +
			": " + reason);
	return std::nullopt;
}

std::vector<LauncherConfig> LauncherViewModel::loadConfigs()
{
	auto configs = readStoredConfigs();
	if (!configs)
	{
		defaults.remove(userDefaultsKey);
		return {};
	}
	SortConfigsByName(*configs);
	return std::move(*configs);
}

void LauncherViewModel::saveConfig(const std::string& name, const VelmorFile& base,
	const std::vector<VelmorFile>& addOns, std::optional<Date> lastRanAt)
{
	LauncherConfig config = LauncherConfig::fromFiles(name, base, addOns, lastRanAt);
	std::vector<LauncherConfig> configs = readStoredConfigs().value_or(std::vector<LauncherConfig>());
	const auto sameName = std::find_if(configs.begin(), configs.end(),
		[&name](const LauncherConfig& stored) { return stored.name == name; });
	if (sameName != configs.end())
		*sameName = std::move(config);
	else
		configs.push_back(std::move(config));
	SortConfigsByName(configs);
	if (const auto bytes = EncodeLauncherConfigs(configs))
		defaults.set(userDefaultsKey, *bytes);
	savedConfigs.set(loadConfigs());
}

void LauncherViewModel::deleteConfigs(const std::vector<LauncherConfig>& configs)
{
	std::vector<LauncherConfig> remaining = loadConfigs();
	for (const LauncherConfig& removed : configs)
		std::erase(remaining, removed);
	const auto bytes = EncodeLauncherConfigs(remaining);
	if (!bytes)
		return;
	defaults.set(userDefaultsKey, *bytes);
	savedConfigs.set(loadConfigs());
}
