#pragma once
// The binary cache of linked programs, kept in "shadercache.qvsc" in the
// cache folder so that unchanged programs are not compiled again. It is read
// once per run, at the first lookup, and written after a frame and when the
// renderer ends, if programs were linked since: not after each one, which
// would write the growing file dozens of times in a first start's frame.
// The file is outside data: any defect empties the cache with a console
// line, and it then fills again from what is compiled.
//
// File layout, integers 32-bit little-endian: "QVSC", the entry count (at
// most 512), then per entry its 32-character key, the binary format, the
// binary's length (at most 1,048,576) and the binary.

#include <cstdint>
#include <map>

#include "utility/fstring.h"
#include "utility/tarray.h"

namespace FileSys
{
class FileReader;
}

namespace OpenGLRenderer
{

struct CachedProgramBinary
{
	uint32_t format = 0;
	TArray<uint8_t> data;
	// Found or saved in this run: such entries are the last to be left out
	// when the file would grow past its limit.
	bool usedThisRun = false;
};

// Key: 32 lower-case hexadecimal characters, in byte order.
using ShaderCacheMap = std::map<FString, CachedProgramBinary>;

constexpr unsigned MaxCachedShaders = 512;
constexpr uint32_t MaxCachedShaderSize = 1048576;

// True where the driver offers a program binary format, decided on the
// first call of the run.
bool IsShaderCacheActive();
// Makes IsShaderCacheActive answer the given value (tests on drivers the
// vendor test turns away); -1 goes back to the vendor test.
void ForceShaderCacheActive(int state);

// MD5 of the context's vendor, renderer and version strings and the two
// sources, so that a driver or GPU change finds no entry.
FString ComputeShaderCacheKey(const FString& vertex, const FString& fragment);

// The cached binary of the source pair, or an empty array with format 0.
TArray<uint8_t> LoadCachedProgramBinary(const FString& vertex, const FString& fragment, uint32_t& binaryFormat);
// Stores the binary; SaveShaderCache writes it.
void SaveCachedProgramBinary(const FString& vertex, const FString& fragment, const TArray<uint8_t>& binary,
	uint32_t binaryFormat);

// Reads a whole cache file into the map, adding to it; a later duplicate
// key replaces the earlier one. Any defect raises a recoverable error.
void ReadShaderCacheFile(FileSys::FileReader& reader, ShaderCacheMap& cache);
// Writes at most 512 entries in key order: those found or saved in this run
// first, then the others by key. The file is written beside the old one and
// renamed over it, so an interrupted write leaves the old file whole. False
// when nothing could be written.
bool WriteShaderCacheFile(const char* path, const ShaderCacheMap& cache);

// The process-wide cache, read from the cache folder on first use.
ShaderCacheMap& ShaderCache();
// Forgets the cache and reads the file again at the next lookup.
void ResetShaderCache();
// Writes the cache file when entries were added since it was read or last
// written.
void SaveShaderCache();
// The path of the cache file ("<cache folder>/shadercache.qvsc").
FString ShaderCacheFilePath(bool create);

// Whether the driver lists the format among its program binary formats.
bool IsProgramBinaryFormatSupported(uint32_t binaryFormat);

// With the cache active: gives the program the cached binary of the source
// pair, only in a format the driver offers; true when it then is linked.
bool LinkCachedProgram(unsigned program, const FString& vertex, const FString& fragment);
// With the cache active: stores the linked program's binary under the pair.
void SaveLinkedProgram(unsigned program, const FString& vertex, const FString& fragment);

}
