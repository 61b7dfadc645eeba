#include "filesystem/sevenzip_archive.h"

#include "filesystem/probe_helpers.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <locale.h>
#include <mutex>
#include <string>
#include <vector>

namespace FileSys
{

// ---------------------------------------------------------------------------
// The lock

class FInternalCriticalSection
{
public:
	void Enter() { mutex.lock(); }
	void Leave() { mutex.unlock(); }

private:
	std::recursive_mutex mutex;
};

FInternalCriticalSection* CreateCriticalSection()
{
	return new FInternalCriticalSection;
}

void DeleteCriticalSection(FInternalCriticalSection* section)
{
	delete section;
}

void EnterCriticalSection(FInternalCriticalSection* section)
{
	section->Enter();
}

void LeaveCriticalSection(FInternalCriticalSection* section)
{
	section->Leave();
}

namespace
{

class SectionLock
{
public:
	explicit SectionLock(FInternalCriticalSection* section) : section(section) { EnterCriticalSection(section); }
	~SectionLock() { LeaveCriticalSection(section); }
	SectionLock(const SectionLock&) = delete;
	SectionLock& operator=(const SectionLock&) = delete;

private:
	FInternalCriticalSection* section;
};

// 7z stores names as UTF-16 and libarchive converts them to the character set
// of the current locale, which under the "C" locale cannot hold anything
// beyond ASCII. This thread works in UTF-8 while the guard lives; other
// threads are not affected.
class Utf8Locale
{
public:
	Utf8Locale() : utf8(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0)))
	{
		if (utf8 != locale_t(0)) previous = uselocale(utf8);
	}
	~Utf8Locale()
	{
		if (utf8 == locale_t(0)) return;
		uselocale(previous);
		freelocale(utf8);
	}
	Utf8Locale(const Utf8Locale&) = delete;
	Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
	locale_t utf8;
	locale_t previous = locale_t(0);
};

constexpr uint64_t MaxDecodedHeader = uint64_t(256) << 20;

// libarchive sizes its tables from the counts in a 7z header before it reads
// the items they count, so a header of a few bytes can ask for gigabytes.
// Every item a header counts takes at least one bit of that header, which
// bounds each count by eight times the header's length; this walk checks the
// counts up to the first record it does not need to understand and leaves the
// rest of the validation to libarchive. An encoded header is unpacked into
// one buffer of its declared size, which MaxDecodedHeader bounds.
class HeaderCountCheck
{
public:
	HeaderCountCheck(const uint8_t* bytes, size_t length) : cursor(bytes), end(bytes + length), limit(uint64_t(length) * 8) {}

	// False when a count cannot fit the header that holds it.
	bool Passes()
	{
		uint8_t id;
		if (!Byte(id)) return true;
		if (id == 0x17)
		{
			// Only the packing of an encoded header is visible here; libarchive
			// unpacks it into one buffer of the declared size.
			encodedHeader = true;
			return StreamsInfo();
		}
		if (id != 0x01) return true;
		while (Byte(id) && id != 0x00)
		{
			switch (id)
			{
			case 0x02: if (!SkipArchiveProperties()) return true; break;
			case 0x03:
			case 0x04: if (!StreamsInfo()) return false; if (broken) return true; break;
			case 0x05: { uint64_t files; return !Number(files) || files <= limit; }
			default: return true;
			}
		}
		return true;
	}

private:
	bool Byte(uint8_t& out)
	{
		if (cursor >= end) { broken = true; return false; }
		out = *cursor++;
		return true;
	}

	bool Number(uint64_t& out)
	{
		uint8_t first;
		if (!Byte(first)) return false;
		out = 0;
		uint8_t mask = 0x80;
		for (int i = 0; i < 8; i++)
		{
			if ((first & mask) == 0)
			{
				out |= uint64_t(first & (mask - 1)) << (8 * i);
				return true;
			}
			uint8_t next;
			if (!Byte(next)) return false;
			out |= uint64_t(next) << (8 * i);
			mask >>= 1;
		}
		return true;
	}

