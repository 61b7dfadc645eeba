#include "game/configuration/data_file_search.h"

#include <algorithm>
#include <strings.h>

#include "utility/cmdlib.h"
#include "console/config_file.h"
#include "console/exec_file.h"
#include "filesystem/find_file.h"
#include "utility/fstring.h"
#include "utility/printf.h"

namespace
{

FString searchResult;

const char* Separator(const FString& folder)
{
	return folder.IsNotEmpty() && folder.Back() == '/' ? "" : "/";
}

const char* Found(const FString& path)
{
	searchResult = path;
	return searchResult.GetChars();
}

// Dot-files are hidden on this platform; a wildcard never picks them up.
void ListFolder(std::vector<FileSys::FileListEntry>& entries, const char* folder, const char* pattern)
{
	std::vector<FileSys::FileListEntry> all;
	FileSys::ScanDirectory(all, folder, pattern, true, false);
	for (auto& entry : all)
	{
		if (!entry.fileName.empty() && entry.fileName[0] != '.') entries.push_back(std::move(entry));
	}
}

}

const char* BaseFileSearch(const char* file, const char* extension, bool lookInProgramFolder, FConfigFile* config)
{
	if (file == nullptr || *file == 0) return nullptr;

	if (lookInProgramFolder)
	{
		FString candidate;
		candidate.Format("%s%s%s", progdir.GetChars(), progdir.IsEmpty() || progdir.Back() == '/' ? "" : "/", file);
		if (DirEntryExists(candidate.GetChars())) return Found(candidate);
	}

	if (DirEntryExists(file)) return Found(file);

	if (config != nullptr && config->SetSection("FileSearch.Directories"))
	{
		const char* key;
		const char* value;
		while (config->NextInSection(key, value))
		{
			if (strcasecmp(key, "Path") != 0) continue;
			FString folder = NicePath(value);
			if (folder.IsEmpty()) continue;
			FString candidate;
			candidate.Format("%s%s%s", folder.GetChars(), Separator(folder), file);
			if (DirEntryExists(candidate.GetChars())) return Found(candidate);
		}
	}

	if (extension != nullptr)
	{
		FString withExtension = file;
		DefaultExtension(withExtension, extension);
		if (withExtension.Compare(file) != 0)
		{
			return BaseFileSearch(withExtension.GetChars(), nullptr, lookInProgramFolder, config);
		}
	}
	return nullptr;
}

bool D_AddFile(std::vector<std::string>& list, const char* file, bool check, int position, FConfigFile* config)
{
	if (file == nullptr || *file == 0) return false;

	// Names written for other systems use '\\'; the stored path must be the
	// one that is checked, so the separators are fixed first.
	std::string path = file;
	std::replace(path.begin(), path.end(), '\\', '/');
	if (check && !DirEntryExists(path.c_str()))
	{
		const char* found = BaseFileSearch(path.c_str(), ".wad", false, config);
		if (found == nullptr)
		{
			Printf("Can't find '%s'\n", file);
			return false;
		}
		path = found;
		std::replace(path.begin(), path.end(), '\\', '/');
	}
	if (position < 0 || size_t(position) >= list.size())
	{
		list.push_back(std::move(path));
	}
	else
	{
		list.insert(list.begin() + position, std::move(path));
	}
	return true;
}

void D_AddWildFile(std::vector<std::string>& list, const char* value, const char* extension, FConfigFile* config)
{
	if (value == nullptr || *value == 0) return;

	if (const char* found = BaseFileSearch(value, extension, false, config))
	{
		FString path = found;
		D_AddFile(list, path.GetChars(), true, -1, config);
		return;
	}

	FString folder = ExtractFilePath(value);
	if (folder.IsEmpty()) folder = ".";
	FString pattern = ExtractFileBase(value, true);
	std::vector<FileSys::FileListEntry> entries;
	ListFolder(entries, folder.GetChars(), pattern.GetChars());
	for (const auto& entry : entries)
	{
		D_AddFile(list, entry.filePath.c_str(), true, -1, config);
	}
}

void D_AddConfigFiles(std::vector<std::string>& list, const char* section, const char* extension, FConfigFile* config)
{
	if (config == nullptr || !config->SetSection(section)) return;

	const char* key;
	const char* value;
	while (config->NextInSection(key, value))
	{
		if (strcasecmp(key, "Path") != 0) continue;
		// The search below moves the configuration to the search folders.
		FConfigFile::Position position;
		config->GetPosition(position);
		FString expanded = ExpandEnvVars(value);
		D_AddWildFile(list, expanded.GetChars(), extension, config);
		config->SetPosition(position);
	}
}

void D_AddDirectory(std::vector<std::string>& list, const char* folder, const char*, FConfigFile* config)
{
	if (folder == nullptr || *folder == 0) return;
	std::vector<FileSys::FileListEntry> entries;
	ListFolder(entries, folder, "*.wad");
	for (const auto& entry : entries)
	{
		if (!entry.folder) D_AddFile(list, entry.filePath.c_str(), true, -1, config);
	}
}
