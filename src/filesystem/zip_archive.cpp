#include "filesystem/zip_archive.h"

#include "filesystem/probe_helpers.h"
#include "filesystem/zip_records.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace FileSys
{

using namespace zip;

namespace
{

bool AcceptedMethod(uint16_t method)
{
	switch (method)
	{
	case MethodStored:
	case MethodShrink:
	case 6: // implode; the entry carries MethodImplode plus its parameters
	case MethodDeflate:
	case MethodBzip2:
	case MethodLzma:
	case MethodXz: return true;
	default: return false;
	}
}

// Bytes of a record and everything that trails it, or 0 when it does not end
// within the directory.
size_t CentralRecordLength(const std::vector<uint8_t>& directory, size_t position)
{
	if (directory.size() < CentralRecordSize || position > directory.size() - CentralRecordSize) return 0;
	const uint8_t* record = directory.data() + position;
	size_t length = CentralRecordSize + size_t(Get16(record + 28)) + Get16(record + 30) + Get16(record + 32);
	if (length > directory.size() - position) return 0;
	return length;
}

// Reads bytes of the archive at an absolute offset without disturbing the
// shared reader off the main thread, where the main thread's windows rely on
// its position.
bool ReadArchiveBytes(FResourceFile& archive, uint64_t position, void* buffer, size_t size)
{
	int64_t length = archive.reader.GetLength();
	if (length < 0 || position > uint64_t(length) || size > uint64_t(length) - position) return false;
	if (const char* memory = archive.reader.DirectBuffer())
	{
		memcpy(buffer, memory + position, size);
		return true;
	}
	if (mainThread)
	{
		return archive.reader.Seek(int64_t(position), SEEK_SET) == 0 &&
			archive.reader.Read(buffer, int64_t(size)) == int64_t(size);
	}
	FileReader ownHandle;
	if (!ownHandle.OpenFile(archive.archivePath, int64_t(position), int64_t(size), false)) return false;
	return ownHandle.Read(buffer, int64_t(size)) == int64_t(size);
}

}

FResourceFile* CheckZip(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 29) return nullptr;
	if (!probe::HasSignature(file, "PK\x03\x04", 4)) return nullptr;

	auto archive = new FZipFile(filename, file, pool);
	if (archive->Open(filter, callback)) return archive;
	file = std::move(archive->reader);
	delete archive;
	return nullptr;
}

