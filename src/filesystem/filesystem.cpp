#include "filesystem/filesystem.h"

#include "filesystem/file_readers.h"
#include "filesystem/find_file.h"
#include "filesystem/name_conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace
{

// Storage that static initialisation leaves untouched: the directory is
// constructed into it by the first FileSystemInitializer, whichever source
// file that belongs to.
union FileSystemStorage
{
	constexpr FileSystemStorage() {}
	~FileSystemStorage() {}
	FileSys::FileSystem object;
};
FileSystemStorage fileSystemStorage;
bool fileSystemConstructed = false;

void DestroyFileSystem()
{
	fileSystemStorage.object.~FileSystem();
}

}

constinit FileSys::FileSystem& fileSystem = fileSystemStorage.object;

namespace FileSys
{

FileSystemInitializer::FileSystemInitializer()
{
	if (fileSystemConstructed) return;
	fileSystemConstructed = true;
	new (&fileSystemStorage.object) FileSystem();
	atexit(DestroyFileSystem);
}

namespace
{

constexpr uint32_t NoLump = 0xffffffffu;

// Case is folded by OR-ing 0x20 into every byte, which is exact for letters
// and merely merges a few punctuation pairs into one bucket. Bytes are taken
// as signed on purpose: names hash the same on every platform.
uint32_t HashBytes(const char* text, size_t length)
{
	uint32_t hash = 5381;
	for (size_t i = 0; i < length && text[i] != 0; i++)
	{
		hash = hash * 33 + (uint32_t(int32_t(int8_t(text[i]))) | 0x20);
	}
	return hash;
}

uint32_t HashText(const char* text)
{
	return HashBytes(text, SIZE_MAX);
}

// Length of a full name without its extension: the last '.' counts only
// when no '/' follows it.
size_t LengthWithoutExtension(const char* name)
{
	const char* dot = strrchr(name, '.');
	const char* slash = strrchr(name, '/');
	if (dot == nullptr || (slash != nullptr && dot < slash)) return strlen(name);
	return size_t(dot - name);
}

// ASCII letters folded to upper case, every other byte kept: what toupper
// does in the C locale, without a call per byte on the lookup path.
constexpr std::array<uint8_t, 256> UpperCaseTable = [] {
	std::array<uint8_t, 256> table{};
	for (int c = 0; c < 256; c++) table[size_t(c)] = uint8_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
	return table;
}();

// The 8-character form: upper case, zero-padded.
void MakeShortName(char (&shortName)[9], const char* name, size_t length)
{
	memset(shortName, 0, sizeof(shortName));
	for (size_t i = 0; i < 8 && i < length && name[i] != 0; i++)
	{
		shortName[i] = char(UpperCaseTable[uint8_t(name[i])]);
	}
}

uint64_t ShortNameValue(const char* shortName)
{
	uint64_t value;
	memcpy(&value, shortName, sizeof(value));
	return value;
}

// Short names are compared as one 64-bit value, so they are hashed as one:
// a multiplication whose top bits pick the bucket of a power-of-two table.
// Only the bucket depends on it; within a bucket a chain keeps the lumps of
// one name in directory order, so lookups give the same lump as any hash.
// The table has 1 << ShortNameBits(lumpCount) buckets: at most one lump per
// bucket on average.
uint32_t ShortNameBits(uint32_t lumpCount)
{
	return lumpCount <= 1 ? 0 : uint32_t(std::bit_width(lumpCount - 1));
}

uint32_t ShortNameBucket(uint64_t value, uint32_t bits)
{
	return bits == 0 ? 0 : uint32_t((value * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// Four bytes, the first one lowest.
uint32_t LittleEndian32(const char* bytes)
{
	uint32_t value;
	memcpy(&value, bytes, 4);
	if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap32(value);
	return value;
}

// ASCII letters of the eight bytes of a short name turned to upper case,
// all at once: a byte's low seven bits plus an offset reach the top bit when
// the byte is at least 'a', and again when it is above 'z'; bytes with the
// top bit set are no letters. No sum carries into the next byte.
uint64_t UpperCaseWord(uint64_t word)
{
	constexpr uint64_t ones = 0x0101010101010101ull;
	constexpr uint64_t tops = 0x8080808080808080ull;
	const uint64_t low = word & ~tops;
	const uint64_t atLeastA = low + (0x80 - 'a') * ones;
	const uint64_t aboveZ = low + (0x80 - 'z' - 1) * ones;
	const uint64_t letters = atLeastA & ~aboveZ & ~word & tops;
	return word - (letters >> 2);
}

// The value a short-name lookup looks for: the name's first eight characters
// folded and zero-padded. False for the names no short name matches: an
// empty one, and one longer than eight characters that holds a path or an
// extension. A byte loop that stops at the name's end missed its branch on
// nearly every lookup of names of mixed lengths, which was half of a lookup;
// here the length is found first and the bytes are read in at most two
// overlapping loads, whose shared bytes are the same on both sides of the OR.
bool LookupShortName(const char* name, uint64_t& value)
{
	const size_t length = strnlen(name, 8);
	uint64_t word;
	if (length >= 4)
	{
		word = uint64_t(LittleEndian32(name)) | uint64_t(LittleEndian32(name + length - 4)) << (8 * (length - 4));
	}
	else if (length > 0)
	{
		word = uint64_t(uint8_t(name[0])) | uint64_t(uint8_t(name[length / 2])) << (8 * (length / 2)) |
			uint64_t(uint8_t(name[length - 1])) << (8 * (length - 1));
	}
	else
	{
		return false;
	}
	if (length == 8 && name[8] != 0 && strpbrk(name, "/.") != nullptr) return false;
	// The names the table holds are their eight bytes in memory order.
	if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
	value = UpperCaseWord(word);
	return true;
}

// True when text is '.' followed by an extension holding no further '.' or
// '/', the part a lookup without extension may ignore.
bool IsBareExtension(const char* text)
{
	return text[0] == '.' && strpbrk(text + 1, "./") == nullptr;
}


const char* SkipLeadingSlash(const char* name)
{
	return *name == '/' ? name + 1 : name;
}

// The owner's entry behind a record; null when the index lies past the
// owner's entries, which the accessors then treat as an empty entry.
const ArchiveEntry* OwnerEntry(const LumpIndexRecord& record)
{
	return record.entryIndex < record.owner->entryCount ? &record.owner->entries[record.entryIndex] : nullptr;
}

// A data file's name without its folders; a path ending in '/' (a folder
// loaded as an archive) stays whole.
const char* ArchiveFileName(const char* archivePath)
{
	const char* slash = strrchr(archivePath, '/');
	return slash != nullptr && slash[1] != 0 ? slash + 1 : archivePath;
}

struct FolderNamespace
{
	const char* folder;
	namespace_t ns;
};

// Tested in this order; the first folder that begins the name decides.
const FolderNamespace folderNamespaces[] = {
	{ "flats/", ns_flats },
	{ "textures/", ns_textures },
	{ "hires/", ns_hires },
	{ "sprites/", ns_sprites },
	{ "voxels/", ns_voxels },
	{ "colormaps/", ns_colormaps },
	{ "acs/", ns_acs },
	{ "voices/", ns_voices },
	{ "patches/", ns_patches },
	{ "graphics/", ns_graphics },
	{ "sounds/", ns_sounds },
	{ "music/", ns_music },
};

}

// ---------------------------------------------------------------------------
// Lump records

void LumpIndexRecord::SetFromArchiveEntry(FResourceFile* container, uint32_t entry, int fileNumber, StringPool* pool,
	const char* nameOverride)
{
	owner = container;
	entryIndex = entry;
	fileNum = int16_t(fileNumber);
	flags = 0;

	const bool inRange = entry < container->entryCount;
	const ArchiveEntry* source = inRange ? &container->entries[entry] : nullptr;
	const uint32_t entryFlags = inRange ? source->flags : 0;
	const char* name = nameOverride != nullptr ? nameOverride : (inRange ? source->name : nullptr);

	if (entryFlags & ENTRYF_WADNAME)
	{
		MakeShortName(shortName, name != nullptr ? name : "", 8);
		fullName = "";
		ns = inRange ? source->ns : int16_t(ns_hidden);
		resourceId = -1;
		return;
	}
	if ((entryFlags & ENTRYF_NESTEDARCHIVE) || name == nullptr || *name == 0)
	{
		memset(shortName, 0, sizeof(shortName));
		fullName = "";
		ns = ns_hidden;
		resourceId = -1;
		return;
	}

	fullName = name;
	// WAD and ZIP directories have no ids and leave 0 in the entry; the
	// formats that do have them number from 1.
	resourceId = inRange && source->resourceId > 0 ? source->resourceId : -1;
	ns = strchr(name, '/') != nullptr ? int16_t(ns_hidden) : int16_t(ns_global);
	for (const FolderNamespace& folder : folderNamespaces)
	{
		if (strncmp(name, folder.folder, strlen(folder.folder)) == 0)
		{
			ns = folder.ns;
			break;
		}
	}

	// A resource id may ride in the name, as in "sounds/dsfoo.{42}.ogg".
	if (ns != ns_hidden && resourceId == -1)
	{
		if (const char* marker = strstr(name, ".{"))
		{
			for (const char* next = strstr(marker + 1, ".{"); next != nullptr; next = strstr(next + 1, ".{"))
			{
				marker = next;
			}
			std::string text = name;
			const char* digits = marker + 2;
			const char* end = digits;
			int64_t value = 0;
			while (*end >= '0' && *end <= '9' && value <= INT32_MAX)
			{
				value = value * 10 + (*end - '0');
				end++;
			}
			if (end > digits && value <= INT32_MAX && *end == '}' && (end[1] == '.' || end[1] == 0))
			{
				text.erase(size_t(marker - name), size_t(end + 1 - marker));
				resourceId = int32_t(value);
			}
			fullName = pool->Strdup(text.c_str());
		}
	}

	const char* slash = strrchr(fullName, '/');
	const char* base = slash != nullptr ? slash + 1 : fullName;
	const char* dot = strrchr(base, '.');
	MakeShortName(shortName, base, dot != nullptr ? size_t(dot - base) : strlen(base));

	// '\' is a legal sprite frame character that archive file names cannot
	// hold, so archives spell it '^'.
	if (ns == ns_sprites || ns == ns_hires || ns == ns_voxels)
	{
		for (char& c : shortName)
		{
			if (c == '^') c = '\\';
		}
	}
}

// ---------------------------------------------------------------------------
// Building

FileSystem::FileSystem() = default;

FileSystem::~FileSystem()
{
	DeleteAll();
}

namespace
{

// The format a file's extension names, as the player knows it; null for a
// name that names none.
const char* ArchiveKindOfName(const char* fileName)
{
	const char* dot = strrchr(fileName, '.');
	if (dot == nullptr || strchr(dot, '/') != nullptr) return nullptr;
	static const struct
	{
		const char* extension;
		const char* kind;
	} kinds[] = {{".pk3", "ZIP archive"}, {".ipk3", "ZIP archive"}, {".zip", "ZIP archive"},
		{".pk7", "7z archive"}, {".ipk7", "7z archive"}, {".7z", "7z archive"}, {".wad", "WAD file"},
		{".iwad", "WAD file"}};
	for (const auto& known : kinds)
	{
		if (strcasecmp(dot, known.extension) == 0) return known.kind;
	}
	return nullptr;
}

}

void FileSystem::DeleteAll()
{
	directoryVersion++;
	hashStorage.clear();
	shortNameLinks.clear();
	firstByShortName = nullptr;
	firstByFullName = nextByFullName = nullptr;
	firstByNameNoExt = nextByNameNoExt = nullptr;
	firstByResourceId = nextByResourceId = nullptr;
	lumpCount = 0;
	lumps.clear();
	engineArchive = -1;
	nestedOrigins.clear();
	memoryArchiveBytes = 0;
	playerNotices.clear();
	for (size_t i = files.size(); i-- > 0;)
	{
		delete files[i];
	}
	files.clear();
	delete stringPool;
	stringPool = nullptr;
}

bool FileSystem::InitSingleFile(const char* fileName, FSMessageFunc callback)
{
	std::vector<std::string> names;
	names.emplace_back(fileName != nullptr ? fileName : "");
	return InitMultipleFiles(names, nullptr, callback, false);
}

bool FileSystem::InitMultipleFiles(std::vector<std::string>& fileNames, LumpFilterInfo* filter, FSMessageFunc callback,
	bool allowDuplicates)
{
	SetMainThread();
	DeleteAll();
	stringPool = new StringPool(10240, true);

	if (!allowDuplicates)
	{
		std::vector<std::string> unique;
		unique.reserve(fileNames.size());
		for (std::string& name : fileNames)
		{
			if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(std::move(name));
		}
		fileNames = std::move(unique);
	}

	for (size_t i = 0; i < fileNames.size(); i++)
	{
		size_t firstNewFile = files.size();
		AddFile(fileNames[i].c_str(), nullptr, filter, callback);
		if (int64_t(i) == lastIwadFile) MoveLumpsInFolder("after_iwad/");
		// Content under "filter/<identity hash>/" applies only when the file
		// with that identity is loaded, as if it were part of it.
		for (size_t f = firstNewFile; f < files.size(); f++)
		{
			if (files[f]->hashText[0] == 0) continue;
			std::string folder = std::string("filter/") + files[f]->hashText + "/";
			MoveLumpsInFolder(folder.c_str());
		}
	}

	// Whatever this load did not find nested in its files is not wanted.
	keptArchives.clear();

	lumpCount = uint32_t(lumps.size());
	if (lumpCount == 0) return false;
	if (filter != nullptr && filter->afterLoad)
	{
		// The callback makes pathless copies, which finds lumps by full name,
		// so it gets chains over the records as they stand; whatever it
		// changes is hashed again below.
		InitHashChains();
		filter->afterLoad();
	}
	InitHashChains();
	return true;
}

void FileSystem::AddFile(const char* fileName, FileReader* reader, LumpFilterInfo* filter, FSMessageFunc callback)
{
	AddFile(fileName, reader, filter, callback, 0);
}

void FileSystem::AddFile(const char* fileName, FileReader* reader, LumpFilterInfo* filter, FSMessageFunc callback,
	int depth)
{
	if (fileName == nullptr) return;
	FResourceFile* container = nullptr;
	if (reader != nullptr)
	{
		FileReader taken = std::move(*reader);
		// A member that is no archive is a lump of its container already;
		// opened as a file of one lump, it would hold a second copy of its
		// bytes for the whole session.
		const bool nested = depth > 0;
		container = FResourceFile::OpenResourceFile(fileName, taken, nested, filter, callback, stringPool);
		if (container == nullptr && nested && callback != nullptr)
		{
			callback(FSMessageLevelWarning, "%s: no archive reader accepts it; left out\n", fileName);
		}
	}
	else
	{
		bool isFolder = false;
		if (!FS_DirEntryExists(fileName, &isFolder))
		{
			int error = errno;
			if (callback != nullptr)
			{
				callback(FSMessageLevelError, "%s: File or Directory not found\n", fileName);
				callback(FSMessageLevelError, "  %s\n", strerror(error));
			}
			return;
		}
		if (isFolder)
		{
			container = FResourceFile::OpenDirectory(fileName, filter, callback, stringPool);
		}
		else
		{
			FileReader fileReader;
			if (!fileReader.OpenFile(fileName, 0, -1, false))
			{
				int error = errno;
				if (callback != nullptr)
				{
					callback(FSMessageLevelError, "%s: File not found\n", fileName);
					callback(FSMessageLevelError, "  %s\n", strerror(error));
				}
				return;
			}
			container = FResourceFile::OpenResourceFile(fileName, fileReader, true, filter, callback, stringPool);
			if (container == nullptr)
			{
				// No container format knows the file: it is one lump, as a
				// loose DEHACKED text is. A file named as an archive was
				// meant to be one, and its player is told.
				if (const char* kind = ArchiveKindOfName(fileName))
				{
					playerNotices.push_back(ExtractBaseName(fileName, true) + " is not a " + kind + ": loaded as one lump");
					if (callback != nullptr)
						callback(FSMessageLevelWarning, "%s\n", playerNotices.back().c_str());
				}
				container = CheckLump(fileName, fileReader, filter, callback, stringPool);
			}
		}
	}
	if (container == nullptr) return;

	if (callback != nullptr)
	{
		callback(FSMessageLevelMessage, "adding %s, %d lumps\n", fileName, int(container->entryCount));
	}
	const int fileNumber = int(files.size());
	container->firstLump = int32_t(lumps.size());
	files.push_back(container);
	// A nested archive's name is its container's followed by ":member", so
	// only a file start-up named itself can be marked.
	if (depth == 0 && engineArchive < 0 && !engineArchiveName.empty() && engineArchiveName == fileName)
	{
		engineArchive = fileNumber;
	}
	for (uint32_t i = 0; i < container->entryCount; i++)
	{
		LumpIndexRecord record {};
		record.SetFromArchiveEntry(container, i, fileNumber, stringPool);
		lumps.push_back(record);
	}

	// A nested archive's lumps follow all of its container's and come before
	// the next file's.
	for (uint32_t i = 0; i < container->entryCount; i++)
	{
		const ArchiveEntry& entry = container->entries[i];
		if ((entry.flags & ENTRYF_NESTEDARCHIVE) == 0) continue;
		std::string nestedName = std::string(fileName) + ":" + entry.name;
		if (depth >= MaxNestingDepth)
		{
			if (callback != nullptr)
			{
				callback(FSMessageLevelWarning, "%s: nested more than %d archives deep, not opened\n",
					nestedName.c_str(), MaxNestingDepth);
			}
			continue;
		}
		// The member as its container's directory describes it: bytes that
		// an earlier load of the same file read are these bytes.
		std::string origin = nestedName + "\n" + container->hashText + "\n" + std::to_string(entry.length) + ":" +
			std::to_string(entry.compressedLength) + ":" + std::to_string(entry.crc32) + ":" +
			std::to_string(entry.method);
		// A stored member of a container in memory is read in place; any
		// other is copied or inflated into memory of its own.
		const uint64_t ownBytes =
			container->reader.DirectBuffer() != nullptr && (entry.flags & ENTRYF_PACKED) == 0 ? 0 : entry.length;
		if (ownBytes > resourceLimits.memoryArchivesSize - std::min(memoryArchiveBytes, resourceLimits.memoryArchivesSize))
		{
			if (callback != nullptr)
			{
				callback(FSMessageLevelError,
					"%s: not opened: its %llu bytes would take the archives held in memory past the %llu they may "
					"hold\n",
					nestedName.c_str(), static_cast<unsigned long long>(ownBytes),
					static_cast<unsigned long long>(resourceLimits.memoryArchivesSize));
			}
			continue;
		}
		FileReader nestedReader;
		if (!TakeKeptArchive(origin, nestedReader))
		{
			try
			{
				nestedReader = container->GetEntryReader(i, READERKIND_MEMORY, READERFLAG_RANDOMACCESS);
			}
			catch (const FileSystemException& error)
			{
				// A damaged member costs that archive, not the whole load.
				if (callback != nullptr) callback(FSMessageLevelError, "%s: %s\n", nestedName.c_str(), error.what());
				continue;
			}
		}
		const size_t nestedFile = files.size();
		AddFile(nestedName.c_str(), &nestedReader, filter, callback, depth + 1);
		if (files.size() > nestedFile)
		{
			nestedOrigins.emplace_back(files[nestedFile], std::move(origin));
			memoryArchiveBytes += ownBytes;
		}
	}
}

void FileSystem::KeepNestedArchives(FileSystem& earlier)
{
	if (&earlier == this) return;
	// Only the last earlier load is the one the next load repeats.
	keptArchives.clear();
	for (auto& [container, origin] : earlier.nestedOrigins)
	{
		// Only bytes of its own can outlive the nested archive; a window into
		// its container's memory costs nothing to make again.
		if (dynamic_cast<MemoryArrayReader*>(container->reader.GetInterface()) == nullptr) continue;
		keptArchives.push_back({ std::move(origin), std::move(container->reader) });
	}
	earlier.DeleteAll();
}

bool FileSystem::TakeKeptArchive(const std::string& origin, FileReader& reader)
{
	for (auto kept = keptArchives.begin(); kept != keptArchives.end(); ++kept)
	{
		if (kept->origin != origin) continue;
		reader = std::move(kept->reader);
		keptArchives.erase(kept);
		return true;
	}
	return false;
}

void FileSystem::SetEngineArchiveName(const char* fileName)
{
	engineArchiveName = fileName != nullptr ? fileName : "";
}

int FileSystem::AddFromBuffer(const char* name, const char* data, int size, int, int)
{
	if (size < 0) size = 0;
	void* copy = malloc(size_t(size) + 1);
	if (copy == nullptr) throw std::bad_alloc();
	if (size > 0) memcpy(copy, data, size_t(size));
	FileData block(copy, uint64_t(size), true);
	FileReader reader;
	reader.OpenMemoryArray(block);

	const char* fileName = name != nullptr ? name : "";
	FResourceFile* container = new FResourceFile(fileName, reader, stringPool);
	ArchiveEntry* entry = container->AllocateEntries(1);
	entry->name = container->NormalizeFileName(ExtractBaseName(fileName, true).c_str(), 0);
	entry->length = entry->compressedLength = uint64_t(size);
	entry->position = 0;
	entry->resourceId = -1;

	const int fileNumber = int(files.size());
	files.push_back(container);
	LumpIndexRecord record {};
	record.SetFromArchiveEntry(container, 0, fileNumber, stringPool != nullptr ? stringPool : container->namePool);
	lumps.push_back(record);
	return int(lumps.size()) - 1;
}

void FileSystem::MoveLumpsInFolder(const char* prefix)
{
	if (lumps.empty() || prefix == nullptr) return;
	const int targetFile = lumps.back().fileNum;
	const size_t prefixLength = strlen(prefix);
	StringPool* pool = stringPool;

	// Indexes, not references: appending may move the records. The walk
	// includes records appended on the way.
	for (size_t i = 0; i < lumps.size(); i++)
	{
		if (lumps[i].fileNum >= iwadFile) break;
		if (strncasecmp(lumps[i].fullName, prefix, prefixLength) != 0) continue;

		LumpIndexRecord moved = lumps[i];
		const char* remainder = moved.fullName + prefixLength;
		lumps[i].fullName = "";
		memset(lumps[i].shortName, 0, sizeof(lumps[i].shortName));
		moved.SetFromArchiveEntry(moved.owner, moved.entryIndex, targetFile, pool != nullptr ? pool : moved.owner->namePool,
			remainder);
		lumps.push_back(moved);
	}
}

void FileSystem::InitHashChains()
{
	directoryVersion++;
	lumpCount = uint32_t(lumps.size());
	// Six chain arrays of one entry per lump, then the short names' own
	// power-of-two bucket table, whose chains are the links.
	const uint32_t shortNameBits = ShortNameBits(lumpCount);
	hashStorage.assign(lumpCount != 0 ? size_t(lumpCount) * 6 + (size_t(1) << shortNameBits) : 0, NoLump);
	uint32_t** arrays[] = { &firstByFullName, &nextByFullName, &firstByNameNoExt, &nextByNameNoExt, &firstByResourceId,
		&nextByResourceId };
	for (size_t a = 0; a < 6; a++)
	{
		*arrays[a] = lumpCount != 0 ? hashStorage.data() + a * lumpCount : nullptr;
	}
	firstByShortName = lumpCount != 0 ? hashStorage.data() + size_t(lumpCount) * 6 : nullptr;
	shortNameLinks.assign(lumpCount, ShortNameLink { 0, NoLump, 0 });

	for (uint32_t i = 0; i < lumpCount; i++)
	{
		const LumpIndexRecord& record = lumps[i];
		const uint64_t name = ShortNameValue(record.shortName);
		uint32_t bucket = ShortNameBucket(name, shortNameBits);
		shortNameLinks[i] = ShortNameLink { name, firstByShortName[bucket], record.ns };
		firstByShortName[bucket] = i;

		if (*record.fullName == 0) continue;
		bucket = HashText(record.fullName) % lumpCount;
		nextByFullName[i] = firstByFullName[bucket];
		firstByFullName[bucket] = i;

		bucket = HashBytes(record.fullName, LengthWithoutExtension(record.fullName)) % lumpCount;
		nextByNameNoExt[i] = firstByNameNoExt[bucket];
		firstByNameNoExt[bucket] = i;

		bucket = uint32_t(record.resourceId) % lumpCount;
		nextByResourceId[i] = firstByResourceId[bucket];
		firstByResourceId[bucket] = i;
	}

	lumps.shrink_to_fit();
	files.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// Short names

uint32_t FileSystem::EffectiveFlags(const LumpIndexRecord& record) const
{
	const ArchiveEntry* entry = OwnerEntry(record);
	return (entry != nullptr ? entry->flags : 0) ^ record.flags;
}

int FileSystem::CheckNumForName(const char* name, int ns) const
{
	uint64_t wanted;
	if (name == nullptr || !ChainsBuilt() || !LookupShortName(name, wanted)) return -1;
	// Folder-only namespaces also take global lumps that have no path: WAD
	// lumps, single files and pathless copies, but not archive root files.
	const bool folderOnly = ns > 12;

	const ShortNameLink* const links = shortNameLinks.data();
	for (uint32_t i = firstByShortName[ShortNameBucket(wanted, ShortNameBits(lumpCount))]; i != NoLump; i = links[i].next)
	{
		const ShortNameLink& link = links[i];
		if (link.name != wanted) continue;
		if (link.ns == ns) return int(i);
		if (folderOnly && link.ns == ns_global && (EffectiveFlags(lumps[i]) & ENTRYF_PATHNAME) == 0) return int(i);
	}
	return -1;
}

int FileSystem::CheckNumForName(const char* name, int ns, int fileNumber, bool exact) const
{
	if (fileNumber < 0) return CheckNumForName(name, ns);
	uint64_t wanted;
	if (name == nullptr || !ChainsBuilt() || !LookupShortName(name, wanted)) return -1;
	const ShortNameLink* const links = shortNameLinks.data();
	for (uint32_t i = firstByShortName[ShortNameBucket(wanted, ShortNameBits(lumpCount))]; i != NoLump; i = links[i].next)
	{
		if (links[i].name != wanted || links[i].ns != ns) continue;
		const int16_t file = lumps[i].fileNum;
		if (exact ? file == fileNumber : file <= fileNumber) return int(i);
	}
	return -1;
}

int FileSystem::GetNumForName(const char* name, int ns) const
{
	int lump = CheckNumForName(name, ns);
	if (lump == -1) throw FileSystemException("GetNumForName: %s not found!", name != nullptr ? name : "(null)");
	return lump;
}

int FileSystem::FindLump(const char* name, int* lastLump, bool anyNamespace) const
{
	if (lastLump == nullptr) return -1;
	if (*lastLump < 0) *lastLump = 0;
	if (size_t(*lastLump) >= lumps.size()) return -1;
	if (name == nullptr || *name == 0)
	{
		*lastLump = int(lumpCount);
		return -1;
	}

	char shortName[9];
	MakeShortName(shortName, name, 8);
	const uint64_t wanted = ShortNameValue(shortName);
	for (size_t i = size_t(*lastLump); i < lumps.size(); i++)
	{
		const LumpIndexRecord& record = lumps[i];
		if (ShortNameValue(record.shortName) == wanted && (anyNamespace || record.ns == ns_global))
		{
			*lastLump = int(i) + 1;
			return int(i);
		}
	}
	*lastLump = int(lumpCount);
	return -1;
}

int FileSystem::FindLumpMulti(const char** names, int* lastLump, bool anyNamespace, int* nameIndex) const
{
	if (lastLump == nullptr) return -1;
	if (*lastLump < 0) *lastLump = 0;
	if (names != nullptr)
	{
		for (size_t i = size_t(*lastLump); i < lumps.size(); i++)
		{
			const LumpIndexRecord& record = lumps[i];
			if (!anyNamespace && record.ns != ns_global) continue;
			for (int n = 0; names[n] != nullptr; n++)
			{
				if (strncasecmp(names[n], record.shortName, 8) != 0) continue;
				*lastLump = int(i) + 1;
				if (nameIndex != nullptr) *nameIndex = n;
				return int(i);
			}
		}
	}
	*lastLump = int(lumpCount);
	return -1;
}

bool FileSystem::CheckFileName(int lump, const char* name) const
{
	return ValidRecord(lump) && name != nullptr && strncasecmp(lumps[size_t(lump)].shortName, name, 8) == 0;
}

// ---------------------------------------------------------------------------
// Full names

int FileSystem::CheckNumForFullName(const char* name, bool trySN, int ns, bool ignoreExtension) const
{
	if (name == nullptr) return -1;
	name = SkipLeadingSlash(name);
	if (*name == 0) return -1;

	if (ChainsBuilt())
	{
		const size_t length = strlen(name);
		const uint32_t bucket = HashText(name) % lumpCount;
		const uint32_t* first = ignoreExtension ? firstByNameNoExt : firstByFullName;
		const uint32_t* next = ignoreExtension ? nextByNameNoExt : nextByFullName;
		for (uint32_t i = first[bucket]; i != NoLump; i = next[i])
		{
			const char* fullName = lumps[i].fullName;
			if (strncasecmp(fullName, name, length) != 0) continue;
			const char* rest = fullName + length;
			if (!ignoreExtension)
			{
				if (*rest == 0) return int(i);
				continue;
			}
			// Without its extension the lump's name must be the requested
			// one, so a name that itself carries an extension never matches
			// through a colliding bucket.
			if (IsBareExtension(rest)) return int(i);
			if (*rest == 0 && LengthWithoutExtension(fullName) == length) return int(i);
		}
	}

	if (trySN && strlen(name) <= 8 && strpbrk(name, "./") == nullptr) return CheckNumForName(name, ns);
	return -1;
}

int FileSystem::CheckNumForFullName(const char* name, int fileNumber) const
{
	if (fileNumber < 0) return CheckNumForFullName(name);
	if (name == nullptr || *name == 0 || !ChainsBuilt()) return -1;
	for (uint32_t i = firstByFullName[HashText(name) % lumpCount]; i != NoLump; i = nextByFullName[i])
	{
		if (lumps[i].fileNum == fileNumber && strcasecmp(lumps[i].fullName, name) == 0) return int(i);
	}
	return -1;
}

int FileSystem::GetNumForFullName(const char* name) const
{
	int lump = CheckNumForFullName(name);
	if (lump == -1) throw FileSystemException("GetNumForFullName: %s not found!", name != nullptr ? name : "(null)");
	return lump;
}

int FileSystem::FindFileWithExtensions(const char* name, const char* const* extensions, int count) const
{
	if (name == nullptr || extensions == nullptr || count <= 0 || !ChainsBuilt()) return -1;
	name = SkipLeadingSlash(name);
	const size_t length = strlen(name);
	for (uint32_t i = firstByNameNoExt[HashText(name) % lumpCount]; i != NoLump; i = nextByNameNoExt[i])
	{
		const char* fullName = lumps[i].fullName;
		if (strncasecmp(fullName, name, length) != 0 || fullName[length] != '.') continue;
		const char* extension = fullName + length + 1;
		if (strpbrk(extension, "./") != nullptr) continue;
		for (int e = 0; e < count; e++)
		{
			if (extensions[e] != nullptr && strcasecmp(extension, extensions[e]) == 0) return int(i);
		}
	}
	return -1;
}

int FileSystem::FindLumpFullName(const char* name, int* lastLump, bool noExtension) const
{
	if (lastLump == nullptr) return -1;
	if (*lastLump < 0) *lastLump = 0;
	if (name != nullptr)
	{
		const size_t length = strlen(name);
		for (size_t i = size_t(*lastLump); i < lumps.size(); i++)
		{
			const char* fullName = lumps[i].fullName;
			bool match = noExtension ? strncasecmp(fullName, name, length) == 0 &&
					(fullName[length] == 0 || IsBareExtension(fullName + length))
									 : strcasecmp(fullName, name) == 0;
			if (match && *fullName != 0)
			{
				*lastLump = int(i) + 1;
				return int(i);
			}
		}
	}
	*lastLump = int(lumpCount);
	return -1;
}

unsigned FileSystem::GetFilesInFolder(const char* folder, std::vector<FolderEntry>& result, bool newestFileOnly) const
{
	result.clear();
	if (folder == nullptr) return 0;
	std::string path = folder;
	for (char& c : path)
	{
		c = c == '\\' ? '/' : char(tolower(uint8_t(c)));
	}
	if (path.empty() || path.back() != '/') path += '/';

	for (size_t i = 0; i < lumps.size(); i++)
	{
		const char* fullName = lumps[i].fullName;
		if (strncmp(fullName, path.c_str(), path.size()) != 0) continue;
		// An overridden lump is left out: only the one a lookup finds counts.
		if (CheckNumForFullName(fullName) == int(i)) result.push_back({ fullName, uint32_t(i) });
	}

	if (newestFileOnly && !result.empty())
	{
		int newest = -1;
		for (const FolderEntry& entry : result) newest = std::max(newest, int(lumps[entry.lumpnum].fileNum));
		std::erase_if(result, [&](const FolderEntry& entry) { return lumps[entry.lumpnum].fileNum != newest; });
	}
	std::sort(result.begin(), result.end(),
		[](const FolderEntry& a, const FolderEntry& b) { return strcmp(a.name, b.name) < 0; });
	return unsigned(result.size());
}

int FileSystem::CheckIfResourceFileLoaded(const char* name) const
{
	if (name == nullptr) return -1;
	const bool withPath = strchr(name, '/') != nullptr;
	for (size_t i = 0; i < files.size(); i++)
	{
		const char* archivePath = files[i]->archivePath;
		if (withPath)
		{
			if (strcasecmp(name, archivePath) == 0) return int(i);
		}
		else if (strcasecmp(name, ExtractBaseName(archivePath, true).c_str()) == 0)
		{
			return int(i);
		}
	}
	return -1;
}

// ---------------------------------------------------------------------------
// Resource ids

int FileSystem::FindResource(int resourceId, const char* type, int fileNumber) const
{
	if (resourceId < 0 || type == nullptr || !ChainsBuilt()) return -1;
	for (uint32_t i = firstByResourceId[uint32_t(resourceId) % lumpCount]; i != NoLump; i = nextByResourceId[i])
	{
		const LumpIndexRecord& record = lumps[i];
		if (fileNumber > 0 && record.fileNum != fileNumber) continue;
		if (record.resourceId != resourceId) continue;
		const char* dot = strrchr(record.fullName, '.');
		if (dot != nullptr && strcasecmp(dot + 1, type) == 0) return int(i);
	}
	return -1;
}

int FileSystem::GetResource(int resourceId, const char* type, int fileNumber) const
{
	int lump = FindResource(resourceId, type, fileNumber);
	if (lump == -1)
	{
		throw FileSystemException("GetResource: %d of type %s not found!", resourceId, type != nullptr ? type : "(null)");
	}
	return lump;
}

// ---------------------------------------------------------------------------
// Per-lump accessors

int64_t FileSystem::FileLength(int lump) const
{
	if (!ValidLump(lump)) return -1;
	const ArchiveEntry* entry = OwnerEntry(lumps[size_t(lump)]);
	return entry != nullptr ? int64_t(entry->length) : 0;
}

int FileSystem::GetFileFlags(int lump) const
{
	return ValidLump(lump) ? int(EffectiveFlags(lumps[size_t(lump)])) : 0;
}

const char* FileSystem::GetFileShortName(int lump) const
{
	return ValidLump(lump) ? lumps[size_t(lump)].shortName : nullptr;
}

char* FileSystem::GetShortName(int lump)
{
	if (!ValidLump(lump)) throw FileSystemException("GetShortName: Invalid index");
	return lumps[size_t(lump)].shortName;
}

const char* FileSystem::GetFileFullName(int lump, bool returnShort) const
{
	if (!ValidLump(lump)) return nullptr;
	const LumpIndexRecord& record = lumps[size_t(lump)];
	if (*record.fullName != 0) return record.fullName;
	return returnShort ? record.shortName : nullptr;
}

std::string FileSystem::GetFileFullPath(int lump) const
{
	if (!ValidLump(lump)) return std::string();
	const LumpIndexRecord& record = lumps[size_t(lump)];
	std::string path = ArchiveFileName(record.owner->archivePath);
	path += ':';
	path += *record.fullName != 0 ? record.fullName : record.shortName;
	return path;
}

int FileSystem::GetFileNamespace(int lump) const
{
	return ValidLump(lump) ? lumps[size_t(lump)].ns : 0;
}

void FileSystem::SetFileNamespace(int lump, int ns)
{
	if (!ValidLump(lump)) return;
	directoryVersion++;
	lumps[size_t(lump)].ns = int16_t(ns);
	// The short-name chains keep the namespace that lookups compare.
	if (ChainsBuilt()) shortNameLinks[size_t(lump)].ns = int16_t(ns);
}

int FileSystem::GetResourceId(int lump) const
{
	return ValidLump(lump) ? lumps[size_t(lump)].resourceId : -1;
}

const char* FileSystem::GetResourceType(int lump) const
{
	if (!ValidLump(lump)) return nullptr;
	const char* fullName = lumps[size_t(lump)].fullName;
	const char* dot = strrchr(fullName, '.');
	if (dot == nullptr || strchr(dot, '/') != nullptr) return "";
	return dot + 1;
}

int FileSystem::GetFileContainer(int lump) const
{
	return ValidRecord(lump) ? lumps[size_t(lump)].fileNum : -1;
}

void FileSystem::RenameFile(int lump, const char* newName)
{
	if (!ValidLump(lump)) throw FileSystemException("RenameFile: Invalid index");
	directoryVersion++;
	StringPool* pool = stringPool != nullptr ? stringPool : lumps[size_t(lump)].owner->namePool;
	lumps[size_t(lump)].fullName = pool->Strdup(newName != nullptr ? newName : "");
}

// ---------------------------------------------------------------------------
// Per-file accessors

const char* FileSystem::GetResourceFileName(int fileNumber) const
{
	return ValidFile(fileNumber) ? ArchiveFileName(files[size_t(fileNumber)]->archivePath) : nullptr;
}

const char* FileSystem::GetResourceFileFullName(int fileNumber) const
{
	return ValidFile(fileNumber) ? files[size_t(fileNumber)]->archivePath : nullptr;
}

FileReader* FileSystem::GetFileReader(int fileNumber)
{
	if (!ValidFile(fileNumber)) return nullptr;
	FileReader& reader = files[size_t(fileNumber)]->reader;
	return reader.isOpen() ? &reader : nullptr;
}

int FileSystem::GetFirstEntry(int fileNumber) const
{
	return ValidFile(fileNumber) ? files[size_t(fileNumber)]->firstLump : 0;
}

int FileSystem::GetLastEntry(int fileNumber) const
{
	if (!ValidFile(fileNumber)) return 0;
	const FResourceFile* container = files[size_t(fileNumber)];
	return container->firstLump + int(container->entryCount) - 1;
}

int FileSystem::GetEntryCount(int fileNumber) const
{
	return ValidFile(fileNumber) ? int(files[size_t(fileNumber)]->entryCount) : 0;
}

// ---------------------------------------------------------------------------
// Reading

FileData FileSystem::ReadFile(int lump)
{
	if (!ValidRecord(lump)) throw FileSystemException("ReadFile: %u >= NumEntries", unsigned(lump));
	const LumpIndexRecord& record = lumps[size_t(lump)];
	return record.owner->Read(record.entryIndex);
}

void FileSystem::CheckTextLumpSize(int lump) const
{
	if (!ValidRecord(lump)) throw FileSystemException("ReadFile: %u >= NumEntries", unsigned(lump));
	// From the record, which lumps added after the hash chains have too.
	const LumpIndexRecord& record = lumps[size_t(lump)];
	const ArchiveEntry* entry = OwnerEntry(record);
	const uint64_t length = entry != nullptr ? entry->length : 0;
	if (length > resourceLimits.textLumpSize)
	{
		throw FileSystemException("%s: The text lump holds %llu bytes, more than the %llu a text lump may hold",
			GetFileFullPath(lump).c_str(), static_cast<unsigned long long>(length),
			static_cast<unsigned long long>(resourceLimits.textLumpSize));
	}
}

FileData FileSystem::ReadTextFile(int lump)
{
	CheckTextLumpSize(lump);
	return ReadFile(lump);
}

void FileSystem::ReadFile(int lump, void* destination, size_t destinationSize)
{
	if (!ValidRecord(lump)) throw FileSystemException("OpenFileReader: %u >= NumEntries", unsigned(lump));
	const LumpIndexRecord& record = lumps[size_t(lump)];
	const char* name = *record.fullName != 0 ? record.fullName : record.shortName;
	const ArchiveEntry* entry = OwnerEntry(record);
	const uint64_t declared = entry != nullptr ? entry->length : 0;

	// Read front to back: a packed lump decodes straight into the caller's
	// buffer, not whole into a block of its own first.
	FileReader reader = OpenFileReader(lump, READERKIND_WINDOW, 0);
	// A closed reader for a lump that has data is a failed read, not an
	// empty lump.
	const int64_t wanted = reader.isOpen() ? reader.GetLength() : int64_t(declared);
	if (wanted < 0 || uint64_t(wanted) > destinationSize)
	{
		throw FileSystemException("ReadFile: '%s' holds %lld bytes, more than the %zu of the buffer", name,
			static_cast<long long>(wanted), destinationSize);
	}
	const int64_t got = reader.isOpen() ? reader.Read(destination, wanted) : 0;
	if (got != wanted)
	{
		reader.Close();
		throw FileSystemException("W_ReadFile: only read %td of %td on '%s'\n", ptrdiff_t(got), ptrdiff_t(wanted), name);
	}
}

FileReader FileSystem::OpenFileReader(int lump, int kind, int flags)
{
	if (!ValidRecord(lump)) throw FileSystemException("OpenFileReader: %u >= NumEntries", unsigned(lump));
	const LumpIndexRecord& record = lumps[size_t(lump)];
	return record.owner->GetEntryReader(record.entryIndex, kind, flags);
}

FileReader FileSystem::OpenFileReader(const char* name)
{
	int lump = CheckNumForFullName(name);
	if (lump < 0) return FileReader();
	return OpenFileReader(lump, READERKIND_WINDOW, READERFLAG_RANDOMACCESS);
}

FileReader FileSystem::ReopenFileReader(const char* name, bool alwaysCache)
{
	int lump = CheckNumForFullName(name);
	if (lump < 0) return FileReader();
	return OpenFileReader(lump, alwaysCache ? READERKIND_MEMORY : READERKIND_OWNHANDLE, READERFLAG_RANDOMACCESS);
}

bool FileSystem::CreatePathlessCopy(const char* name, int id, int)
{
	if (name == nullptr) return false;
	std::string path = name;
	for (char& c : path)
	{
		if (c == '\\') c = '/';
	}
	int lump = CheckNumForFullName(path.c_str());
	if (lump < 0) return false;

	const char* slash = strrchr(lumps[size_t(lump)].fullName, '/');
	if (slash == nullptr)
	{
		lumps[size_t(lump)].flags = ENTRYF_PATHNAME;
		return true;
	}
	LumpIndexRecord copy = lumps[size_t(lump)];
	copy.fullName = slash + 1;
	copy.resourceId = id;
	copy.flags = ENTRYF_PATHNAME;
	lumps.push_back(copy);
	return true;
}

}
