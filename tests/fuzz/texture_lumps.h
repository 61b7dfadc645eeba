#pragma once
// The lumps of a small texture set for the targets that read definitions over
// textures: patches, a PNAMES lump and a TEXTURE1 lump of walls built from
// one patch, in the Doom format; mounting them as the game's own data and
// loading the textures they define; and the check that every texture the
// definitions made can be composed.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"

namespace fuzzsupport
{

// A 4 x 4 patch of one colour index.
inline std::vector<uint8_t> Patch(uint8_t index)
{
	std::vector<uint8_t> data = { 4, 0, 4, 0, 0, 0, 0, 0 };
	for (int x = 0; x < 4; x++)
	{
		const uint32_t offset = uint32_t(24 + x * 9);
		for (int i = 0; i < 4; i++) data.push_back(uint8_t(offset >> (8 * i)));
	}
	for (int x = 0; x < 4; x++)
	{
		const uint8_t column[] = { 0, 4, 0, index, index, index, index, 0, 0xFF };
		data.insert(data.end(), column, column + sizeof(column));
	}
	return data;
}

inline void AppendLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

inline void AppendName(std::vector<uint8_t>& out, const char* name)
{
	for (size_t i = 0; i < 8; i++) out.push_back(i < strlen(name) ? uint8_t(name[i]) : 0);
}

inline std::vector<uint8_t> Pnames(const std::vector<const char*>& patches)
{
	std::vector<uint8_t> data;
	AppendLittle(data, uint32_t(patches.size()), 4);
	for (const char* patch : patches) AppendName(data, patch);
	return data;
}

// One 4 x 4 wall texture of the given patch (its number in PNAMES) per name.
inline std::vector<uint8_t> Texture1(const std::vector<const char*>& walls, int patch = 0)
{
	constexpr uint32_t RecordSize = 22 + 10;
	const uint32_t count = uint32_t(walls.size());
	std::vector<uint8_t> data;
	AppendLittle(data, count, 4);
	for (uint32_t i = 0; i < count; i++) AppendLittle(data, 4 + 4 * count + i * RecordSize, 4);
	for (const char* name : walls)
	{
		AppendName(data, name);
		AppendLittle(data, 0, 4);      // masked
		AppendLittle(data, 4, 2);      // width
		AppendLittle(data, 4, 2);      // height
		AppendLittle(data, 0, 4);      // column directory
		AppendLittle(data, 1, 2);      // one patch
		for (int value : { 0, 0, patch, 1, 0 }) AppendLittle(data, uint32_t(value), 2);
	}
	return data;
}

// The lumps as one scratch WAD that counts as the game's own data, so that
// definitions in it may replace what the game has; false when it does not
// mount.
inline bool MountGameWad(const char* wadName, const std::vector<Lump>& lumps)
{
	const std::vector<uint8_t> wad = Wad(lumps);
	std::vector<std::string> names = { WriteScratch(wadName, wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return false;
	fileSystem.iwadFile = 0;
	fileSystem.lastIwadFile = 0;
	return true;
}

// The texture manager started over the mounted lumps as start-up starts it;
// false when a definition's error ended the pass.
inline bool AddTextures()
{
	TexMan.Init();
	try
	{
		TexMan.AddTextures(nullptr, nullptr, nullptr);
	}
	catch (const CRecoverableError&)
	{
		return false;
	}
	return true;
}

// Every texture with a picture of its own composed once in 8 bits and once in
// true colour; a paletted picture of another size than the texture's is a
// finding.
inline void ComposeEveryTexture()
{
	for (int i = 0; i < TexMan.NumTextures(); i++)
	{
		FGameTexture* texture = TexMan.GetGameTexture(FTextureID(i));
		FTexture* picture = texture != nullptr ? texture->GetTexture() : nullptr;
		if (picture == nullptr || picture->GetSourceImage() == nullptr) continue;
		TArray<uint8_t> pixels = picture->Get8BitPixels(false);
		if (pixels.Size() != unsigned(picture->GetTexelWidth() * picture->GetTexelHeight())) __builtin_trap();
		FBitmap bitmap = picture->GetBgraBitmap(nullptr);
		(void)bitmap;
	}
}

} // namespace fuzzsupport