	bool Skip(uint64_t count)
	{
		if (count > uint64_t(end - cursor)) { broken = true; return false; }
		cursor += count;
		return true;
	}

	bool SkipNumbers(uint64_t count)
	{
		uint64_t ignored;
		for (uint64_t i = 0; i < count; i++) if (!Number(ignored)) return false;
		return true;
	}

	// A defined-bits vector as the CRC records use it; answers how many are set.
	bool DefinedBits(uint64_t count, uint64_t& set)
	{
		uint8_t allDefined;
		if (!Byte(allDefined)) return false;
		if (allDefined != 0) { set = count; return true; }
		set = 0;
		uint8_t bits = 0;
		for (uint64_t i = 0; i < count; i++)
		{
			if (i % 8 == 0 && !Byte(bits)) return false;
			if (bits & (0x80 >> (i % 8))) set++;
		}
		return true;
	}

	bool SkipDigests(uint64_t count)
	{
		uint64_t set;
		return DefinedBits(count, set) && Skip(set * 4);
	}

	bool SkipArchiveProperties()
	{
		for (;;)
		{
			uint8_t type;
			uint64_t size;
			if (!Byte(type)) return false;
			if (type == 0) return true;
			if (!Number(size) || !Skip(size)) return false;
		}
	}

	// False only when a count is too large; a record it cannot follow sets
	// broken and ends the walk.
	bool StreamsInfo()
	{
		uint8_t id;
		uint64_t folders = 0;
		std::vector<uint64_t> folderOutputs;
		uint64_t foldersWithCrc = 0;
		while (Byte(id) && id != 0x00)
		{
			if (id == 0x06)
			{
				uint64_t position, packStreams;
				if (!Number(position) || !Number(packStreams)) return true;
				if (packStreams > limit) return false;
				while (Byte(id) && id != 0x00)
				{
					if (id == 0x09) { if (!SkipNumbers(packStreams)) return true; }
					else if (id == 0x0A) { if (!SkipDigests(packStreams)) return true; }
					else { broken = true; return true; }
				}
			}
			else if (id == 0x07)
			{
				uint8_t external;
				if (!Byte(id) || id != 0x0B || !Number(folders)) { broken = true; return true; }
				if (folders > limit) return false;
				if (!Byte(external) || external != 0) { broken = true; return true; }
				folderOutputs.assign(size_t(folders), 0);
				for (uint64_t& outputs : folderOutputs)
				{
					if (!Folder(outputs)) return !broken;
				}
				if (!Byte(id) || id != 0x0C) { broken = true; return true; }
				for (uint64_t outputs : folderOutputs)
				{
					for (uint64_t i = 0; i < outputs; i++)
					{
						uint64_t size;
						if (!Number(size)) return true;
						if (encodedHeader && size > MaxDecodedHeader) return false;
					}
				}
				while (Byte(id) && id != 0x00)
				{
					if (id == 0x0A) { if (!DefinedBits(folders, foldersWithCrc) || !Skip(foldersWithCrc * 4)) return true; }
					else { broken = true; return true; }
				}
			}
			else if (id == 0x08)
			{
				return SubStreams(folders, foldersWithCrc);
			}
			else
			{
				broken = true;
				return true;
			}
		}
		return true;
	}

