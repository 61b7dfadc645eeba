#pragma once
// Shared by the fuzz targets: silence for the engine's printing, a scratch
// folder for parsers that read only from disk, and the bytes of a one-lump
// WAD for readers that look their lumps up in the lump directory.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "utility/printf.h"

namespace fuzzsupport
{

inline void DiscardPrint(void*, int, const char*) {}

// Printing goes through the console's sink, which would fill the terminal
// and slow every run down; the targets look at behaviour, not at messages.
inline void QuietPrints()
{
	static bool installed = false;
	if (installed) return;
	installed = true;
	SetPrintStringHook(&DiscardPrint, nullptr);
}

// One folder per process under the system's temporary folder, removed when
// the process ends.
inline const std::filesystem::path& ScratchFolder()
{
	static std::filesystem::path folder = [] {
		std::string pattern = (std::filesystem::temp_directory_path() / "velmor-fuzz-XXXXXX").string();
		if (mkdtemp(pattern.data()) == nullptr) abort();
		std::atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(ScratchFolder(), ignored);
		});
		return std::filesystem::path(pattern);
	}();
	return folder;
}

inline std::string WriteScratch(std::string_view name, const void* data, size_t size)
{
	std::filesystem::path path = ScratchFolder() / name;
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr) abort();
	if (size > 0 && fwrite(data, 1, size, file) != size) abort();
	fclose(file);
	return path.string();
}

inline void PutLittle32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
	for (int i = 0; i < 4; i++) out[at + i] = uint8_t(value >> (8 * i));
}

// A PWAD (or IWAD) holding one lump with the given name and content.
inline std::vector<uint8_t> SingleLumpWad(const char* lumpName, const uint8_t* data, size_t size, bool iwad = false)
{
	std::vector<uint8_t> wad(12 + size + 16);
	memcpy(wad.data(), iwad ? "IWAD" : "PWAD", 4);
	PutLittle32(wad, 4, 1);
	PutLittle32(wad, 8, uint32_t(12 + size));
	if (size > 0) memcpy(wad.data() + 12, data, size);
	size_t entry = 12 + size;
	PutLittle32(wad, entry, 12);
	PutLittle32(wad, entry + 4, uint32_t(size));
	for (int i = 0; i < 8 && lumpName[i] != 0; i++) wad[entry + 8 + i] = uint8_t(lumpName[i]);
	return wad;
}

}