bool FZipFile::Open(LumpFilterInfo* filter, FSMessageFunc callback)
{
	const int64_t signedLength = reader.GetLength();
	const uint64_t fileLength = signedLength > 0 ? uint64_t(signedLength) : 0;

	// The end record sits behind a comment of at most 65535 bytes. Blocks
	// overlap by 4 bytes so that a signature across a border is seen; the
	// record nearest the end wins, and a ZIP64 record ends the search.
	uint64_t endOffset = 0;
	uint64_t zip64Offset = 0;
	{
		const uint64_t searchLimit = std::min<uint64_t>(fileLength, 65535);
		uint8_t block[1028];
		uint64_t back = 4;
		while (back < searchLimit && zip64Offset == 0)
		{
			back = std::min<uint64_t>(back + 1024, searchLimit);
			const size_t blockSize = size_t(std::min<uint64_t>(1028, back));
			const uint64_t blockStart = fileLength - back;
			if (reader.Seek(int64_t(blockStart), SEEK_SET) != 0 ||
				reader.Read(block, int64_t(blockSize)) != int64_t(blockSize))
			{
				break;
			}
			for (size_t i = blockSize - 4 + 1; i-- > 0;)
			{
				uint32_t word = Get32(block + i);
				if (word == EndSignature)
				{
					if (endOffset == 0) endOffset = blockStart + i;
				}
				else if (word == Zip64EndSignature)
				{
					zip64Offset = blockStart + i;
					break;
				}
			}
		}
	}
	const uint64_t recordOffset = zip64Offset != 0 ? zip64Offset : endOffset;
	uint8_t record[Zip64EndRecordSize];
	const size_t recordSize = zip64Offset != 0 ? Zip64EndRecordSize : EndRecordSize;
	if (recordOffset == 0 || reader.Seek(int64_t(recordOffset), SEEK_SET) != 0 ||
		reader.Read(record, int64_t(recordSize)) != int64_t(recordSize))
	{
		// The end record is the last thing in the file: a file cut short
		// loses it first.
		callback(FSMessageLevelError, "%s: The file is damaged or cut short: the end of its directory is missing.\n",
			archivePath);
		return false;
	}

	uint32_t disk, directoryDisk;
	uint64_t entriesOnDisk, totalEntries, directorySize, directoryOffset;
	if (zip64Offset != 0)
	{
		disk = Get32(record + 16);
		directoryDisk = Get32(record + 20);
		entriesOnDisk = Get64(record + 24);
		totalEntries = Get64(record + 32);
		directorySize = Get64(record + 40);
		directoryOffset = Get64(record + 48);
	}
	else
	{
		disk = Get16(record + 4);
		directoryDisk = Get16(record + 6);
		entriesOnDisk = Get16(record + 8);
		totalEntries = Get16(record + 10);
		directorySize = Get32(record + 12);
		directoryOffset = Get32(record + 16);
	}
	if (disk != 0 || directoryDisk != 0 || entriesOnDisk != totalEntries)
	{
		callback(FSMessageLevelError, "%s: Multipart Zip files are not supported.\n", archivePath);
		return false;
	}
	const uint32_t recordCount = uint32_t(totalEntries);

	// The counts come from the file: they may size nothing before they are
	// known to fit it.
	if (directoryOffset > fileLength || directorySize > fileLength - directoryOffset ||
		recordCount > directorySize / CentralRecordSize)
	{
		callback(FSMessageLevelError, "%s: Central directory corrupted.", archivePath);
		return false;
	}
	if (!EntryCountFits(archivePath, recordCount, callback)) return false;
	std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
	if (reader.Seek(int64_t(directoryOffset), SEEK_SET) != 0 ||
		reader.Read(directory.data(), int64_t(directory.size())) != int64_t(directory.size()))
	{
		callback(FSMessageLevelError, "%s: Central directory corrupted.", archivePath);
		return false;
	}

	// Every record must fit before any entry is made.
	{
		size_t position = 0;
		for (uint32_t i = 0; i < recordCount; i++)
		{
			size_t length = CentralRecordLength(directory, position);
			if (length == 0)
			{
				callback(FSMessageLevelError, "%s: Central directory corrupted.", archivePath);
				return false;
			}
			position += length;
		}
	}

	AllocateEntries(recordCount);
	uint32_t used = 0;
	size_t position = 0;
	for (uint32_t i = 0; i < recordCount; i++)
	{
		const uint8_t* central = directory.data() + position;
		position += CentralRecordLength(directory, position);

		const uint16_t generalFlags = Get16(central + 8);
		const uint16_t zipMethod = Get16(central + 10);
		const uint32_t crc = Get32(central + 16);
		uint64_t compressedSize = Get32(central + 20);
		uint64_t size = Get32(central + 24);
		const uint16_t nameLength = Get16(central + 28);
		const uint16_t extraLength = Get16(central + 30);
		uint64_t localOffset = Get32(central + 42);
		const std::string rawName(reinterpret_cast<const char*>(central + CentralRecordSize), nameLength);

		if (rawName.empty()) continue;
		if (rawName.back() == '/' && size == 0) continue;
		if (!AcceptedMethod(zipMethod))
		{
			callback(FSMessageLevelError, "%s: '%s' uses an unsupported compression algorithm (#%d).\n", archivePath,
				rawName.c_str(), int(zipMethod));
			continue;
		}
		if (generalFlags & FlagEncrypted)
		{
			callback(FSMessageLevelError, "%s: '%s' is encrypted. Encryption is not supported.\n", archivePath,
				rawName.c_str());
			continue;
		}

		bool tooLarge = false;
		const uint8_t* extra = central + CentralRecordSize + nameLength;
		for (size_t field = 0; field + 4 <= extraLength;)
		{
			const uint16_t id = Get16(extra + field);
			const uint16_t dataSize = Get16(extra + field + 2);
			if (field + 4 + dataSize > extraLength) break;
			if (id == ExtraZip64 && dataSize >= 24)
			{
				const uint8_t* data = extra + field + 4;
				uint64_t wideSize = Get64(data);
				uint64_t wideCompressed = Get64(data + 8);
				if (wideSize >= (uint64_t(1) << 31) || wideCompressed >= (uint64_t(1) << 31))
				{
					tooLarge = true;
				}
				else
				{
					size = wideSize;
					compressedSize = wideCompressed;
					localOffset = Get64(data + 16);
				}
				break;
			}
			field += 4 + size_t(dataSize);
		}
		if (tooLarge)
		{
			callback(FSMessageLevelWarning, "%s: '%s' is too large.\n", archivePath, rawName.c_str());
			continue;
		}

		if (zipMethod != MethodStored && !PackedSizeFits(archivePath, rawName.c_str(), size, callback)) continue;

		ArchiveEntry& entry = entries[used];
		entry.name = NormalizeFileName(rawName.c_str(), 0);
		entry.length = size;
		entry.compressedLength = compressedSize;
		entry.crc32 = crc;
		entry.position = localOffset;
		entry.method = zipMethod == 6 ? uint16_t(MethodImplode + (generalFlags & FlagImplodeParameters)) : zipMethod;
		entry.flags = ENTRYF_PATHNAME | ENTRYF_UNRESOLVED;
		if (entry.method != MethodStored) entry.flags |= ENTRYF_PACKED;
		entry.ns = 0;
		entry.resourceId = 0;

		// The data follows a local header of at least 30 bytes; the exact
		// offset is checked again once it is resolved.
		if (localOffset > fileLength || LocalHeaderSize + compressedSize > fileLength - localOffset)
		{
			callback(FSMessageLevelWarning, "%s: '%s' lies outside the file and cannot be read.\n", archivePath,
				rawName.c_str());
		}
		used++;
	}
	entryCount = used;
	if (!MembersStandApart(callback)) return false;

	GenerateHash();
	PostProcessArchive(filter);
	return true;
}