	// Reads one folder's coders; false with broken clear when a count is too large.
	bool Folder(uint64_t& outputs)
	{
		uint64_t coders, inputs = 0;
		outputs = 0;
		if (!Number(coders)) return false;
		if (coders == 0) { broken = true; return false; }
		if (coders > limit) return false;
		for (uint64_t i = 0; i < coders; i++)
		{
			uint8_t flags;
			if (!Byte(flags) || !Skip(flags & 0x0F)) return false;
			uint64_t in = 1, out = 1;
			if ((flags & 0x10) != 0 && (!Number(in) || !Number(out))) return false;
			if (in > limit || out > limit) return false;
			inputs += in;
			outputs += out;
			if ((flags & 0x20) != 0)
			{
				uint64_t size;
				if (!Number(size) || !Skip(size)) return false;
			}
		}
		if (outputs == 0) { broken = true; return false; }
		if (inputs > limit || outputs > limit) return false;
		if (!SkipNumbers((outputs - 1) * 2)) return false;
		const uint64_t packed = inputs >= outputs - 1 ? inputs - (outputs - 1) : 0;
		if (packed > 1 && !SkipNumbers(packed)) return false;
		return true;
	}

	bool SubStreams(uint64_t folders, uint64_t foldersWithCrc)
	{
		std::vector<uint64_t> streams(size_t(folders), 1);
		uint8_t id;
		if (!Byte(id)) return true;
		if (id == 0x0D)
		{
			uint64_t total = 0;
			for (uint64_t& count : streams)
			{
				if (!Number(count)) return true;
				if (count > limit) return false;
				total += count;
			}
			if (total > limit) return false;
			if (!Byte(id)) return true;
		}
		if (id == 0x09)
		{
			for (uint64_t count : streams) if (count > 0 && !SkipNumbers(count - 1)) return true;
			if (!Byte(id)) return true;
		}
		if (id == 0x0A)
		{
			uint64_t digests = 0;
			for (uint64_t count : streams) digests += count;
			// A folder with one stream and its own CRC needs none here.
			digests -= std::min(digests, foldersWithCrc);
			if (!SkipDigests(digests) || !Byte(id)) return true;
		}
		if (id != 0x00) broken = true;
		return true;
	}

	const uint8_t* cursor;
	const uint8_t* end;
	uint64_t limit;
	bool broken = false;
	bool encodedHeader = false;
};

enum class HeaderPlace
{
	Absent,
	Inside,
	// Past the end of the file: a cut-short or damaged archive. libarchive
	// parses a header as it reads it and checks its CRC only at the end, and
	// sizes buffers from the start header's figures, so such a file is
	// refused before it gets there.
	Beyond,
};

// The header record that the start header points at. Absent when the start
// header cannot be read or names no header; libarchive then reports that.
HeaderPlace ReadNextHeader(FileReader& file, std::vector<uint8_t>& header)
{
	uint8_t start[32];
	if (!probe::ReadAt(file, 0, start, sizeof start)) return HeaderPlace::Absent;
	uint64_t offset = 0, size = 0;
	for (int i = 7; i >= 0; i--)
	{
		offset = (offset << 8) | start[12 + i];
		size = (size << 8) | start[20 + i];
	}
	if (size == 0) return HeaderPlace::Absent;
	const uint64_t length = probe::FileLength(file);
	if (length < 32 || offset > length - 32 || size > length - 32 - offset) return HeaderPlace::Beyond;
	header.resize(static_cast<size_t>(size));
	if (!probe::ReadAt(file, 32 + offset, header.data(), header.size())) return HeaderPlace::Beyond;
	return HeaderPlace::Inside;
}

constexpr uint64_t DefaultCacheLimit = uint64_t(8) << 20;
// Declared lengths are trusted for one allocation each, so they must stay
// within what a memory reader can hold.
constexpr uint64_t MaxMemberLength = uint64_t(1) << 31;

}

// ---------------------------------------------------------------------------
// The backend: a libarchive stream over the archive's reader

struct C7zArchive
{
	struct Member
	{
		std::string name;
		uint64_t length;
		bool folder;
	};

	struct CachedMember
	{
		uint32_t index;
		std::vector<uint8_t> data;
	};

	explicit C7zArchive(FileReader& file) : file(file) {}
	~C7zArchive() { Stop(); }
	C7zArchive(const C7zArchive&) = delete;
	C7zArchive& operator=(const C7zArchive&) = delete;

