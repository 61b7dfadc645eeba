#pragma once
// The SPIR-V of the backend's programs, kept between runs in
// "spirvcache.qvsv" in the cache folder: turning GLSL into SPIR-V (parse,
// translation and the optimiser) is most of what a start spends on its
// programs, and the result only changes with the text, the compiler and the
// device the text was made for. Each module is found by a digest of the
// device, the compiler and its whole source text, so a changed text or
// driver finds no entry and is compiled again. The file is outside data:
// a defect refuses all of it with a console line, and the cache fills again
// from what is compiled; the modules are written back at the device's end.
//
// File layout, integers 32-bit little-endian: "QVSV", the layout version
// (1), the 16-byte digest of the device and compiler it was made with, the
// entry count (at most 4096), then per entry its 16-byte key, the 16-byte
// MD5 of its words, its word count (5 to 262144) and the words, the first
// of them SPIR-V's magic number.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "utility/fstring.h"

struct VkSpirvModule
{
	std::vector<uint32_t> words;
	// Found or added in this run: such modules are the last to be left out
	// when the file would grow past its limit.
	bool usedThisRun = false;
};

using VkSpirvKey = std::array<uint8_t, 16>;
using VkSpirvModuleMap = std::map<VkSpirvKey, VkSpirvModule>;

constexpr uint32_t MaxCachedSpirvModules = 4096;
constexpr uint32_t MaxCachedSpirvWords = 262144;

// The file's bytes as a map; false with the reason when any part is damaged,
// of another layout or made for another device or compiler (the map is then
// empty).
bool ReadSpirvCache(const uint8_t* data, size_t size, const VkSpirvKey& identity, VkSpirvModuleMap& modules,
	FString& reason);
// The file's bytes: at most 4096 modules, those used in this run first.
std::vector<uint8_t> WriteSpirvCache(const VkSpirvKey& identity, const VkSpirvModuleMap& modules);

class VkSpirvCache
{
public:
	// Identity: what of the device and compiler the SPIR-V depends on. The
	// file is read at the first lookup.
	VkSpirvCache(FString path, const VkSpirvKey& identity);

	// The key of a module: the identity, the stage and the whole text.
	VkSpirvKey KeyOf(int stage, const FString& source) const;
	// The cached words, or null.
	const std::vector<uint32_t>* Find(const VkSpirvKey& key);
	void Add(const VkSpirvKey& key, std::vector<uint32_t> words);
	// Writes the file when a module was added since it was read; beside the
	// old file first and renamed over it, so a cut write leaves the old one.
	void Save();

	const FString& Path() const { return path; }

private:
	void ReadOnce();

	FString path;
	VkSpirvKey identity;
	VkSpirvModuleMap modules;
	bool read = false;
	bool changed = false;
};
