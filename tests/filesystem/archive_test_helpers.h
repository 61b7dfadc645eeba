#pragma once
// Shared by the archive tests: a message callback that records what it is
// told, ways to open fixture bytes as a disk file or from memory, and
// writers of the PAK, GRP and SSI formats.

#include "filesystem/resource_file.h"
#include "support/fixtures.h"
#include "support/tempdir.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <atomic>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace archivetest
{

// The largest single allocation while `action` runs, through the sanitizer
// runtime's allocation hooks; -1 where the program links no such runtime.
// Test code is compiled without the sanitizers, so the runtime is asked for
// by a weak symbol, not by the compiler's sanitizer macros.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
	void (*)(const volatile void*)) __attribute__((weak));

inline std::atomic<size_t> largestAllocation{ 0 };
// Allocations of at least largeAllocationSize bytes are counted.
inline std::atomic<size_t> largeAllocationSize{ SIZE_MAX };
inline std::atomic<int> largeAllocations{ 0 };

inline void NoteAllocation(const volatile void*, size_t size)
{
	size_t seen = largestAllocation.load();
	while (size > seen && !largestAllocation.compare_exchange_weak(seen, size))
	{
	}
	if (size >= largeAllocationSize.load()) largeAllocations++;
}

inline void NoteFree(const volatile void*) {}

// The runtime keeps a few hook pairs for the whole process: one is installed,
// once, for every watch.
inline bool WatchAllocations()
{
	if (__sanitizer_install_malloc_and_free_hooks == nullptr) return false;
	static const bool watching = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
	return watching;
}

inline int64_t LargestAllocationDuring(const std::function<void()>& action)
{
	const bool watching = WatchAllocations();
	largestAllocation = 0;
	action();
	return watching ? int64_t(largestAllocation.load()) : -1;
}

// How many allocations of at least `size` bytes `action` makes; -1 where the
// program links no sanitizer runtime.
inline int LargeAllocationsDuring(size_t size, const std::function<void()>& action)
{
	const bool watching = WatchAllocations();
	largeAllocations = 0;
	largeAllocationSize = size;
	action();
	largeAllocationSize = SIZE_MAX;
	return watching ? largeAllocations.load() : -1;
}

// Sets the file system's limits for one test and puts them back.
class ScopedLimits
{
public:
	explicit ScopedLimits(const FileSys::ResourceLimits& limits) : saved(FileSys::resourceLimits)
	{
		FileSys::resourceLimits = limits;
	}
	~ScopedLimits() { FileSys::resourceLimits = saved; }
	ScopedLimits(const ScopedLimits&) = delete;
	ScopedLimits& operator=(const ScopedLimits&) = delete;

private:
	FileSys::ResourceLimits saved;
};

struct Message
{
	int level;
	std::string text;
};

inline std::vector<Message>& Messages()
{
	static std::vector<Message> messages;
	return messages;
}

inline int RecordMessage(FileSys::FSMessageLevel level, const char* format, ...)
{
	char text[2048];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	Messages().push_back({ int(level), text });
	return 0;
}

// Clears the record on construction so each test sees only its own messages.
class MessageLog
{
public:
	MessageLog() { Messages().clear(); }
	const std::vector<Message>& all() const { return Messages(); }
	int count(int level, const std::string& text) const
	{
		int found = 0;
		for (auto& message : Messages())
		{
			if (message.level == level && message.text == text) found++;
		}
		return found;
	}
	int countLevel(int level) const
	{
		int found = 0;
		for (auto& message : Messages()) found += message.level == level;
		return found;
	}
};

inline std::filesystem::path DataPath(const std::string& name)
{
	return std::filesystem::path(VELMOR_SOURCE_DIR) / "tests/filesystem/data" / name;
}

using ArchivePtr = std::unique_ptr<FileSys::FResourceFile>;

// Opens bytes written to a file in dir under the given name.
inline ArchivePtr OpenBytes(const testsupport::TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes,
	FileSys::LumpFilterInfo* filter = nullptr)
{
	auto path = dir.write(name, bytes);
	return ArchivePtr(FileSys::FResourceFile::OpenResourceFile(path.c_str(), true, filter, RecordMessage));
}

