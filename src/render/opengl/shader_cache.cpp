#include "render/opengl/shader_cache.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/files.h"
#include "render/opengl/entry_points.h"
#include "utility/cmdlib.h"
#include "utility/engine_errors.h"
#include "utility/md5.h"
#include "utility/printf.h"
#include "utility/user_paths.h"

namespace OpenGLRenderer
{

namespace
{

constexpr unsigned KeyLength = 32;

int forcedCacheState = -1;
bool cacheFileRead = false;
// Entries were added (or a damaged file refused) since the file was last
// written.
bool cacheChanged = false;

bool IsLowerHex(const char* text, unsigned length)
{
	for (unsigned i = 0; i < length; i++)
	{
		const char c = text[i];
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
		{
			return false;
		}
	}
	return true;
}

void AddString(MD5Context& md5, const char* text)
{
	if (text != nullptr)
	{
		md5.Update(reinterpret_cast<const uint8_t*>(text), uint32_t(strlen(text)));
	}
}

uint32_t GetU32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++)
	{
		out.push_back(uint8_t(value >> (8 * i)));
	}
}

void ReadCacheFolderOnce()
{
	if (cacheFileRead)
	{
		return;
	}
	cacheFileRead = true;
	ShaderCacheMap& cache = ShaderCache();
	const FString path = ShaderCacheFilePath(false);
	FileSys::FileReader reader;
	if (!reader.OpenFile(path.GetChars()))
	{
		return; // The first run: nothing kept yet.
	}
	try
	{
		ReadShaderCacheFile(reader, cache);
	}
	catch (const CRecoverableError& error)
	{
		Printf("The program cache %s is refused (%s); its programs are compiled again.\n", path.GetChars(),
			error.GetMessage());
		cache.clear();
		// Written again even if nothing new is linked, so that the damaged
		// file is not read at every start.
		cacheChanged = true;
	}
}

} // namespace

bool IsShaderCacheActive()
{
	if (forcedCacheState >= 0)
	{
		return forcedCacheState != 0;
	}
	// Any driver that offers a binary format: one that cannot take its own
	// binary back fails the link and the program is compiled from source.
	static const bool active = [] {
		GLint formats = 0;
		glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
		return formats > 0;
	}();
	return active;
}

void ForceShaderCacheActive(int state)
{
	forcedCacheState = state;
}

