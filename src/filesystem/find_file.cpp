#include "filesystem/find_file.h"
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <utility>

namespace FileSys
{

namespace
{

// scandir's filter takes no context, so the pattern travels in a variable. It
// is per thread, so listings on different threads do not disturb each other.
thread_local const char* scanPattern = nullptr;

int MatchScanPattern(const dirent* entry)
{
	return fnmatch(scanPattern, entry->d_name, FNM_NOESCAPE) == 0;
}

// Owns the name list scandir returns.
struct NameList
{
	dirent** names = nullptr;
	int count = 0;

	~NameList()
	{
		for (int i = 0; i < count; ++i)
			std::free(names[i]);
		std::free(names);
	}
};

using FolderId = std::pair<dev_t, ino_t>;

// The folders on the current path, so that a symlink pointing back up the
// tree is not followed round and round.
class FolderPath
{
public:
	bool Contains(const FolderId& id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
	void Push(const FolderId& id) { ids.push_back(id); }
	void Pop() { ids.pop_back(); }

private:
	std::vector<FolderId> ids;
};

bool ScanFolder(std::vector<FileListEntry>& list, std::string folder, const std::string& pattern,
	const std::string& relativePath, bool nosubdir, FolderPath& path)
{
	std::replace(folder.begin(), folder.end(), '\\', '/');
	if (folder.empty() || folder.back() != '/')
		folder += '/';

	// Folders in front of the name pattern belong to the folder to read.
	std::string combined = folder + pattern;
	size_t slash = combined.find_last_of('/');
	std::string readFolder = combined.substr(0, slash + 1);
	std::string namePattern = combined.substr(slash + 1);

	NameList names;
	scanPattern = namePattern.c_str();
	int count = scandir(readFolder.c_str(), &names.names, MatchScanPattern, alphasort);
	scanPattern = nullptr;
	if (count < 0)
		return false;
	names.count = count;

	struct stat folderInfo;
	bool tracked = stat(readFolder.c_str(), &folderInfo) == 0;
	if (tracked)
		path.Push({folderInfo.st_dev, folderInfo.st_ino});

	for (int i = 0; i < count; ++i)
	{
		std::string name = names.names[i]->d_name;
		if (name == "." || name == "..")
			continue;

		FileListEntry entry;
		entry.fileName = name;
		entry.filePath = readFolder + name;
		entry.relativePath = relativePath.empty() ? name : relativePath + '/' + name;

		struct stat info;
		bool known = stat(entry.filePath.c_str(), &info) == 0;
		entry.folder = known && S_ISDIR(info.st_mode);
		entry.length = known && !entry.folder ? uint64_t(info.st_size) : 0;
		bool enter = entry.folder && !nosubdir && !path.Contains({info.st_dev, info.st_ino});

		list.push_back(entry);
		if (enter)
			ScanFolder(list, entry.filePath, namePattern, entry.relativePath, nosubdir, path);
	}

	if (tracked)
		path.Pop();
	return count > 0;
}

}

bool ScanDirectory(std::vector<FileListEntry>& list, const char* dirpath, const char* match, bool nosubdir,
	bool readhidden)
{
	if (dirpath == nullptr || match == nullptr)
		return false;
	FolderPath path;
	return ScanFolder(list, dirpath, match, "", nosubdir, path);
}

bool FS_DirEntryExists(const char* pathname, bool* isdir)
{
	if (isdir != nullptr)
		*isdir = false;
	if (pathname == nullptr || *pathname == 0)
		return false;
	struct stat info;
	if (stat(pathname, &info) != 0)
		return false;
	if (isdir != nullptr)
		*isdir = S_ISDIR(info.st_mode);
	return true;
}

std::string FS_FullPath(const char* pathname)
{
	if (pathname == nullptr)
		return "";
	// Letting realpath allocate avoids overrunning a fixed buffer on paths
	// longer than it.
	char* resolved = realpath(pathname, nullptr);
	if (resolved == nullptr)
		return pathname;
	std::string result = resolved;
	std::free(resolved);
	return result;
}

}
