#pragma once
// One opened container of game data (an archive, a folder or a single file)
// seen as a flat, ordered list of named entries, and the probes that open one.

#include "filesystem/decompress.h"
#include "filesystem/files.h"
#include "filesystem/string_pool.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FileSys
{

enum FSMessageLevel
{
	FSMessageLevelError = 1,
	FSMessageLevelWarning = 2,
	FSMessageLevelNotice = 3,
	FSMessageLevelMessage = 4,
	FSMessageLevelDebugWarn = 5,
	FSMessageLevelDebugNotify = 6,
};

// printf-style report sink. How a level is shown is the caller's business.
using FSMessageFunc = int (*)(FSMessageLevel level, const char* format, ...);

// Lump namespaces: folders in archives with folders, marker pairs in WADs.
enum namespace_t : int16_t
{
	ns_hidden = -1,
	ns_global = 0,
	ns_sprites = 1,
	ns_flats = 2,
	ns_colormaps = 3,
	ns_acs = 4,
	ns_textures = 5,
	ns_voices = 9,
	ns_hires = 10,
	ns_voxels = 11,
	ns_sounds = 13,
	ns_patches = 14,
	ns_graphics = 15,
	ns_music = 16,
	ns_firstskin = 17,
};

// The lump directory's own lump flags use the same bit values.
enum EntryFlags : uint16_t
{
	ENTRYF_POSSIBLEFLAT = 0x01,
	ENTRYF_PATHNAME = 0x02,
	ENTRYF_NESTEDARCHIVE = 0x04,
	ENTRYF_WADNAME = 0x08,
	ENTRYF_PACKED = 0x10,
	ENTRYF_UNRESOLVED = 0x20,
};

enum ReaderKind
{
	READERKIND_WINDOW = 0,    // shares the container's reader: main thread only
	READERKIND_OWNHANDLE = 1, // a new handle on the container's file
	READERKIND_MEMORY = 2,    // a private copy of the data
};

enum ReaderFlags
{
	READERFLAG_RANDOMACCESS = 1,
};

struct ArchiveEntry
{
	uint64_t length;
	uint64_t compressedLength;
	const char* name; // "" marks a dropped entry
	uint64_t position;
	int32_t resourceId;
	uint32_t crc32;
	uint16_t flags;
	uint16_t method;
	int16_t ns;
};

struct LumpFilterInfo
{
	std::vector<std::string> gameFilters;
	std::vector<std::string> specialFolders;
	std::vector<std::string> definitionLumpNames;
	std::vector<std::string> embeddedWadNames;
	std::vector<std::string> rejectPatterns;
	std::function<bool(const char* relativeName, const char* fullPath)> acceptFile;
	std::function<void()> afterLoad;
};

// What no real data needs, refused before it costs memory. A mod is a file
// players download from strangers, and a few MB of it reach any size: deflate
// alone packs about 1,032 bytes into one, and a directory's counts cost
// memory for each entry they claim. The largest real mods are a few GB in
// all, with a few hundred thousand lumps at most and text lumps of a few MB;
// each limit lies far above that.
struct ResourceLimits
{
	// A packed member is inflated whole when it is read, an embedded WAD for
	// as long as it is loaded. Real members (embedded map WADs, music,
	// movies) hold a few hundred MB at most.
	uint64_t packedMemberSize = uint64_t(1) << 30;
	// An entry costs about 200 bytes while its archive is loaded (directory
	// record, name, lump record and hash links), and start-up sorts and hashes
	// every one: this keeps one archive's directory near 200 MB and a few
	// seconds of start, at several times the largest real one (a few hundred
	// thousand lumps).
	uint32_t archiveEntries = uint32_t(1) << 20;
	// The scanner and the string readers hold a text lump whole; definitions
	// and scripts of real mods are a few MB at most.
	uint64_t textLumpSize = uint64_t(64) << 20;
	// Nested archives (embedded WADs) that are packed, or inside a file on
	// disk, are held in memory for as long as they are loaded; this bounds
	// all of them together. The largest real mods embed map WADs of a few
	// tens of MB; eight embedded WADs of 1023 MiB each took 5.2 GB.
	uint64_t memoryArchivesSize = uint64_t(384) << 20;
};

// The limits in force. Only tests change them, to keep their fixtures small.
extern ResourceLimits resourceLimits;

// Whether a directory of `count` entries stays within the limit; when it
// does not, the callback hears of the archive and the limit.
bool EntryCountFits(const char* archivePath, uint64_t count, FSMessageFunc callback);
// Whether a packed member that inflates to `length` bytes stays within the
// limit; when it does not, the callback hears of the member and the limit.
bool PackedSizeFits(const char* archivePath, const char* memberName, uint64_t length, FSMessageFunc callback);

// True only on the file system's main thread: the one whose readers may share
// an archive's file handle and position.
extern thread_local bool mainThread;

// Whichever thread calls this first becomes the file system's main thread for
// the life of the process; every later call, from any thread, does nothing.
void SetMainThread();

class FResourceFile
{
public:
	FResourceFile(const char* fileName, StringPool* pool);
	FResourceFile(const char* fileName, FileReader& reader, StringPool* pool);
	FResourceFile(const FResourceFile&) = delete;
	FResourceFile& operator=(const FResourceFile&) = delete;

	virtual void SetEntryAddress(uint32_t entry);
	virtual ~FResourceFile();
	virtual FileReader GetEntryReader(uint32_t entry, int kind, int flags);
	virtual FileData Read(uint32_t entry);
	virtual FCompressedBuffer GetRawData(uint32_t entry);

	// The probe loop over a disk file. Null when the file cannot be opened or
	// no probe accepts it. The caller owns the result.
	static FResourceFile* OpenResourceFile(const char* path, bool containerOnly = false,
		LumpFilterInfo* filter = nullptr, FSMessageFunc callback = nullptr, StringPool* pool = nullptr);
	// The probe loop over an opened reader; an accepting probe takes the
	// reader over, a refusing one leaves it with the caller.
	static FResourceFile* OpenResourceFile(const char* name, FileReader& reader, bool containerOnly = false,
		LumpFilterInfo* filter = nullptr, FSMessageFunc callback = nullptr, StringPool* pool = nullptr);
	static FResourceFile* DoOpenResourceFile(const char* name, FileReader& reader, bool containerOnly,
		LumpFilterInfo* filter, FSMessageFunc callback, StringPool* pool);
	// A container on disk, or null and the reason it was refused: the system's
	// reason when the file cannot be opened, the first error its format's
	// reader reported (a damaged or cut file), or nothing when no container
	// format knows the file at all.
	static FResourceFile* OpenContainer(const char* path, std::string& reason);
	// A disk folder as an archive of the files below it.
	static FResourceFile* OpenDirectory(const char* path, LumpFilterInfo* filter = nullptr,
		FSMessageFunc callback = nullptr, StringPool* pool = nullptr);

	ArchiveEntry* AllocateEntries(uint32_t count);
	// The canonical form of a member name, in the pool. Names that are not
	// valid UTF-8 are read as code page 437 (fallbackCodePage 437) or get '@'
	// for every byte from 0x80 up (any other value).
	const char* NormalizeFileName(const char* name, int fallbackCodePage = 0);
	void GenerateHash();
	void PostProcessArchive(LumpFilterInfo* filter);
	// The first entry whose name equals the canonical form of name, or -1.
	int FindEntry(const char* name) const;
	void CheckEmbedded(uint32_t entry, LumpFilterInfo* filter);
	bool IsFileInFolder(const char* path) const;

	// Whether the entry's stored bytes lie wholly inside the container.
	bool EntryFitsContainer(uint32_t entry);

	uint32_t EntryCount() const { return entryCount; }
	const ArchiveEntry* Entries() const { return entries; }
	const char* GetHash() const { return hashText; }
	const char* FileName() const { return archivePath; }

protected:
	void FindCommonFolder(LumpFilterInfo* filter);
	int FilterLumps(const std::string& filterName, uint32_t limit);
	void JunkLeftoverFilters(uint32_t limit);
	bool FindPrefixRange(const char* prefix, uint32_t limit, uint32_t& first, uint32_t& last) const;

public:
	FileReader reader;
	const char* archivePath = nullptr;
	ArchiveEntry* entries = nullptr;
	uint32_t entryCount = 0;
	// Room for the longest text: eight digits for the entry count.
	char hashText[56] = {};
	StringPool* namePool = nullptr;
	int32_t firstLump = 0;

private:
	bool ownsPool = false;
};

int entrycmp(const void* a, const void* b);

using CheckFunc = FResourceFile* (*)(const char* filename, FileReader& file, LumpFilterInfo* filter,
	FSMessageFunc callback, StringPool* pool);

FResourceFile* CheckWad(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckZip(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* Check7Z(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckPak(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckGRP(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckRFF(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckSSI(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckHog(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckMvl(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckWHRes(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
// Fills a WH archive whose directory CheckWHRes has accepted.
bool OpenWHRes(FResourceFile* archive, LumpFilterInfo* filter);
// Any file as an archive of one entry; the last probe, so it never refuses.
FResourceFile* CheckLump(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool);
FResourceFile* CheckDir(const char* path, LumpFilterInfo* filter, FSMessageFunc callback, StringPool* pool);

// The scrambling of RFF directories: byte i is xor-ed with key + i / 2.
// Applying it twice restores the bytes.
void BloodCrypt(void* buffer, int key, int length);

}
