// The texture loading pass over hostile definitions: the input is a PNAMES
// lump (its length in the first two bytes), a TEXTURE1 lump (its length in
// the next two) and a TEXTURES lump (the rest), next to two fixed patches.
// Every texture that loads is composed once in 8 bits and once in true
// colour.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/texture_lumps.h"

namespace
{
void PutLump(std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps, const char* name, const uint8_t* data,
	size_t size)
{
	lumps.emplace_back(name, std::vector<uint8_t>(data, data + size));
}

std::vector<uint8_t> Wad(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps)
{
	std::vector<uint8_t> body;
	std::vector<uint8_t> directory;
	for (const auto& [name, data] : lumps)
	{
		const uint32_t offset = uint32_t(12 + body.size());
		body.insert(body.end(), data.begin(), data.end());
		for (uint32_t value : { offset, uint32_t(data.size()) })
		{
			for (int i = 0; i < 4; i++) directory.push_back(uint8_t(value >> (8 * i)));
		}
		for (size_t i = 0; i < 8; i++) directory.push_back(i < name.size() ? uint8_t(name[i]) : 0);
	}
	std::vector<uint8_t> wad = { 'P', 'W', 'A', 'D', 0, 0, 0, 0, 0, 0, 0, 0 };
	fuzzsupport::PutLittle32(wad, 4, uint32_t(lumps.size()));
	fuzzsupport::PutLittle32(wad, 8, uint32_t(12 + body.size()));
	wad.insert(wad.end(), body.begin(), body.end());
	wad.insert(wad.end(), directory.begin(), directory.end());
	return wad;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static const bool paletteReady = [] {
		fuzzsupport::SetFuzzPalette();
		InitSpecialColormaps(GPalette.GameColors);
		return true;
	}();
	(void)paletteReady;
	if (size < 4) return 0;

	size_t pnamesSize = std::min<size_t>(data[0] | data[1] << 8, size - 4);
	size_t texture1Size = std::min<size_t>(data[2] | data[3] << 8, size - 4 - pnamesSize);
	const uint8_t* rest = data + 4;
	std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;
	lumps.emplace_back("P_START", std::vector<uint8_t>());
	lumps.emplace_back("PA", fuzzsupport::Patch(1));
	lumps.emplace_back("PB", fuzzsupport::Patch(2));
	lumps.emplace_back("P_END", std::vector<uint8_t>());
	PutLump(lumps, "PNAMES", rest, pnamesSize);
	PutLump(lumps, "TEXTURE1", rest + pnamesSize, texture1Size);
	PutLump(lumps, "TEXTURES", rest + pnamesSize + texture1Size, size - 4 - pnamesSize - texture1Size);
	const std::vector<uint8_t> wad = Wad(lumps);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("textures.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	fileSystem.iwadFile = 0;
	fileSystem.lastIwadFile = 0;

	texManager.Init();
	try
	{
		texManager.AddTextures(nullptr, nullptr, nullptr);
	}
	catch (const CRecoverableError&)
	{
	}
	fuzzsupport::ComposeEveryTexture();
	texManager.DeleteAll();
	fileSystem.DeleteAll();
	return 0;
}
