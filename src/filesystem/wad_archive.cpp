#include "filesystem/wad_archive.h"

#include "filesystem/probe_helpers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <vector>

namespace FileSys
{

namespace
{

// Every WAD holding a skin gets a namespace of its own, for the whole run.
std::atomic<int> nextSkinNamespace{ ns_firstskin };

uint32_t SwapBytes(uint32_t value)
{
	return (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
}

char AsciiLower(char c)
{
	return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool IsMarker(const char* name, const char* marker)
{
	if (strcmp(name, marker) == 0) return true;
	// Tools that merged WADs doubled the first letter (ss_start, ff_end).
	if (marker[0] != 0 && marker[1] == '_')
	{
		return name[0] == marker[0] && strcmp(name + 1, marker) == 0;
	}
	return false;
}

bool IsMapName(const char* name)
{
	auto digit = [](char c) { return c >= '0' && c <= '9'; };
	if (strlen(name) == 5 && strncasecmp(name, "map", 3) == 0) return digit(name[3]) && digit(name[4]);
	if (strlen(name) == 4)
	{
		return (name[0] == 'e' || name[0] == 'E') && digit(name[1]) && (name[2] == 'm' || name[2] == 'M') &&
			digit(name[3]);
	}
	return false;
}

}

FResourceFile* CheckWad(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool)
{
	if (!probe::HasSignature(file, "IWAD", 4) && !probe::HasSignature(file, "PWAD", 4)) return nullptr;
	if (file.GetLength() < 12)
	{
		callback(FSMessageLevelError, "%s: The file is cut short: its 12-byte header ends at byte %lld.\n", filename,
			static_cast<long long>(file.GetLength()));
		return nullptr;
	}

	auto wad = new FWadFile(filename, file, pool);
	if (wad->Open(filter, callback)) return wad;
	file = std::move(wad->reader);
	delete wad;
	return nullptr;
}

bool FWadFile::Open(LumpFilterInfo*, FSMessageFunc callback)
{
	uint8_t header[12];
	reader.Seek(0, SEEK_SET);
	const uint64_t fileLength = uint64_t(reader.GetLength());
	if (reader.Read(header, 12) != 12)
	{
		callback(FSMessageLevelError, "%s: The file could not be read: its 12-byte header ends at byte %llu.\n",
			archivePath, static_cast<unsigned long long>(fileLength));
		return false;
	}
	uint32_t lumpCount = probe::Get32(header + 4);
	uint32_t directoryOffset = probe::Get32(header + 8);
	bool bigEndian = false;
	auto directoryFits = [&](uint32_t count, uint32_t offset) {
		return uint64_t(count) * 16 + offset <= fileLength;
	};
	if (!directoryFits(lumpCount, directoryOffset))
	{
		const uint32_t statedCount = lumpCount;
		const uint32_t statedOffset = directoryOffset;
		lumpCount = SwapBytes(lumpCount);
		directoryOffset = SwapBytes(directoryOffset);
		if (!directoryFits(lumpCount, directoryOffset))
		{
			// The directory is usually the last thing in the file, so a file
			// cut short loses it first: say where it should have been.
			callback(FSMessageLevelError,
				"%s: The file is damaged or cut short: its directory of %u lumps at byte %u would end at byte %llu, "
				"but the file ends at byte %llu.\n",
				archivePath, statedCount, statedOffset,
				static_cast<unsigned long long>(uint64_t(statedCount) * 16 + statedOffset),
				static_cast<unsigned long long>(fileLength));
			return false;
		}
		bigEndian = true;
	}
	auto number = [&](const uint8_t* bytes) {
		uint32_t value = probe::Get32(bytes);
		return bigEndian ? SwapBytes(value) : value;
	};

	if (!EntryCountFits(archivePath, lumpCount, callback)) return false;

	std::vector<uint8_t> directory(size_t(lumpCount) * 16);
	if (reader.Seek(directoryOffset, SEEK_SET) != 0 ||
		reader.Read(directory.data(), int64_t(directory.size())) != int64_t(directory.size()))
	{
		callback(FSMessageLevelError, "%s: The file could not be read: its directory at byte %u.\n", archivePath,
			directoryOffset);
		return false;
	}

	AllocateEntries(lumpCount);
	bool anyPacked = false;
	for (uint32_t i = 0; i < lumpCount; i++)
	{
		const uint8_t* record = directory.data() + size_t(i) * 16;
		ArchiveEntry& entry = entries[i];
		entry.position = number(record);
		entry.length = entry.compressedLength = number(record + 4);

		char rawName[9] = {};
		memcpy(rawName, record + 8, 8);
		char name[9] = {};
		int topBits = 0;
		for (int c = 0; c < 8; c++)
		{
			if (uint8_t(rawName[c]) & 0x80) topBits |= 1 << c;
			name[c] = AsciiLower(rawName[c]);
		}
		entry.flags = ENTRYF_WADNAME;
		entry.method = MethodStored;
		if (topBits == 1)
		{
			// Lower-cased after the flag bit is gone, so a packed lump's name
			// compares like every other one.
			name[0] = AsciiLower(char(uint8_t(name[0]) & 0x7f));
			entry.flags |= ENTRYF_PACKED;
			entry.method = MethodLzss;
			anyPacked = true;
		}
		else if (topBits != 0)
		{
			callback(FSMessageLevelWarning, "%s: Lump name %.8s contains invalid characters\n", archivePath, rawName);
		}
		entry.name = namePool->Strdup(name);
		entry.resourceId = 0;
		entry.crc32 = 0;
		entry.ns = ns_global;
	}

	if (anyPacked)
	{
		// A packed lump's stored size is implied: its data runs to the next
		// lump's data in the file, whatever order the directory lists them in.
		std::vector<uint64_t> offsets(lumpCount);
		for (uint32_t i = 0; i < lumpCount; i++) offsets[i] = entries[i].position;
		std::sort(offsets.begin(), offsets.end());
		for (uint32_t i = 0; i < lumpCount; i++)
		{
			ArchiveEntry& entry = entries[i];
			if ((entry.flags & ENTRYF_PACKED) == 0) continue;
			auto next = std::upper_bound(offsets.begin(), offsets.end(), entry.position);
			uint64_t end = next != offsets.end() ? std::min(*next, fileLength) : fileLength;
			entry.compressedLength = end > entry.position ? end - entry.position : 0;
		}
	}

	for (uint32_t i = 0; i < lumpCount; i++)
	{
		if (!EntryFitsContainer(i))
		{
			callback(FSMessageLevelWarning, "%s: Lump %s (lump %d) lies outside the file and cannot be read.\n",
				archivePath, entries[i].name, int(i));
		}
	}

	GenerateHash();

	SetNamespace("s_start", "s_end", ns_sprites, callback);
	SetNamespace("f_start", "f_end", ns_flats, callback, true);
	SetNamespace("c_start", "c_end", ns_colormaps, callback);
	SetNamespace("a_start", "a_end", ns_acs, callback);
	SetNamespace("tx_start", "tx_end", ns_textures, callback);
	SetNamespace("v_start", "v_end", ns_voices, callback);
	SetNamespace("hi_start", "hi_end", ns_hires, callback);
	SetNamespace("vx_start", "vx_end", ns_voxels, callback);
	SkinHack(callback);
	return true;
}

void FWadFile::SetNamespace(const char* startMarker, const char* endMarker, namespace_t space,
	FSMessageFunc callback, bool flatRule)
{
	struct Marker
	{
		bool isEnd;
		uint32_t index;
	};
	std::vector<Marker> markers;
	int startCount = 0, endCount = 0;
	for (uint32_t i = 0; i < entryCount; i++)
	{
		if (IsMarker(entries[i].name, startMarker))
		{
			markers.push_back({ false, i });
			startCount++;
		}
		if (IsMarker(entries[i].name, endMarker))
		{
			markers.push_back({ true, i });
			endCount++;
		}
	}

	if (startCount == 0)
	{
		if (endCount == 0) return;
		callback(FSMessageLevelWarning, "%s: %s marker without corresponding %s found.\n", archivePath, endMarker,
			startMarker);
		if (flatRule)
		{
			// Old tools put flats behind a bare F_END; a flat is exactly 64x64.
			uint32_t lastEnd = markers.back().index;
			for (uint32_t i = 0; i < lastEnd; i++)
			{
				if (entries[i].length == 4096)
				{
					entries[i].flags |= ENTRYF_POSSIBLEFLAT;
					callback(FSMessageLevelDebugNotify, "%s: Marking %s as potential flat\n", archivePath,
						entries[i].name);
				}
			}
		}
		return;
	}

	bool overlapReported = false;
	size_t m = 0;
	while (m < markers.size())
	{
		if (markers[m].isEnd)
		{
			callback(FSMessageLevelWarning, "%s: %s marker without corresponding %s found.\n", archivePath,
				endMarker, startMarker);
			m++;
			continue;
		}
		uint32_t start = markers[m].index;
		m++;
		while (m < markers.size() && !markers[m].isEnd)
		{
			callback(FSMessageLevelWarning, "%s: duplicate %s marker found.\n", archivePath, startMarker);
			m++;
		}
		while (m + 1 < markers.size() && markers[m].isEnd && markers[m + 1].isEnd)
		{
			callback(FSMessageLevelWarning, "%s: duplicate %s marker found.\n", archivePath, endMarker);
			m++;
		}
		uint32_t end;
		if (m < markers.size())
		{
			end = markers[m].index;
			m++;
		}
		else
		{
			callback(FSMessageLevelWarning, "%s: %s marker without corresponding %s found.\n", archivePath,
				startMarker, endMarker);
			end = entryCount;
		}

		callback(FSMessageLevelDebugNotify, "%s: Found %s block at (%d-%d)\n", archivePath, startMarker, int(start),
			int(end));
		for (uint32_t i = start + 1; i < end; i++)
		{
			ArchiveEntry& entry = entries[i];
			if (entry.ns != ns_global)
			{
				if (!overlapReported)
				{
					callback(FSMessageLevelWarning, "%s: Overlapping namespaces found (lump %d)\n", archivePath,
						int(i));
					overlapReported = true;
				}
				continue;
			}
			// Markers and empty placeholders inside sprite blocks are no
			// sprites; no sprite picture fits in fewer than 8 bytes.
			if (space == ns_sprites && entry.length < 8)
			{
				callback(FSMessageLevelDebugWarn, "%s: Skipped empty sprite %s (lump %d)\n", archivePath, entry.name,
					int(i));
				continue;
			}
			entry.ns = space;
		}
	}
}

void FWadFile::SkinHack(FSMessageFunc callback)
{
	bool hasSkin = false;
	bool hasMap = false;
	int skinNamespace = 0;
	for (uint32_t i = 0; i < entryCount; i++)
	{
		ArchiveEntry& entry = entries[i];
		if (strncasecmp(entry.name, "S_SKIN", 6) == 0)
		{
			entry.name = "S_SKIN";
			if (!hasSkin)
			{
				hasSkin = true;
				skinNamespace = nextSkinNamespace.fetch_add(1);
				for (uint32_t j = 0; j < entryCount; j++) entries[j].ns = int16_t(skinNamespace);
			}
		}
		else if (IsMapName(entry.name))
		{
			hasMap = true;
		}
	}
	if (hasSkin && hasMap)
	{
		callback(FSMessageLevelNotice, "%s: The maps will not be loaded because it has a skin.\n", archivePath);
		callback(FSMessageLevelNotice, "You should remove the skin from the wad to play these maps.\n");
	}
}

}