FString ComputeShaderCacheKey(const FString& vertex, const FString& fragment)
{
	MD5Context md5;
	md5.Init();
	AddString(md5, reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
	AddString(md5, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
	AddString(md5, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
	md5.Update(reinterpret_cast<const uint8_t*>(vertex.GetChars()), uint32_t(vertex.Len()));
	md5.Update(reinterpret_cast<const uint8_t*>(fragment.GetChars()), uint32_t(fragment.Len()));
	uint8_t digest[16];
	md5.Final(digest);
	FString key;
	for (uint8_t byte : digest)
	{
		key.AppendFormat("%02x", byte);
	}
	return key;
}

ShaderCacheMap& ShaderCache()
{
	static ShaderCacheMap cache;
	return cache;
}

void ResetShaderCache()
{
	ShaderCache().clear();
	cacheFileRead = false;
	cacheChanged = false;
}

void SaveShaderCache()
{
	if (!cacheChanged)
	{
		return;
	}
	cacheChanged = false;
	// A cache that cannot be written only costs compile time next run.
	WriteShaderCacheFile(ShaderCacheFilePath(true).GetChars(), ShaderCache());
}

FString ShaderCacheFilePath(bool create)
{
	FString path = M_GetCachePath(create);
	if (create)
	{
		CreatePath(path.GetChars());
	}
	path += "/shadercache.qvsc";
	return path;
}

void ReadShaderCacheFile(FileSys::FileReader& reader, ShaderCacheMap& cache)
{
	char magic[4];
	if (reader.Read(magic, 4) != 4 || memcmp(magic, "QVSC", 4) != 0)
	{
		I_Error("Not a shader cache file");
	}
	uint8_t countBytes[4];
	if (reader.Read(countBytes, 4) != 4)
	{
		I_Error("Read error");
	}
	const uint32_t count = GetU32(countBytes);
	if (count > MaxCachedShaders)
	{
		I_Error("Too many shaders cached");
	}
	for (uint32_t i = 0; i < count; i++)
	{
		char key[KeyLength];
		if (reader.Read(key, KeyLength) != KeyLength)
		{
			I_Error("Read error");
		}
		// The key is written back as it was read: anything but 32 hex
		// characters is a damaged file.
		if (!IsLowerHex(key, KeyLength))
		{
			I_Error("Read error");
		}
		uint8_t header[8];
		if (reader.Read(header, 8) != 8)
		{
			I_Error("Read error");
		}
		const uint32_t format = GetU32(header);
		const uint32_t length = GetU32(header + 4);
		if (length > MaxCachedShaderSize)
		{
			I_Error("Shader too big, probably file corruption");
		}
		CachedProgramBinary entry;
		entry.format = format;
		entry.data.Resize(length);
		if (length > 0 && reader.Read(&entry.data[0], length) != int64_t(length))
		{
			I_Error("Read error");
		}
		cache[FString(key, KeyLength)] = std::move(entry);
	}
}

bool WriteShaderCacheFile(const char* path, const ShaderCacheMap& cache)
{
	// The newest entries survive a full cache: those of this run first, then
	// the rest in key order, up to the limit the reader accepts.
	std::vector<const ShaderCacheMap::value_type*> kept;
	for (const auto& entry : cache)
	{
		if (entry.second.usedThisRun && kept.size() < MaxCachedShaders) kept.push_back(&entry);
	}
	for (const auto& entry : cache)
	{
		if (!entry.second.usedThisRun && kept.size() < MaxCachedShaders) kept.push_back(&entry);
	}
	std::vector<const ShaderCacheMap::value_type*> ordered;
	ordered.reserve(kept.size());
	for (const auto& entry : cache)
	{
		for (const auto* candidate : kept)
		{
			if (candidate == &entry)
			{
				ordered.push_back(candidate);
				break;
			}
		}
	}

	std::vector<uint8_t> bytes = {'Q', 'V', 'S', 'C'};
	PutU32(bytes, uint32_t(ordered.size()));
	for (const auto* entry : ordered)
	{
		if (entry->first.Len() != KeyLength)
		{
			return false;
		}
		bytes.insert(bytes.end(), entry->first.GetChars(), entry->first.GetChars() + KeyLength);
		PutU32(bytes, entry->second.format);
		PutU32(bytes, entry->second.data.Size());
		if (entry->second.data.Size() > 0)
		{
			bytes.insert(bytes.end(), &entry->second.data[0], &entry->second.data[0] + entry->second.data.Size());
		}
	}

	const FString temporary = FString(path) + ".tmp";
	FileSys::FileWriter* writer = FileSys::FileWriter::Open(temporary.GetChars());
	if (writer == nullptr)
	{
		return false;
	}
	const bool written = writer->Write(bytes.data(), bytes.size()) == bytes.size();
	const bool closed = writer->Close();
	delete writer;
	if (!written || !closed || rename(temporary.GetChars(), path) != 0)
	{
		remove(temporary.GetChars());
		return false;
	}
	return true;
}

TArray<uint8_t> LoadCachedProgramBinary(const FString& vertex, const FString& fragment, uint32_t& binaryFormat)
{
	ReadCacheFolderOnce();
	binaryFormat = 0;
	auto found = ShaderCache().find(ComputeShaderCacheKey(vertex, fragment));
	if (found == ShaderCache().end())
	{
		return TArray<uint8_t>();
	}
	found->second.usedThisRun = true;
	binaryFormat = found->second.format;
	return found->second.data;
}

void SaveCachedProgramBinary(const FString& vertex, const FString& fragment, const TArray<uint8_t>& binary,
	uint32_t binaryFormat)
{
	CachedProgramBinary& entry = ShaderCache()[ComputeShaderCacheKey(vertex, fragment)];
	entry.format = binaryFormat;
	entry.data = binary;
	entry.usedThisRun = true;
	cacheChanged = true;
}

bool IsProgramBinaryFormatSupported(uint32_t binaryFormat)
{
	GLint count = 0;
	glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
	if (count <= 0)
	{
		return false;
	}
	std::vector<GLint> formats(static_cast<size_t>(count));
	glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
	for (GLint format : formats)
	{
		if (uint32_t(format) == binaryFormat)
		{
			return true;
		}
	}
	return false;
}

bool LinkCachedProgram(unsigned program, const FString& vertex, const FString& fragment)
{
	if (!IsShaderCacheActive() || glProgramBinary == nullptr)
	{
		return false;
	}
	uint32_t binaryFormat = 0;
	TArray<uint8_t> binary = LoadCachedProgramBinary(vertex, fragment, binaryFormat);
	// A binary from the cache folder reaches the driver only in a format the
	// driver itself offers.
	if (binary.Size() == 0 || !IsProgramBinaryFormatSupported(binaryFormat))
	{
		return false;
	}
	glProgramBinary(program, binaryFormat, &binary[0], GLsizei(binary.Size()));
	GLint status = 0;
	glGetProgramiv(program, GL_LINK_STATUS, &status);
	return status == GL_TRUE;
}

void SaveLinkedProgram(unsigned program, const FString& vertex, const FString& fragment)
{
	if (!IsShaderCacheActive() || glProgramBinary == nullptr)
	{
		return;
	}
	GLint binaryLength = 0;
	glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &binaryLength);
	if (binaryLength <= 0)
	{
		return;
	}
	TArray<uint8_t> binary;
	binary.Resize(unsigned(binaryLength));
	GLenum binaryFormat = 0;
	glGetProgramBinary(program, binaryLength, &binaryLength, &binaryFormat, &binary[0]);
	binary.Resize(unsigned(binaryLength));
	SaveCachedProgramBinary(vertex, fragment, binary, binaryFormat);
}

}
