#include "filesystem/resource_file.h"

#include "filesystem/md5.h"
#include "filesystem/name_conversion.h"
#include "filesystem/wildcard.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>
#include <zlib.h>

namespace FileSys
{

thread_local bool mainThread = false;

ResourceLimits resourceLimits;

bool EntryCountFits(const char* archivePath, uint64_t count, FSMessageFunc callback)
{
	if (count <= resourceLimits.archiveEntries) return true;
	if (callback != nullptr)
	{
		callback(FSMessageLevelError, "%s: Its directory counts %llu entries, more than the %u one archive may hold.\n",
			archivePath, static_cast<unsigned long long>(count), unsigned(resourceLimits.archiveEntries));
	}
	return false;
}

bool PackedSizeFits(const char* archivePath, const char* memberName, uint64_t length, FSMessageFunc callback)
{
	if (length <= resourceLimits.packedMemberSize) return true;
	if (callback != nullptr)
	{
		callback(FSMessageLevelError,
			"%s: '%s' would inflate to %llu bytes, more than the %llu a packed member may hold.\n", archivePath,
			memberName, static_cast<unsigned long long>(length),
			static_cast<unsigned long long>(resourceLimits.packedMemberSize));
	}
	return false;
}

void SetMainThread()
{
	static std::once_flag once;
	std::call_once(once, [] { mainThread = true; });
}

namespace
{

int NullMessage(FSMessageLevel, const char*, ...)
{
	return 0;
}

// Where OpenContainer keeps the first error a format's reader reports; the
// readers report through a plain function, which has no place of its own.
thread_local std::string* refusalReason = nullptr;

int KeepFirstError(FSMessageLevel level, const char* format, ...)
{
	if (level != FSMessageLevelError || refusalReason == nullptr || !refusalReason->empty()) return 0;
	char text[1024];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	*refusalReason = text;
	return 0;
}

bool StartsWith(const char* text, const char* prefix, size_t prefixLength)
{
	return strncmp(text, prefix, prefixLength) == 0;
}

}

int entrycmp(const void* a, const void* b)
{
	return strcmp(static_cast<const ArchiveEntry*>(a)->name, static_cast<const ArchiveEntry*>(b)->name);
}

// ---------------------------------------------------------------------------
// Life cycle and opening

FResourceFile::FResourceFile(const char* fileName, StringPool* pool)
{
	if (pool == nullptr)
	{
		namePool = new StringPool(10240, false);
		ownsPool = true;
	}
	else
	{
		namePool = pool;
	}
	archivePath = namePool->Strdup(fileName != nullptr ? fileName : "");
}

FResourceFile::FResourceFile(const char* fileName, FileReader& fileReader, StringPool* pool)
	: FResourceFile(fileName, pool)
{
	reader = std::move(fileReader);
}

FResourceFile::~FResourceFile()
{
	if (ownsPool) delete namePool;
	namePool = nullptr;
	reader.Close();
}

FResourceFile* FResourceFile::OpenResourceFile(const char* path, bool containerOnly, LumpFilterInfo* filter,
	FSMessageFunc callback, StringPool* pool)
{
	FileReader fileReader;
	if (path == nullptr || !fileReader.OpenFile(path, 0, -1, false)) return nullptr;
	return DoOpenResourceFile(path, fileReader, containerOnly, filter, callback, pool);
}

FResourceFile* FResourceFile::OpenResourceFile(const char* name, FileReader& fileReader, bool containerOnly,
	LumpFilterInfo* filter, FSMessageFunc callback, StringPool* pool)
{
	return DoOpenResourceFile(name, fileReader, containerOnly, filter, callback, pool);
}

FResourceFile* FResourceFile::DoOpenResourceFile(const char* name, FileReader& fileReader, bool containerOnly,
	LumpFilterInfo* filter, FSMessageFunc callback, StringPool* pool)
{
	if (!fileReader.isOpen()) return nullptr;
	if (callback == nullptr) callback = NullMessage;
	if (name == nullptr) name = "";

	// The order matters: formats with a signature come before SSI and WH,
	// which are only recognised by the plausibility of their headers.
	static const CheckFunc containerProbes[] = { CheckWad, CheckZip, Check7Z, CheckPak, CheckGRP, CheckRFF,
		CheckSSI, CheckHog, CheckMvl, CheckWHRes };
	for (CheckFunc probe : containerProbes)
	{
		if (FResourceFile* archive = probe(name, fileReader, filter, callback, pool)) return archive;
	}
	if (containerOnly) return nullptr;
	return CheckLump(name, fileReader, filter, callback, pool);
}

FResourceFile* FResourceFile::OpenContainer(const char* path, std::string& reason)
{
	reason.clear();
	if (path == nullptr) return nullptr;
	FileReader fileReader;
	if (!fileReader.OpenFile(path, 0, -1, false))
	{
		reason = strerror(errno);
		return nullptr;
	}
	std::string* const outer = refusalReason;
	refusalReason = &reason;
	FResourceFile* container = DoOpenResourceFile(path, fileReader, true, nullptr, KeepFirstError, nullptr);
	refusalReason = outer;
	if (container != nullptr)
	{
		// A probe that refused the file before another took it said nothing
		// about the file the caller gets.
		reason.clear();
		return container;
	}
	// The readers start their messages with the file's name, which the
	// caller already names.
	const std::string prefix = std::string(path) + ": ";
	if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
	while (!reason.empty() && isspace(static_cast<unsigned char>(reason.back()))) reason.pop_back();
	return nullptr;
}

FResourceFile* FResourceFile::OpenDirectory(const char* path, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool)
{
	if (path == nullptr) return nullptr;
	if (callback == nullptr) callback = NullMessage;
	return CheckDir(path, filter, callback, pool);
}

// ---------------------------------------------------------------------------
// Services for the format readers

ArchiveEntry* FResourceFile::AllocateEntries(uint32_t count)
{
	entryCount = count;
	if (count == 0)
	{
		entries = nullptr;
		return nullptr;
	}
	size_t size = size_t(count) * sizeof(ArchiveEntry);
	entries = static_cast<ArchiveEntry*>(namePool->Alloc(size));
	memset(static_cast<void*>(entries), 0, size);
	return entries;
}

const char* FResourceFile::NormalizeFileName(const char* name, int fallbackCodePage)
{
	static const char empty[] = "";
	if (name == nullptr || *name == 0) return empty;

	char* normalized = tolower_normalize(name);
	if (normalized == nullptr)
	{
		std::string fallback;
		if (fallbackCodePage == 437)
		{
			std::vector<char> converted;
			ibm437_to_utf8(name, converted);
			fallback = converted.data();
		}
		else
		{
			fallback = name;
			for (char& c : fallback)
			{
				if (uint8_t(c) >= 0x80) c = '@';
			}
		}
		normalized = tolower_normalize(fallback.c_str());
		if (normalized == nullptr) return empty;
	}
	for (char* p = normalized; *p != 0; p++)
	{
		if (*p == '\\') *p = '/';
	}
	const char* result = namePool->Strdup(normalized);
	free(normalized);
	return result;
}

void FResourceFile::GenerateHash()
{
	snprintf(hashText, sizeof(hashText), "%08X-%04X-", unsigned(uint32_t(reader.GetLength())), unsigned(entryCount));

	md5::md5_state_s state;
	md5::md5_init(&state);
	for (uint32_t i = 0; i < entryCount; i++)
	{
		const ArchiveEntry& entry = entries[i];
		if (entry.name == nullptr) continue;
		md5::md5_append(&state, reinterpret_cast<const uint8_t*>(entry.name), strlen(entry.name) + 1);
		uint8_t lengthBytes[8];
		for (int b = 0; b < 8; b++) lengthBytes[b] = uint8_t(entry.length >> (b * 8));
		md5::md5_append(&state, lengthBytes, 8);
	}
	uint8_t digest[16];
	md5::md5_finish(&state, digest);

	size_t used = strlen(hashText);
	for (int b = 0; b < 16; b++)
	{
		snprintf(hashText + used, sizeof(hashText) - used, "%02X", unsigned(digest[b]));
		used += 2;
	}
}

int FResourceFile::FindEntry(const char* name) const
{
	char* normalized = tolower_normalize(name);
	if (normalized == nullptr) return -1;
	int result = -1;
	for (uint32_t i = 0; i < entryCount; i++)
	{
		if (strcmp(entries[i].name, normalized) == 0)
		{
			result = int(i);
			break;
		}
	}
	free(normalized);
	return result;
}

// ---------------------------------------------------------------------------
// Post-processing of archives with folders

void FResourceFile::PostProcessArchive(LumpFilterInfo* filter)
{
	if (entryCount == 0 || (entries[0].flags & ENTRYF_PATHNAME) == 0) return;
	if (filter == nullptr)
	{
		qsort(entries, entryCount, sizeof(ArchiveEntry), entrycmp);
		return;
	}

	// Rejection looks at the full names, before any folder is stripped.
	for (uint32_t i = 0; i < entryCount; i++)
	{
		for (const std::string& pattern : filter->rejectPatterns)
		{
			if (WildcardMatch(entries[i].name, pattern))
			{
				entries[i].name = "";
				break;
			}
		}
	}
	qsort(entries, entryCount, sizeof(ArchiveEntry), entrycmp);
	FindCommonFolder(filter);

	// Each filter applies its dotted parts from the most general on, so the
	// most specific content lands last and wins in the lump directory.
	uint32_t limit = entryCount;
	for (const std::string& gameFilter : filter->gameFilters)
	{
		for (size_t dot = gameFilter.find('.'); dot != std::string::npos; dot = gameFilter.find('.', dot + 1))
		{
			limit -= uint32_t(FilterLumps(gameFilter.substr(0, dot), limit));
		}
		limit -= uint32_t(FilterLumps(gameFilter, limit));
	}
	JunkLeftoverFilters(limit);

	for (uint32_t i = 0; i < entryCount; i++) CheckEmbedded(i, filter);
}

void FResourceFile::FindCommonFolder(LumpFilterInfo* filter)
{
	std::string prefix;
	std::string firstFolder;
	bool prefixTaken = false;
	bool definitionSeen = false;

	for (uint32_t i = 0; i < entryCount; i++)
	{
		const char* name = entries[i].name;
		if (*name == 0) continue;
		// Filter folders at the root mean the archive is laid out from there.
		if (StartsWith(name, "filter/", 7)) return;

		if (!prefixTaken)
		{
			const char* firstSlash = strchr(name, '/');
			if (firstSlash == nullptr) break;
			bool special = false;
			if (filter != nullptr)
			{
				for (const std::string& folder : filter->specialFolders)
				{
					if (folder == name)
					{
						special = true;
						break;
					}
				}
			}
			if (special) break;
			const char* lastSlash = strrchr(name, '/');
			prefix.assign(name, size_t(lastSlash - name + 1));
			firstFolder.assign(name, size_t(firstSlash - name + 1));
			prefixTaken = true;
		}

		if (!prefix.empty() && !StartsWith(name, prefix.c_str(), prefix.size()))
		{
			if (!firstFolder.empty()) prefix = firstFolder;
			if (!StartsWith(name, prefix.c_str(), prefix.size())) prefix.clear();
			if (prefix.empty()) break;
		}

		if (filter != nullptr && !definitionSeen)
		{
			size_t nameLength = strlen(name);
			for (const std::string& definition : filter->definitionLumpNames)
			{
				bool underPrefix = StartsWith(name, prefix.c_str(), prefix.size()) &&
					strncasecmp(name + prefix.size(), definition.c_str(), definition.size()) == 0;
				bool endsWith = nameLength >= definition.size() &&
					strcasecmp(name + nameLength - definition.size(), definition.c_str()) == 0;
				if (underPrefix || endsWith)
				{
					definitionSeen = true;
					break;
				}
			}
		}
	}

	if (!definitionSeen || prefix.empty()) return;
	for (uint32_t i = 0; i < entryCount; i++)
	{
		if (*entries[i].name != 0) entries[i].name += prefix.size();
	}
}

bool FResourceFile::FindPrefixRange(const char* prefix, uint32_t limit, uint32_t& first, uint32_t& last) const
{
	first = last = 0;
	if (limit > entryCount) limit = entryCount;
	size_t prefixLength = strlen(prefix);
	auto compare = [&](uint32_t index) { return strncasecmp(entries[index].name, prefix, prefixLength); };

	uint32_t low = 0, high = limit;
	while (low < high)
	{
		uint32_t middle = low + (high - low) / 2;
		if (compare(middle) < 0) low = middle + 1;
		else high = middle;
	}
	uint32_t runStart = low;
	high = limit;
	while (low < high)
	{
		uint32_t middle = low + (high - low) / 2;
		if (compare(middle) <= 0) low = middle + 1;
		else high = middle;
	}
	if (low == runStart) return false;
	first = runStart;
	last = low;
	return true;
}

int FResourceFile::FilterLumps(const std::string& filterName, uint32_t limit)
{
	if (filterName.empty()) return 0;
	std::string prefix = "filter/" + filterName + "/";
	uint32_t first, last;
	if (!FindPrefixRange(prefix.c_str(), limit, first, last)) return 0;

	for (uint32_t i = first; i < last; i++) entries[i].name += prefix.size();

	uint32_t runLength = last - first;
	std::vector<ArchiveEntry> run(entries + first, entries + last);
	memmove(static_cast<void*>(entries + first), entries + last, size_t(entryCount - last) * sizeof(ArchiveEntry));
	memcpy(static_cast<void*>(entries + entryCount - runLength), run.data(), size_t(runLength) * sizeof(ArchiveEntry));
	return int(runLength);
}

namespace
{

// True when the name continues with a folder shaped like an identity hash
// ("%08X-%04X-" and 32 hex digits, any case) and a '/'. Such a folder is not
// a game filter: the lump directory applies it when the file with that
// identity is loaded.
bool IsIdentityHashFolder(const char* name)
{
	auto hexRun = [&name](size_t minimum, size_t maximum) {
		size_t count = 0;
		while (count < maximum && isxdigit(uint8_t(name[count]))) count++;
		if (count < minimum) return false;
		name += count;
		return true;
	};
	if (!hexRun(8, 8) || *name++ != '-') return false;
	if (!hexRun(4, SIZE_MAX) || *name++ != '-') return false;
	if (!hexRun(32, 32)) return false;
	return *name == '/';
}

}

void FResourceFile::JunkLeftoverFilters(uint32_t limit)
{
	uint32_t first, last;
	if (!FindPrefixRange("filter/", limit, first, last)) return;
	for (uint32_t i = first; i < last; i++)
	{
		if (!IsIdentityHashFolder(entries[i].name + 7)) entries[i].name = "";
	}
}

void FResourceFile::CheckEmbedded(uint32_t entry, LumpFilterInfo* filter)
{
	if (entry >= entryCount) return;
	ArchiveEntry& record = entries[entry];
	const char* name = record.name;
	const char* extension = strstr(name, ".wad");
	if (extension != nullptr && extension[4] == 0 && (strchr(name, '/') == nullptr || IsFileInFolder(name)))
	{
		record.flags |= ENTRYF_NESTEDARCHIVE;
		return;
	}
	if (filter == nullptr) return;
	for (const std::string& embedded : filter->embeddedWadNames)
	{
		if (strcasecmp(name, embedded.c_str()) == 0)
		{
			record.flags |= ENTRYF_NESTEDARCHIVE;
			return;
		}
	}
}

bool FResourceFile::IsFileInFolder(const char* path) const
{
	if (path == nullptr) return false;
	const char* lastSeparator = nullptr;
	for (const char* p = path; *p != 0; p++)
	{
		if (*p == '/' || *p == '\\') lastSeparator = p;
	}
	const char* fileName = lastSeparator != nullptr ? lastSeparator + 1 : path;
	std::string expected = ExtractBaseName(archivePath) + "/" + fileName;
	return strcasecmp(path, expected.c_str()) == 0;
}

// ---------------------------------------------------------------------------
// Reading

void FResourceFile::SetEntryAddress(uint32_t entry)
{
	if (entry < entryCount) entries[entry].flags &= uint16_t(~ENTRYF_UNRESOLVED);
}

bool FResourceFile::EntryFitsContainer(uint32_t entry)
{
	if (entry >= entryCount || !reader.isOpen()) return false;
	const ArchiveEntry& record = entries[entry];
	uint64_t stored = (record.flags & ENTRYF_PACKED) ? record.compressedLength : record.length;
	int64_t containerLength = reader.GetLength();
	if (containerLength < 0) return false;
	uint64_t available = uint64_t(containerLength);
	return record.position <= available && stored <= available - record.position;
}

FileReader FResourceFile::GetEntryReader(uint32_t entry, int kind, int flags)
{
	FileReader result;
	if (entry >= entryCount) return result;
	if (entries[entry].flags & ENTRYF_UNRESOLVED) SetEntryAddress(entry);
	// Directory data is untrusted: an entry reaching past the container would
	// make windows and memory readers deliver bytes from outside it.
	if (!EntryFitsContainer(entry)) return result;
	const ArchiveEntry& record = entries[entry];
	const int64_t position = int64_t(record.position);

	if (record.flags & ENTRYF_PACKED)
	{
		FileReader part;
		// Packed bytes already in memory are read in place on any thread,
		// which also serves archives that have no file of their own.
		if (const char* buffer = reader.DirectBuffer())
		{
			part.OpenMemory(buffer + position, int64_t(record.compressedLength));
		}
		else if (kind != READERKIND_OWNHANDLE && mainThread)
		{
			part.OpenFilePart(reader, position, int64_t(record.compressedLength));
		}
		else if (!part.OpenFile(archivePath, position, int64_t(record.compressedLength), false))
		{
			return result;
		}
		int decompressFlags = DecompressOwnsParent | DecompressThrows;
		if (kind == READERKIND_MEMORY) decompressFlags |= DecompressToMemory;
		else if (flags & READERFLAG_RANDOMACCESS) decompressFlags |= DecompressSeekable;
		OpenDecompressor(result, part, int64_t(record.length), record.method, decompressFlags);
		return result;
	}

	if (const char* buffer = reader.DirectBuffer())
	{
		result.OpenMemory(buffer + position, int64_t(record.length));
		return result;
	}

	// Off the main thread nothing may move the shared reader's position, which
	// the main thread's windows depend on.
	if (kind == READERKIND_WINDOW && !mainThread) kind = READERKIND_OWNHANDLE;
	switch (kind)
	{
	case READERKIND_MEMORY:
	{
		FileData data;
		if (mainThread)
		{
			if (reader.Seek(position, SEEK_SET) == 0) data = reader.Read(record.length);
		}
		else
		{
			FileReader ownHandle;
			if (!ownHandle.OpenFile(archivePath, position, int64_t(record.length), false)) return result;
			data = ownHandle.Read(record.length);
		}
		result.OpenMemoryArray(data);
		break;
	}
	case READERKIND_OWNHANDLE:
		result.OpenFile(archivePath, position, int64_t(record.length), false);
		break;
	default:
		result.OpenFilePart(reader, position, int64_t(record.length));
		break;
	}
	return result;
}

FileData FResourceFile::Read(uint32_t entry)
{
	if (entry >= entryCount) return FileData();
	if (entries[entry].flags & ENTRYF_UNRESOLVED) SetEntryAddress(entry);
	const ArchiveEntry& record = entries[entry];
	if ((record.flags & ENTRYF_PACKED) == 0)
	{
		if (const char* buffer = reader.DirectBuffer())
		{
			if (!EntryFitsContainer(entry) || record.length == 0) return FileData();
			return FileData(const_cast<char*>(buffer + record.position), record.length, false);
		}
	}
	FileReader entryReader = GetEntryReader(entry, READERKIND_WINDOW, 0);
	return entryReader.Read(record.length);
}

FCompressedBuffer FResourceFile::GetRawData(uint32_t entry)
{
	FCompressedBuffer raw;
	if (entry >= entryCount) return raw;
	uint64_t size = entries[entry].length;
	raw.mSize = raw.mCompressedSize = size;
	raw.mMethod = MethodStored;
	if (size == 0) return raw;

	if (size > uint64_t(INT64_MAX)) return FCompressedBuffer();
	char* buffer = nullptr;
	try
	{
		FileReader entryReader = GetEntryReader(entry, READERKIND_WINDOW, 0);
		if (!entryReader.isOpen()) return FCompressedBuffer();
		buffer = new (std::nothrow) char[size];
		if (buffer == nullptr || entryReader.Read(buffer, int64_t(size)) != int64_t(size))
		{
			delete[] buffer;
			return FCompressedBuffer();
		}
	}
	catch (const FileSystemException&)
	{
		// A damaged member yields no raw data, the same as a short one.
		delete[] buffer;
		return FCompressedBuffer();
	}
	raw.mBuffer = buffer;
	uLong crc = crc32(0L, Z_NULL, 0);
	for (uint64_t done = 0; done < size;)
	{
		uInt piece = uInt(size - done > 0x40000000 ? 0x40000000 : size - done);
		crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer + done), piece);
		done += piece;
	}
	raw.mCRC32 = uint32_t(crc);
	return raw;
}

}
