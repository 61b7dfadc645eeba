#pragma once
// The directory of a WAD file, read with plain file reads, so that tests of
// the installed game data expect what the file holds rather than what one
// release of it held.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport
{

struct WadDirectoryEntry
{
	std::string name; // as stored, up to the first zero byte
	uint32_t position;
	uint32_t size;
};

// Empty when the file cannot be read whole or is no WAD.
inline std::vector<WadDirectoryEntry> ReadWadDirectory(const std::filesystem::path& path)
{
	const auto little32 = [](const char* bytes) {
		return uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
			uint32_t(uint8_t(bytes[3])) << 24;
	};
	std::ifstream file(path, std::ios::binary);
	char header[12];
	if (!file.read(header, sizeof(header))) return {};
	if (memcmp(header, "IWAD", 4) != 0 && memcmp(header, "PWAD", 4) != 0) return {};
	const uint32_t count = little32(header + 4);
	file.seekg(std::streamoff(little32(header + 8)));
	std::vector<WadDirectoryEntry> entries;
	char record[16];
	while (entries.size() < count && file.read(record, sizeof(record)))
	{
		entries.push_back({ std::string(record + 8, strnlen(record + 8, 8)), little32(record), little32(record + 4) });
	}
	if (entries.size() != count) return {};
	return entries;
}

// The first index at or after `from` whose entry has that name, or -1.
inline int FindWadEntry(const std::vector<WadDirectoryEntry>& entries, const std::string& name, int from = 0)
{
	for (size_t i = size_t(from); i < entries.size(); i++)
	{
		if (entries[i].name == name) return int(i);
	}
	return -1;
}

// The bytes of one entry.
inline std::string ReadWadEntry(const std::filesystem::path& path, const WadDirectoryEntry& entry)
{
	std::ifstream file(path, std::ios::binary);
	std::string bytes(entry.size, '\0');
	file.seekg(std::streamoff(entry.position));
	if (!file.read(bytes.data(), std::streamsize(bytes.size()))) return {};
	return bytes;
}

}