	// Opens a new stream at the start of the archive: ARCHIVE_OK or an error
	// code, with the stream closed again on error.
	int Start();
	void Stop();
	// Walks the archive's records once; false on a damaged database.
	bool List(std::vector<Member>& members);
	// The member at record `index` with its declared length into a block of
	// malloc'd memory the caller frees (null on failure); keep adds a copy to
	// the cache.
	bool Extract(uint32_t index, uint64_t length, uint8_t*& out, bool keep = false);
	// Decodes the member as Extract does and keeps it in the cache when it
	// fits there; a larger one passes through a small buffer, so that
	// testing an archive whose first member is large costs no more memory
	// than a small one.
	bool Test(uint32_t index, uint64_t length);
	void SetCacheLimit(uint64_t bytes);

	int ErrorNumber() const { return errorNumber; }
	const char* ErrorText() const { return errorText.c_str(); }

	FileReader& file;
	uint32_t streamStarts = 0;

private:
	static la_ssize_t ReadCallback(struct archive*, void* client, const void** buffer);
	static la_int64_t SeekCallback(struct archive*, void* client, la_int64_t offset, int whence);
	static la_int64_t SkipCallback(struct archive*, void* client, la_int64_t request);

	void RememberError();
	bool ReadData(uint8_t*& out, uint64_t length);
	// Decodes `length` bytes of the member the stream stands in front of
	// and forgets them.
	bool PassData(uint64_t length);
	// Moves the stream to the data of record `index`.
	bool Reach(uint32_t index);
	const CachedMember* FindCached(uint32_t index) const;
	void AddToCache(uint32_t index, const void* data, uint64_t length);

	struct archive* stream = nullptr;
	// Index of the record the next header call delivers.
	uint32_t nextRecord = 0;
	// Whose data the stream stands in front of; its header has been read.
	int64_t pendingRecord = -1;
	int64_t position = 0;
	std::vector<uint8_t> readBuffer = std::vector<uint8_t>(65536);

	std::vector<uint64_t> recordLengths;
	std::deque<CachedMember> cache;
	uint64_t cacheBytes = 0;
	uint64_t cacheLimit = DefaultCacheLimit;

	int errorNumber = 0;
	std::string errorText;
};

la_ssize_t C7zArchive::ReadCallback(struct archive*, void* client, const void** buffer)
{
	auto self = static_cast<C7zArchive*>(client);
	// Nothing else reads a 7z archive's file, but a seek that failed may have
	// left it elsewhere.
	if (self->file.Tell() != self->position && self->file.Seek(self->position, SEEK_SET) != 0) return -1;
	int64_t count = self->file.Read(self->readBuffer.data(), int64_t(self->readBuffer.size()));
	if (count < 0) return -1;
	self->position += count;
	*buffer = self->readBuffer.data();
	return la_ssize_t(count);
}

la_int64_t C7zArchive::SeekCallback(struct archive*, void* client, la_int64_t offset, int whence)
{
	auto self = static_cast<C7zArchive*>(client);
	int64_t target;
	switch (whence)
	{
	case SEEK_SET: target = offset; break;
	case SEEK_CUR: target = self->position + offset; break;
	case SEEK_END: target = self->file.GetLength() + offset; break;
	default: return ARCHIVE_FATAL;
	}
	if (self->file.Seek(target, SEEK_SET) != 0) return ARCHIVE_FATAL;
	self->position = self->file.Tell();
	return self->position;
}

la_int64_t C7zArchive::SkipCallback(struct archive*, void* client, la_int64_t request)
{
	auto self = static_cast<C7zArchive*>(client);
	int64_t left = self->file.GetLength() - self->position;
	int64_t step = request < left ? request : left;
	if (step <= 0 || self->file.Seek(self->position + step, SEEK_SET) != 0) return 0;
	self->position += step;
	return step;
}