// Opens bytes from memory; the archive keeps its own copy.
inline ArchivePtr OpenMemory(const std::string& name, const std::vector<uint8_t>& bytes,
	FileSys::LumpFilterInfo* filter = nullptr)
{
	void* copy = malloc(bytes.size());
	memcpy(copy, bytes.data(), bytes.size());
	FileSys::FileData block(copy, bytes.size(), true);
	FileSys::FileReader reader;
	reader.OpenMemoryArray(block);
	return ArchivePtr(FileSys::FResourceFile::OpenResourceFile(name.c_str(), reader, true, filter, RecordMessage));
}

// The entry names in directory order.
inline std::vector<std::string> Names(const FileSys::FResourceFile& archive)
{
	std::vector<std::string> names;
	for (uint32_t i = 0; i < archive.entryCount; i++) names.push_back(archive.entries[i].name);
	return names;
}

inline std::string Text(const FileSys::FileData& data)
{
	return data.size() ? std::string(data.string(), size_t(data.size())) : std::string();
}

// The little-endian 32-bit number at a byte offset.
inline uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at)
{
	return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
		(uint32_t(bytes[at + 3]) << 24);
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}


// Archives written byte by byte.
using Bytes_t = std::vector<uint8_t>;

// The text in a field of the given width, cut or padded with zeros.
inline void PutText(Bytes_t& out, const std::string& text, size_t field)
{
	for (size_t i = 0; i < field; i++) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

inline void Append(Bytes_t& out, const Bytes_t& data)
{
	out.insert(out.end(), data.begin(), data.end());
}

// A member of an archive: its name in the directory and its bytes.
struct ArchiveMember
{
	std::string name;
	Bytes_t data;
};

// A PAK: the members, then their directory. Its length is given
// separately so that odd lengths can be written. so that odd lengths can be written.
inline Bytes_t BuildPak(const std::vector<ArchiveMember>& members, int64_t directoryLength = -1)
{
	Bytes_t data;
	for (auto& member : members) Append(data, member.data);
	Bytes_t out = Bytes("PACK");
	const uint32_t directoryOffset = uint32_t(12 + data.size());
	testsupport::putLE32(out, directoryOffset);
	testsupport::putLE32(out, directoryLength >= 0 ? uint32_t(directoryLength) : uint32_t(members.size() * 64));
	Append(out, data);
	uint32_t position = 12;
	for (auto& member : members)
	{
		PutText(out, member.name, 56);
		testsupport::putLE32(out, position);
		testsupport::putLE32(out, uint32_t(member.data.size()));
		position += uint32_t(member.data.size());
	}
	// Room so that a directory length rounded down still fits.
	out.resize(out.size() + 63, 0);
	return out;
}

// A GRP: its directory, then the members.
inline Bytes_t BuildGrp(const std::vector<ArchiveMember>& members)
{
	Bytes_t out = Bytes("KenSilverman");
	testsupport::putLE32(out, uint32_t(members.size()));
	for (auto& member : members)
	{
		PutText(out, member.name, 12);
		testsupport::putLE32(out, uint32_t(member.data.size()));
	}
	for (auto& member : members) Append(out, member.data);
	return out;
}

// A field led by its length byte (the text's own length unless given).
inline void PutField(Bytes_t& out, const std::string& text, size_t field, int lengthByte = -1)
{
	out.push_back(uint8_t(lengthByte >= 0 ? lengthByte : int(text.size())));
	PutText(out, text, field);
}

// An SSI of the given version: title, descriptions, directory, then the members.
inline Bytes_t BuildSsi(int version, const std::vector<ArchiveMember>& members, int titleLengthByte = -1,
	int32_t declaredCount = INT32_MIN, const std::string& title = "Title")
{
	Bytes_t out;
	testsupport::putLE32(out, uint32_t(version));
	testsupport::putLE32(out, uint32_t(declaredCount != INT32_MIN ? declaredCount : int32_t(members.size())));
	PutField(out, title, 32, titleLengthByte);
	if (version == 2) PutField(out, "RUN.EXE", 12);
	for (int line = 0; line < 3; line++) PutField(out, "A line of description", 70);
	for (auto& member : members)
	{
		PutField(out, member.name, 12);
		testsupport::putLE32(out, uint32_t(member.data.size()));
		PutText(out, "", 104);
	}
	for (auto& member : members) Append(out, member.data);
	return out;
}

}
