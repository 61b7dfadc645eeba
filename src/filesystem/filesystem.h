#pragma once
// The lump directory: every entry of every loaded data file gets a lump
// number, in load order, and is found by short name within a namespace, by
// full path name, by resource id or by walking the list. Where two lumps
// share a name, the one loaded later wins.

#include "filesystem/files.h"
#include "filesystem/resource_file.h"
#include "filesystem/string_pool.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace FileSys
{

struct LumpIndexRecord
{
	FResourceFile* owner;
	// Upper-case, zero-padded; compared as one 64-bit value.
	char shortName[9];
	const char* fullName; // "" when the lump has none
	uint32_t entryIndex;
	// The file the lump counts as belonging to; content moved out of a
	// folder counts as part of a later file than its owner.
	int16_t fileNum;
	int16_t ns;
	int32_t resourceId;
	// Toggles the owner entry's flags (same bit values).
	uint32_t flags;

	void SetFromArchiveEntry(FResourceFile* container, uint32_t entry, int fileNumber, StringPool* pool,
		const char* nameOverride = nullptr);
};

struct FolderEntry
{
	const char* name;
	uint32_t lumpnum;
};

class FileSystem
{
public:
	// Nested archives are opened this many levels below a top-level file and
	// no deeper, so an archive that contains itself cannot exhaust the stack.
	static constexpr int MaxNestingDepth = 4;

	FileSystem();
	~FileSystem();
	FileSystem(const FileSystem&) = delete;
	FileSystem& operator=(const FileSystem&) = delete;

	// Drops everything loaded before. Unless duplicates are allowed, later
	// exact duplicates are removed from the caller's list. False when no
	// lump was found.
	bool InitMultipleFiles(std::vector<std::string>& fileNames, LumpFilterInfo* filter = nullptr,
		FSMessageFunc callback = nullptr, bool allowDuplicates = false);
	bool InitSingleFile(const char* fileName, FSMessageFunc callback = nullptr);
	// Appends one file (a disk path, or the given reader, which is taken
	// over) and the archives nested in it.
	void AddFile(const char* fileName, FileReader* reader, LumpFilterInfo* filter, FSMessageFunc callback);
	// Takes over the archives nested in `earlier`'s files that it read into
	// memory and empties `earlier`: start-up opens the add-ons once for their
	// game information before it loads them for good, and an embedded WAD
	// is inflated once, not twice. The next InitMultipleFiles opens what it
	// finds nested in the same files from these bytes and drops the rest.
	void KeepNestedArchives(FileSystem& earlier);
	// One lump over a private copy of the data; reachable by number only.
	int AddFromBuffer(const char* name, const char* data, int size, int id, int flags);
	void MoveLumpsInFolder(const char* prefix);
	void InitHashChains();
	void DeleteAll();

	// Short names.
	int CheckNumForName(const char* name, int ns = ns_global) const;
	int CheckNumForName(const char* name, int ns, int fileNumber, bool exact = true) const;
	int GetNumForName(const char* name, int ns = ns_global) const;
	int FindLump(const char* name, int* lastLump, bool anyNamespace = false) const;
	int FindLumpMulti(const char** names, int* lastLump, bool anyNamespace = false, int* nameIndex = nullptr) const;
	bool CheckFileName(int lump, const char* name) const;

	// Full names.
	int CheckNumForFullName(const char* name, bool trySN = false, int ns = ns_global, bool ignoreExtension = false) const;
	int CheckNumForFullName(const char* name, int fileNumber) const;
	int GetNumForFullName(const char* name) const;
	int FindFileWithExtensions(const char* name, const char* const* extensions, int count) const;
	int FindLumpFullName(const char* name, int* lastLump, bool noExtension = false) const;
	unsigned GetFilesInFolder(const char* folder, std::vector<FolderEntry>& result, bool newestFileOnly) const;
	int CheckIfResourceFileLoaded(const char* name) const;

	// Resource ids.
	int FindResource(int resourceId, const char* type, int fileNumber = -1) const;
	int GetResource(int resourceId, const char* type, int fileNumber = -1) const;

	// Per lump; lump numbers from lumpCount up are invalid.
	int64_t FileLength(int lump) const;
	int GetFileFlags(int lump) const;
	const char* GetFileShortName(int lump) const;
	char* GetShortName(int lump);
	const char* GetFileFullName(int lump, bool returnShort = true) const;
	std::string GetFileFullPath(int lump) const;
	int GetFileNamespace(int lump) const;
	void SetFileNamespace(int lump, int ns);
	int GetResourceId(int lump) const;
	const char* GetResourceType(int lump) const;
	int GetFileContainer(int lump) const;
	void RenameFile(int lump, const char* newName);

	// Per file.
	const char* GetResourceFileName(int fileNumber) const;
	const char* GetResourceFileFullName(int fileNumber) const;
	FileReader* GetFileReader(int fileNumber);
	int GetFirstEntry(int fileNumber) const;
	int GetLastEntry(int fileNumber) const;
	int GetEntryCount(int fileNumber) const;

	// Start-up names the engine's own archive, the file it found in the
	// engine's data folder, before it loads the files; the top-level file
	// added under exactly that name is marked as the engine archive, wherever
	// it stands in the load order. Trust goes by this mark, never by position,
	// so with no engine archive loaded no file is trusted. The name stays
	// until it is set again; an empty name or null marks nothing.
	void SetEngineArchiveName(const char* fileName);
	// The file number of the engine archive, or -1 when it is not loaded.
	int GetEngineArchive() const { return engineArchive; }
	bool IsEngineArchive(int fileNumber) const { return fileNumber >= 0 && fileNumber == engineArchive; }

	// Reading. These throw FileSystemException for a lump number that is not
	// below the number of lump records.
	FileData ReadFile(int lump);
	// The lump as a text a parser holds whole: throws when the lump is
	// larger than a text lump may be (ResourceLimits), judged by its
	// declared size before any of it is read or inflated.
	FileData ReadTextFile(int lump);
	void CheckTextLumpSize(int lump) const;
	// Fills the destination with the whole lump. Throws, without writing
	// anything, when the lump is larger than destinationSize, and throws when
	// fewer bytes arrive than the lump holds.
	void ReadFile(int lump, void* destination, size_t destinationSize);
	FileReader OpenFileReader(int lump, int kind, int flags);
	// A closed reader when the name is not found.
	FileReader OpenFileReader(const char* name);
	// Never a window onto a shared reader.
	FileReader ReopenFileReader(const char* name, bool alwaysCache = false);

	bool CreatePathlessCopy(const char* name, int id, int flags);

	int GetNumEntries() const { return int(lumps.size()); }
	int GetNumFiles() const { return int(files.size()); }
	// Counts the changes to what name lookups find (files dropped, chains
	// rebuilt, a lump renamed or moved to another namespace): what a cache
	// built from lumps holds stays valid while this number stays the same.
	uint64_t GetDirectoryVersion() const { return directoryVersion; }

	// What the player is to be told of the files loaded since everything
	// loaded before was dropped: each file whose name says it is an archive
	// (.pk3, .zip, .pk7, .7z, .wad and the base-game forms) but that no
	// archive reader accepts, loaded as one lump ("garbage.pk3 is not a ZIP
	// archive: loaded as one lump"). The message callback hears the same.
	const std::vector<std::string>& PlayerNotices() const { return playerNotices; }

private:
	void AddFile(const char* fileName, FileReader* reader, LumpFilterInfo* filter, FSMessageFunc callback, int depth);
	bool ChainsBuilt() const { return lumpCount != 0 && firstByShortName != nullptr; }
	bool ValidLump(int lump) const { return lump >= 0 && uint32_t(lump) < lumpCount; }
	bool ValidRecord(int lump) const { return lump >= 0 && size_t(lump) < lumps.size(); }
	bool ValidFile(int fileNumber) const { return fileNumber >= 0 && size_t(fileNumber) < files.size(); }
	uint32_t EffectiveFlags(const LumpIndexRecord& record) const;

public:
	std::vector<FResourceFile*> files;
	std::vector<LumpIndexRecord> lumps;
	// A short-name chain's link, one per lump in lump order: the name and the
	// namespace beside the next index, so that a lookup walks these 16-byte
	// links and reads no lump record until it has found its lump.
	struct ShortNameLink
	{
		uint64_t name;
		uint32_t next;
		int32_t ns;
	};
	std::vector<uint32_t> hashStorage;
	std::vector<ShortNameLink> shortNameLinks;
	uint32_t* firstByShortName = nullptr;
	uint32_t* firstByFullName = nullptr;
	uint32_t* nextByFullName = nullptr;
	uint32_t* firstByNameNoExt = nullptr;
	uint32_t* nextByNameNoExt = nullptr;
	uint32_t* firstByResourceId = nullptr;
	uint32_t* nextByResourceId = nullptr;
	uint32_t lumpCount = 0;
	int32_t iwadFile = -1;
	int32_t lastIwadFile = -1;
	StringPool* stringPool = nullptr;

private:
	// Bytes of a nested archive, with what tells the member it came from.
	struct KeptArchive
	{
		std::string origin;
		FileReader reader;
	};
	bool TakeKeptArchive(const std::string& origin, FileReader& reader);

	std::string engineArchiveName;
	std::vector<std::string> playerNotices;
	int32_t engineArchive = -1;
	uint64_t directoryVersion = 0;
	// The nested archives among `files`, each with the member it came from.
	std::vector<std::pair<FResourceFile*, std::string>> nestedOrigins;
	std::vector<KeptArchive> keptArchives;
	// The bytes the loaded nested archives hold in memory of their own.
	uint64_t memoryArchiveBytes = 0;
};

// Every source file that includes this header carries one of these; the
// first to run constructs the process-wide directory and registers its
// destruction at exit, so the directory is usable from any static
// initialiser, whatever the order in which the objects were linked.
struct FileSystemInitializer
{
	FileSystemInitializer();
};
static FileSystemInitializer fileSystemInitializer;

}

// The process-wide lump directory.
extern FileSys::FileSystem& fileSystem;