void C7zArchive::RememberError()
{
	errorNumber = archive_errno(stream);
	const char* text = archive_error_string(stream);
	errorText = text != nullptr ? text : "";
}

int C7zArchive::Start()
{
	Stop();
	stream = archive_read_new();
	if (stream == nullptr)
	{
		errorNumber = ENOMEM;
		errorText = "out of memory";
		return ARCHIVE_FATAL;
	}
	archive_read_support_format_7zip(stream);
	archive_read_set_read_callback(stream, ReadCallback);
	archive_read_set_seek_callback(stream, SeekCallback);
	archive_read_set_skip_callback(stream, SkipCallback);
	archive_read_set_callback_data(stream, this);
	position = 0;
	file.Seek(0, SEEK_SET);
	streamStarts++;
	int result = archive_read_open1(stream);
	if (result < ARCHIVE_WARN)
	{
		RememberError();
		Stop();
		return result;
	}
	nextRecord = 0;
	pendingRecord = -1;
	return ARCHIVE_OK;
}

void C7zArchive::Stop()
{
	if (stream != nullptr) archive_read_free(stream);
	stream = nullptr;
	pendingRecord = -1;
}

bool C7zArchive::List(std::vector<Member>& members)
{
	Utf8Locale utf8;
	if (Start() != ARCHIVE_OK) return false;
	for (;;)
	{
		struct archive_entry* header = nullptr;
		int result = archive_read_next_header(stream, &header);
		if (result == ARCHIVE_EOF) break;
		if (result < ARCHIVE_WARN)
		{
			RememberError();
			Stop();
			return false;
		}
		const char* name = archive_entry_pathname_utf8(header);
		if (name == nullptr) name = archive_entry_pathname(header);
		const uint64_t length = archive_entry_size_is_set(header) ? uint64_t(archive_entry_size(header)) : 0;
		members.push_back({ name != nullptr ? name : "", length, archive_entry_filetype(header) == AE_IFDIR });
		recordLengths.push_back(length);
	}
	Stop();
	return true;
}

// The declared length is the archive's claim only: the block grows with what
// the decoder really delivers, so a header of a few bytes that declares
// gigabytes costs no more memory than the data behind it.
bool C7zArchive::ReadData(uint8_t*& out, uint64_t length)
{
	constexpr uint64_t FirstBlock = uint64_t(1) << 20;
	uint64_t capacity = length < FirstBlock ? length : FirstBlock;
	auto bytes = static_cast<uint8_t*>(malloc(size_t(capacity > 0 ? capacity : 1)));
	if (bytes == nullptr) return false;
	uint64_t done = 0;
	while (done < length)
	{
		if (done == capacity)
		{
			capacity = length - capacity < capacity ? length : capacity * 2;
			auto grown = static_cast<uint8_t*>(realloc(bytes, size_t(capacity)));
			if (grown == nullptr)
			{
				free(bytes);
				return false;
			}
			bytes = grown;
		}
		la_ssize_t count = archive_read_data(stream, bytes + done, size_t(capacity - done));
		if (count <= 0)
		{
			if (count < 0) RememberError();
			free(bytes);
			return false;
		}
		done += uint64_t(count);
	}
	out = bytes;
	return true;
}

const C7zArchive::CachedMember* C7zArchive::FindCached(uint32_t index) const
{
	for (const CachedMember& member : cache)
	{
		if (member.index == index) return &member;
	}
	return nullptr;
}

void C7zArchive::AddToCache(uint32_t index, const void* data, uint64_t length)
{
	if (length > cacheLimit || FindCached(index) != nullptr) return;
	while (cacheBytes + length > cacheLimit && !cache.empty())
	{
		cacheBytes -= cache.front().data.size();
		cache.pop_front();
	}
	auto bytes = static_cast<const uint8_t*>(data);
	cache.push_back({ index, std::vector<uint8_t>(bytes, bytes + length) });
	cacheBytes += length;
}

