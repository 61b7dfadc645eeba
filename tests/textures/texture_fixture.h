#pragma once
// Texture-loading fixtures: binary texture directories and game data of
// several files, mounted as the loaded resource files, with the texture
// manager filled from them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "image_test_support.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "textures/multipatch_build.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"

namespace texturetest
{

using imagetest::Lumps;

// A PNAMES lump with the given count (the names that follow may be fewer).
inline std::vector<uint8_t> Pnames(const std::vector<std::string>& names, int32_t count)
{
	std::vector<uint8_t> data;
	testsupport::putLE32(data, uint32_t(count));
	for (const std::string& name : names)
	{
		for (size_t i = 0; i < 8; i++) data.push_back(i < name.size() ? uint8_t(name[i]) : 0);
	}
	return data;
}

inline std::vector<uint8_t> Pnames(const std::vector<std::string>& names)
{
	return Pnames(names, int32_t(names.size()));
}

struct PatchRef
{
	int16_t x;
	int16_t y;
	int16_t index;
};

struct TextureRecord
{
	std::string name;
	int16_t width;
	int16_t height;
	std::vector<PatchRef> patches;
	// Written as the patch count in place of the list's size when set.
	bool overrideCount = false;
	int16_t count = 0;
};

// TEXTURE1/TEXTURE2 bytes; compact leaves out the unused four bytes and the
// two unread fields of each patch.
inline std::vector<uint8_t> DirectoryLump(const std::vector<TextureRecord>& records, bool compact = false)
{
	std::vector<std::vector<uint8_t>> bodies;
	for (const TextureRecord& record : records)
	{
		std::vector<uint8_t> body;
		for (size_t i = 0; i < 8; i++) body.push_back(i < record.name.size() ? uint8_t(record.name[i]) : 0);
		testsupport::putLE16(body, 0);
		body.push_back(0);
		body.push_back(0);
		testsupport::putLE16(body, uint16_t(record.width));
		testsupport::putLE16(body, uint16_t(record.height));
		if (!compact) testsupport::putLE32(body, 0);
		testsupport::putLE16(body, uint16_t(record.overrideCount ? record.count : int16_t(record.patches.size())));
		for (const PatchRef& patch : record.patches)
		{
			testsupport::putLE16(body, uint16_t(patch.x));
			testsupport::putLE16(body, uint16_t(patch.y));
			testsupport::putLE16(body, uint16_t(patch.index));
			if (!compact)
			{
				testsupport::putLE16(body, 0);
				testsupport::putLE16(body, 0);
			}
		}
		bodies.push_back(body);
	}
	std::vector<uint8_t> data;
	testsupport::putLE32(data, uint32_t(records.size()));
	uint32_t offset = uint32_t(4 + 4 * records.size());
	for (const auto& body : bodies)
	{
		testsupport::putLE32(data, offset);
		offset += uint32_t(body.size());
	}
	for (const auto& body : bodies) data.insert(data.end(), body.begin(), body.end());
	return data;
}

// A patch of the given size whose every texel is the index.
inline std::vector<uint8_t> SolidPatch(int width, int height, uint8_t index, int left = 0, int top = 0)
{
	std::vector<std::vector<uint8_t>> columns(size_t(width),
		imagetest::Column({ imagetest::Post(0, std::vector<uint8_t>(size_t(height), index)) }));
	return imagetest::MakePatch(width, height, columns, left, top);
}

inline std::vector<uint8_t> Text(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

// Game data of several files: each a WAD, or a ZIP when any member has a
// folder in its name. The first file counts as the base game.
class TextureLoadFixture : public imagetest::ImageFixture
{
protected:
	void SetUp() override
	{
		ImageFixture::SetUp();
		InitSpecialColormaps(GPalette.GameColors);
	}
	void TearDown() override
	{
		texManager.DeleteAll();
		// Other tests count on no special colormaps.
		R_DeinitColormaps();
		ImageFixture::TearDown();
	}

	bool MountFiles(const std::vector<Lumps>& files)
	{
		std::vector<std::string> names;
		for (size_t i = 0; i < files.size(); i++)
		{
			bool folders = false;
			for (const auto& [name, data] : files[i]) folders = folders || name.find('/') != std::string::npos;
			const std::string fileName = "file" + std::to_string(i) + (folders ? ".pk3" : ".wad");
			if (folders)
			{
				testsupport::ZipBuilder zip;
				for (const auto& [name, data] : files[i]) zip.member(name, data);
				names.push_back(folder.write(fileName, zip.build()).string());
			}
			else
			{
				testsupport::WadBuilder wad;
				for (const auto& [name, data] : files[i]) wad.lump(name, data);
				names.push_back(folder.write(fileName, wad.build()).string());
			}
		}
		if (!fileSystem.InitMultipleFiles(names))
		{
			return false;
		}
		fileSystem.iwadFile = 0;
		fileSystem.lastIwadFile = 0;
		return true;
	}

	// Init and AddTextures over the mounted files; what they printed.
	std::string Load(void (*fixup)(BuildInfo&) = nullptr)
	{
		PrintCapture capture;
		texManager.Init();
		texManager.AddTextures(nullptr, fixup, nullptr);
		return capture.Take();
	}

	FGameTexture* Find(const char* name, ETextureType use, unsigned flags = TexLookup_AllowFirstDefined)
	{
		return texManager.GetGameTexture(texManager.CheckForTexture(name, use, flags));
	}

	// The texture's 8-bit pixels, column by column.
	static TArray<uint8_t> Pixels(FGameTexture* texture) { return texture->GetTexture()->Get8BitPixels(false); }
};

} // namespace texturetest
