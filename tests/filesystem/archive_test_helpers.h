#pragma once
// Shared by the archive tests: a message callback that records what it is
// told, and ways to open fixture bytes as a disk file or from memory.

#include "filesystem/resource_file.h"
#include "support/tempdir.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}