void C7zArchive::SetCacheLimit(uint64_t bytes)
{
	cacheLimit = bytes;
	while (cacheBytes > cacheLimit && !cache.empty())
	{
		cacheBytes -= cache.front().data.size();
		cache.pop_front();
	}
}

bool C7zArchive::Extract(uint32_t index, uint64_t length, uint8_t*& out, bool keep)
{
	Utf8Locale utf8;
	out = nullptr;
	if (const CachedMember* cached = FindCached(index))
	{
		if (cached->data.size() != length) return false;
		out = static_cast<uint8_t*>(malloc(size_t(length > 0 ? length : 1)));
		if (out == nullptr) return false;
		if (length != 0) memcpy(out, cached->data.data(), size_t(length));
		return true;
	}
	if (!Reach(index)) return false;
	bool complete = ReadData(out, length);
	if (!complete) out = nullptr;
	pendingRecord = -1;
	if (!complete)
	{
		Stop();
		return false;
	}
	// Members read in order are asked for once; copying each into the cache
	// would cost about as much as decoding them.
	if (keep) AddToCache(index, out, length);
	return true;
}

bool C7zArchive::Test(uint32_t index, uint64_t length)
{
	if (length <= cacheLimit)
	{
		uint8_t* data = nullptr;
		const bool extracted = Extract(index, length, data, true);
		free(data);
		return extracted;
	}
	Utf8Locale utf8;
	if (!Reach(index)) return false;
	const bool complete = PassData(length);
	pendingRecord = -1;
	if (!complete) Stop();
	return complete;
}

bool C7zArchive::PassData(uint64_t length)
{
	std::vector<uint8_t> scratch(65536);
	for (uint64_t done = 0; done < length;)
	{
		const uint64_t piece = length - done < scratch.size() ? length - done : scratch.size();
		la_ssize_t count = archive_read_data(stream, scratch.data(), size_t(piece));
		if (count <= 0)
		{
			if (count < 0) RememberError();
			return false;
		}
		done += uint64_t(count);
	}
	return true;
}

bool C7zArchive::Reach(uint32_t index)
{
	// A stream only runs forwards: an earlier member begins it again.
	bool behind = stream == nullptr || index < nextRecord;
	if (behind && index == pendingRecord) behind = false;
	if (behind && Start() != ARCHIVE_OK) return false;

	while (pendingRecord != int64_t(index))
	{
		// Members passed on the way are decoded into the cache: in a solid
		// block their bytes must be decoded anyway, and readers often ask
		// for them next.
		if (pendingRecord >= 0)
		{
			const uint64_t passedLength = recordLengths[size_t(pendingRecord)];
			uint8_t* passed = nullptr;
			if (passedLength != 0 && passedLength <= cacheLimit && ReadData(passed, passedLength))
			{
				AddToCache(uint32_t(pendingRecord), passed, passedLength);
				free(passed);
			}
		}
		struct archive_entry* header = nullptr;
		int result = archive_read_next_header(stream, &header);
		if (result < ARCHIVE_WARN || result == ARCHIVE_EOF)
		{
			if (result != ARCHIVE_EOF) RememberError();
			Stop();
			return false;
		}
		pendingRecord = nextRecord++;
	}
	return true;
}

// ---------------------------------------------------------------------------
// The archive

FResourceFile* Check7Z(const char* filename, FileReader& file, LumpFilterInfo* filter, FSMessageFunc callback,
	StringPool* pool)
{
	if (file.GetLength() <= 5) return nullptr;
	if (!probe::HasSignature(file, "7z\xBC\xAF\x27\x1C", 6)) return nullptr;

	auto archive = new F7ZFile(filename, file, pool);
	if (archive->Open(filter, callback)) return archive;
	file = std::move(archive->reader);
	delete archive;
	return nullptr;
}

F7ZFile::F7ZFile(const char* fileName, FileReader& file, StringPool* pool)
	: FResourceFile(fileName, file, pool), lock(CreateCriticalSection())
{
}