bool FZipFile::MembersStandApart(FSMessageFunc callback) const
{
	// Each member's local header and data, at their least: a header of 30
	// bytes before data of the compressed size. The members of an undamaged
	// archive follow one another, so no two of these overlap.
	struct Span
	{
		uint64_t start, end;
		uint32_t entry;
	};
	std::vector<Span> spans;
	spans.reserve(entryCount);
	for (uint32_t i = 0; i < entryCount; i++)
	{
		const ArchiveEntry& record = entries[i];
		spans.push_back({ record.position, record.position + LocalHeaderSize + record.compressedLength, i });
	}
	std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
	for (size_t i = 1; i < spans.size(); i++)
	{
		if (spans[i].start >= spans[i - 1].end) continue;
		// Directory records that share one local header or overlapping data
		// make a small file inflate to many times its size (a zip bomb): a
		// damaged archive, refused whole as the guarding zip readers do.
		callback(FSMessageLevelError, "%s: The archive is damaged: the members '%s' and '%s' share their data.\n",
			archivePath, entries[spans[i - 1].entry].name, entries[spans[i].entry].name);
		return false;
	}
	return true;
}

void FZipFile::SetEntryAddress(uint32_t entry)
{
	if (entry >= entryCount) return;
	ArchiveEntry& record = entries[entry];
	uint8_t localHeader[LocalHeaderSize];
	if (ReadArchiveBytes(*this, record.position, localHeader, LocalHeaderSize))
	{
		record.position += LocalHeaderSize + uint64_t(Get16(localHeader + 26)) + Get16(localHeader + 28);
	}
	else
	{
		// No header, no data: the position stays unreadable for good.
		record.position = UINT64_MAX;
	}
	record.flags &= uint16_t(~ENTRYF_UNRESOLVED);
}

FCompressedBuffer FZipFile::GetRawData(uint32_t entry)
{
	FCompressedBuffer raw;
	if (entry >= entryCount || entries[entry].length == 0) return raw;
	if (entries[entry].flags & ENTRYF_UNRESOLVED) SetEntryAddress(entry);
	const ArchiveEntry& record = entries[entry];
	const int64_t containerLength = reader.GetLength();
	if (containerLength < 0 || record.position > uint64_t(containerLength) ||
		record.compressedLength > uint64_t(containerLength) - record.position)
	{
		return raw;
	}

	char* buffer = new (std::nothrow) char[record.compressedLength ? record.compressedLength : 1];
	if (buffer == nullptr) return raw;
	if (!ReadArchiveBytes(*this, record.position, buffer, size_t(record.compressedLength)))
	{
		delete[] buffer;
		return raw;
	}
	raw.mSize = record.length;
	raw.mCompressedSize = record.compressedLength;
	raw.mMethod = record.method;
	raw.mCRC32 = record.crc32;
	raw.mBuffer = buffer;
	raw.filename = nullptr;
	return raw;
}

}
