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
#include <utility>
#include <vector>

#include "utility/engine_errors.h"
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

// A fatal error ends the engine, so the error path marks the process as
// ending (and closes console output) for good; a target that takes the error
// as an answer and goes on to the next input clears the marks, or the next
// fatal error of the run would end the process.
inline void AfterFatalError()
{
	FatalErrorRaised = false;
	ConsoleOutputClosed = false;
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

struct Lump
{
	const char* name;
	const uint8_t* data;
	size_t size;
};

// A PWAD holding the lumps in order (markers are lumps of size 0).
inline std::vector<uint8_t> Wad(const std::vector<Lump>& lumps)
{
	size_t body = 0;
	for (const Lump& lump : lumps) body += lump.size;
	std::vector<uint8_t> wad(12 + body + 16 * lumps.size());
	memcpy(wad.data(), "PWAD", 4);
	PutLittle32(wad, 4, uint32_t(lumps.size()));
	PutLittle32(wad, 8, uint32_t(12 + body));
	size_t offset = 12;
	size_t entry = 12 + body;
	for (const Lump& lump : lumps)
	{
		if (lump.size > 0) memcpy(wad.data() + offset, lump.data, lump.size);
		PutLittle32(wad, entry, uint32_t(offset));
		PutLittle32(wad, entry + 4, uint32_t(lump.size));
		for (int i = 0; i < 8 && lump.name[i] != 0; i++) wad[entry + 8 + i] = uint8_t(lump.name[i]);
		offset += lump.size;
		entry += 16;
	}
	return wad;
}

// The input cut at its first zero byte: the text before it and the bytes
// after it (empty when there is none), for targets that read two lumps.
inline std::pair<std::string_view, std::string_view> SplitAtZero(const uint8_t* data, size_t size)
{
	const std::string_view all(reinterpret_cast<const char*>(data), size);
	const size_t zero = all.find('\0');
	if (zero == std::string_view::npos) return { all, {} };
	return { all.substr(0, zero), all.substr(zero + 1) };
}

inline const uint8_t* Bytes(std::string_view text)
{
	return reinterpret_cast<const uint8_t*>(text.data());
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