F7ZFile::~F7ZFile()
{
	delete archive;
	DeleteCriticalSection(lock);
}

bool F7ZFile::Open(LumpFilterInfo* filter, FSMessageFunc callback)
{
	{
		std::vector<uint8_t> header;
		if (ReadNextHeader(reader, header) == HeaderPlace::Beyond)
		{
			callback(FSMessageLevelError, "%s: 7z header lies beyond the end of the file\n", archivePath);
			return false;
		}
		if (!HeaderCountCheck(header.data(), header.size()).Passes())
		{
			callback(FSMessageLevelError, "%s: 7z header counts more items than it holds\n", archivePath);
			return false;
		}
	}
	archive = new C7zArchive(reader);
	std::vector<C7zArchive::Member> members;
	if (!archive->List(members))
	{
		const int code = archive->ErrorNumber();
		const std::string text = archive->ErrorText();
		if (code == ENOMEM) callback(FSMessageLevelError, "Cannot allocate memory\n");
		else if (text.find("CRC") != std::string::npos) callback(FSMessageLevelError, "CRC error\n");
		else if (text.find("nsupported") != std::string::npos)
			callback(FSMessageLevelError, "%s: Decoder does not support this archive\n", archivePath);
		else callback(FSMessageLevelError, "error #%d\n", code);
		delete archive;
		archive = nullptr;
		return false;
	}

	if (!EntryCountFits(archivePath, members.size(), callback))
	{
		delete archive;
		archive = nullptr;
		return false;
	}
	AllocateEntries(uint32_t(members.size()));
	uint32_t used = 0;
	for (size_t i = 0; i < members.size(); i++)
	{
		const C7zArchive::Member& member = members[i];
		if (member.folder || member.name.empty()) continue;
		if (member.length >= MaxMemberLength)
		{
			callback(FSMessageLevelWarning, "%s: '%s' is too large.\n", archivePath, member.name.c_str());
			continue;
		}
		if (!PackedSizeFits(archivePath, member.name.c_str(), member.length, callback)) continue;
		ArchiveEntry& entry = entries[used++];
		entry.name = NormalizeFileName(member.name.c_str(), 0);
		entry.length = entry.compressedLength = member.length;
		entry.position = i;
		entry.flags = ENTRYF_PACKED | ENTRYF_PATHNAME;
		entry.method = Method7z;
		entry.resourceId = -1;
	}
	entryCount = used;

	if (entryCount > 0)
	{
		// The first member is kept for the reads that usually follow, when
		// the cache can hold it.
		if (!archive->Test(uint32_t(entries[0].position), entries[0].length))
		{
			callback(FSMessageLevelError, "%s: unsupported 7z/LZMA file!\n", archivePath);
			delete archive;
			archive = nullptr;
			return false;
		}
	}

	GenerateHash();
	PostProcessArchive(filter);
	return true;
}

FileData F7ZFile::Read(uint32_t entry)
{
	if (archive == nullptr || entry >= entryCount || entries[entry].length == 0) return FileData();
	const ArchiveEntry& record = entries[entry];
	SectionLock guard(lock);
	uint8_t* block = nullptr;
	if (!archive->Extract(uint32_t(record.position), record.length, block)) return FileData();
	return FileData(block, record.length, true);
}

FileReader F7ZFile::GetEntryReader(uint32_t entry, int, int)
{
	FileReader result;
	FileData data = Read(entry);
	if (!data.empty()) result.OpenMemoryArray(data);
	return result;
}

uint32_t F7ZFile::StreamStarts() const
{
	return archive != nullptr ? archive->streamStarts : 0;
}

void F7ZFile::SetMemberCacheLimit(uint64_t bytes)
{
	if (archive == nullptr) return;
	SectionLock guard(lock);
	archive->SetCacheLimit(bytes);
}

}
