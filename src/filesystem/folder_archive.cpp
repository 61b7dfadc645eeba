#include "filesystem/folder_archive.h"

#include "filesystem/find_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace FileSys
{

namespace
{

std::string FolderPath(const char* path)
{
	std::string full = FS_FullPath(path);
	if (full.empty() || full.back() != '/') full += '/';
	return full;
}

std::string LowerCase(std::string text)
{
	for (char& c : text)
	{
		if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
	}
	return text;
}

// Backups and caches that editors and tools leave next to the real files.
bool IsLeftoverFile(const std::string& lowerName)
{
	return lowerName.find(".orig") != std::string::npos || lowerName.find(".bak") != std::string::npos ||
		lowerName.find(".cache") != std::string::npos;
}

}

FDirectory::FDirectory(const char* path, StringPool* pool) : FResourceFile(FolderPath(path).c_str(), pool) {}

FResourceFile* CheckDir(const char* path, LumpFilterInfo* filter, FSMessageFunc callback, StringPool* pool)
{
	auto folder = new FDirectory(path, pool);
	folder->Open(filter, callback);
	return folder;
}

bool FDirectory::Open(LumpFilterInfo* filter, FSMessageFunc callback)
{
	entryCount = AddDirectory(archivePath, filter, callback);
	PostProcessArchive(filter);
	return true;
}

uint32_t FDirectory::AddDirectory(const char* path, LumpFilterInfo* filter, FSMessageFunc callback)
{
	std::vector<FileListEntry> list;
	if (!ScanDirectory(list, path, "*", false, false))
	{
		callback(FSMessageLevelError, "Could not scan '%s': %s\n", path, strerror(errno));
		AllocateEntries(0);
		return 0;
	}

	ArchiveEntry* slots = AllocateEntries(uint32_t(list.size()));
	if (list.empty()) return 0;
	systemPaths = static_cast<const char**>(namePool->Alloc(list.size() * sizeof(const char*)));
	basePath = nullptr;
	uint32_t count = 0;
	for (const FileListEntry& item : list)
	{
		if (basePath == nullptr)
		{
			// The relative path is the tail of the full path; cutting at its
			// first occurrence would go wrong when the folder's own path
			// holds the same text.
			const std::string& full = item.filePath;
			const std::string& relative = item.relativePath;
			bool isSuffix = full.size() >= relative.size() &&
				full.compare(full.size() - relative.size(), relative.size(), relative) == 0;
			basePath = namePool->Strdup(isSuffix ? full.substr(0, full.size() - relative.size()).c_str() : full.c_str());
		}
		if (item.folder) continue;
		const std::string lowerName = LowerCase(item.fileName);
		if (IsLeftoverFile(lowerName)) continue;
		if (filter != nullptr && filter->acceptFile && !filter->acceptFile(lowerName.c_str(), item.filePath.c_str()))
		{
			continue;
		}
		if (item.length >= (uint64_t(1) << 31))
		{
			callback(FSMessageLevelWarning, "%s is larger than 2GB and will be ignored\n", item.filePath.c_str());
			continue;
		}
		systemPaths[count] = namePool->Strdup(item.relativePath.c_str());
		ArchiveEntry& entry = slots[count];
		entry.name = NormalizeFileName(item.relativePath.c_str(), 0);
		entry.length = entry.compressedLength = item.length;
		entry.position = count;
		entry.flags = ENTRYF_PATHNAME;
		entry.resourceId = -1;
		count++;
	}
	entryCount = count;
	return count;
}

FileReader FDirectory::GetEntryReader(uint32_t entry, int kind, int)
{
	FileReader result;
	if (entry >= entryCount || basePath == nullptr) return result;
	std::string path = std::string(basePath) + systemPaths[entries[entry].position];
	if (!result.OpenFile(path.c_str(), 0, -1, false)) return result;
	if (kind == READERKIND_MEMORY)
	{
		FileData data = result.Read(uint64_t(result.GetLength()));
		result.Close();
		result.OpenMemoryArray(data);
	}
	return result;
}

}
