#include "render/vulkan/spirv_cache.h"

#include <algorithm>
#include <cstring>

#include "filesystem/files.h"
#include "utility/md5.h"
#include "utility/printf.h"
#include "utility/replace_file.h"

namespace
{

constexpr uint32_t LayoutVersion = 1;
constexpr uint32_t SpirvMagic = 0x07230203;
// Magic, version, generator, bound and schema: the least a module holds.
constexpr uint32_t MinModuleWords = 5;
constexpr size_t HeaderSize = 4 + 4 + 16 + 4;
constexpr size_t EntryHeaderSize = 16 + 16 + 4;

uint32_t GetU32(const uint8_t* bytes)
{
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		out.push_back(uint8_t(value >> (8 * i)));
}

VkSpirvKey DigestOf(const std::vector<uint32_t>& words)
{
	// The words' bytes in little-endian order, as the file holds them, so
	// the digest is the same on any host.
	MD5Context md5;
	md5.Init();
	for (uint32_t word : words)
	{
		const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
		md5.Update(bytes, 4);
	}
	VkSpirvKey digest;
	md5.Final(digest.data());
	return digest;
}

bool Refuse(FString& reason, const char* text)
{
	reason = text;
	return false;
}

}

bool ReadSpirvCache(const uint8_t* data, size_t size, const VkSpirvKey& identity, VkSpirvModuleMap& modules,
	FString& reason)
{
	modules.clear();
	if (size < HeaderSize || memcmp(data, "QVSV", 4) != 0)
		return Refuse(reason, "not a SPIR-V cache file");
	if (GetU32(data + 4) != LayoutVersion)
		return Refuse(reason, "of another layout version");
	if (memcmp(data + 8, identity.data(), identity.size()) != 0)
		return Refuse(reason, "made for another device, driver or compiler");
	const uint32_t count = GetU32(data + 24);
	if (count > MaxCachedSpirvModules)
		return Refuse(reason, "too many modules");

	size_t offset = HeaderSize;
	VkSpirvModuleMap read;
	for (uint32_t i = 0; i < count; i++)
	{
		if (size - offset < EntryHeaderSize)
			return Refuse(reason, "cut short");
		VkSpirvKey key, digest;
		memcpy(key.data(), data + offset, key.size());
		memcpy(digest.data(), data + offset + 16, digest.size());
		const uint32_t wordCount = GetU32(data + offset + 32);
		offset += EntryHeaderSize;
		if (wordCount < MinModuleWords || wordCount > MaxCachedSpirvWords)
			return Refuse(reason, "a module of an impossible size");
		if ((size - offset) / 4 < wordCount)
			return Refuse(reason, "cut short");
		VkSpirvModule module;
		module.words.resize(wordCount);
		for (uint32_t w = 0; w < wordCount; w++)
			module.words[w] = GetU32(data + offset + 4 * size_t(w));
		offset += 4 * size_t(wordCount);
		if (module.words[0] != SpirvMagic)
			return Refuse(reason, "a module that is not SPIR-V");
		if (DigestOf(module.words) != digest)
			return Refuse(reason, "a damaged module");
		read[key] = std::move(module);
	}
	if (offset != size)
		return Refuse(reason, "bytes after the last module");
	modules = std::move(read);
	return true;
}

std::vector<uint8_t> WriteSpirvCache(const VkSpirvKey& identity, const VkSpirvModuleMap& modules)
{
	std::vector<const VkSpirvModuleMap::value_type*> kept;
	for (bool used : {true, false})
	{
		for (const auto& entry : modules)
		{
			if (entry.second.usedThisRun == used && kept.size() < MaxCachedSpirvModules)
				kept.push_back(&entry);
		}
	}

	std::vector<uint8_t> bytes = {'Q', 'V', 'S', 'V'};
	PutU32(bytes, LayoutVersion);
	bytes.insert(bytes.end(), identity.begin(), identity.end());
	PutU32(bytes, uint32_t(kept.size()));
	for (const auto* entry : kept)
	{
		const std::vector<uint32_t>& words = entry->second.words;
		const VkSpirvKey digest = DigestOf(words);
		bytes.insert(bytes.end(), entry->first.begin(), entry->first.end());
		bytes.insert(bytes.end(), digest.begin(), digest.end());
		PutU32(bytes, uint32_t(words.size()));
		for (uint32_t word : words)
			PutU32(bytes, word);
	}
	return bytes;
}

VkSpirvCache::VkSpirvCache(FString path, const VkSpirvKey& identity) : path(std::move(path)), identity(identity)
{
}

VkSpirvKey VkSpirvCache::KeyOf(int stage, const FString& source) const
{
	MD5Context md5;
	md5.Init();
	md5.Update(identity.data(), uint32_t(identity.size()));
	const uint8_t stageByte = uint8_t(stage);
	md5.Update(&stageByte, 1);
	md5.Update(reinterpret_cast<const uint8_t*>(source.GetChars()), uint32_t(source.Len()));
	VkSpirvKey key;
	md5.Final(key.data());
	return key;
}

void VkSpirvCache::ReadOnce()
{
	if (read)
		return;
	read = true;
	FileSys::FileReader reader;
	if (!reader.OpenFile(path.GetChars()))
		return; // The first run: nothing kept yet.
	std::vector<uint8_t> data(size_t(std::max<int64_t>(reader.GetLength(), 0)));
	FString reason = "unreadable";
	const bool whole = data.empty() || reader.Read(data.data(), int64_t(data.size())) == int64_t(data.size());
	if (!whole || !ReadSpirvCache(data.data(), data.size(), identity, modules, reason))
	{
		Printf("The SPIR-V cache %s is refused (%s); its programs are compiled again.\n", path.GetChars(),
			reason.GetChars());
		modules.clear();
		// Written at the end even if nothing new is compiled, so a damaged
		// file is not read again at every start.
		changed = true;
	}
}

const std::vector<uint32_t>* VkSpirvCache::Find(const VkSpirvKey& key)
{
	ReadOnce();
	auto found = modules.find(key);
	if (found == modules.end())
		return nullptr;
	found->second.usedThisRun = true;
	return &found->second.words;
}

void VkSpirvCache::Add(const VkSpirvKey& key, std::vector<uint32_t> words)
{
	ReadOnce();
	VkSpirvModule& module = modules[key];
	module.words = std::move(words);
	module.usedThisRun = true;
	changed = true;
}

void VkSpirvCache::Save()
{
	if (!changed)
		return;
	changed = false;
	// A cache that cannot be written only costs compile time next run. Two
	// engines ending at once each write a fresh file beside it; a reader
	// sees one or the other whole, and a crash may keep the old one.
	const std::vector<uint8_t> bytes = WriteSpirvCache(identity, modules);
	FileReplacement how;
	how.durable = false;
	M_ReplaceFileContents(path.GetChars(), bytes.data(), bytes.size(), how);
}
