// The PNG reader over one file: the chunk directory, the texts, the image
// data decoder with the header's own values, the savegame picture, and the
// PNG image source over the same bytes as a lump.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/png_file.h"
#include "textures/png_image.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

namespace
{

uint32_t BE32(const uint8_t* p)
{
	return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Decoding with the header's values, as far as a buffer of a sane size allows.
void DecodeData(PNGHandle* png)
{
	if (M_FindPNGChunk(png, PNGChunkId('I', 'H', 'D', 'R')) < 13) return;
	uint8_t header[13];
	if (png->File.Read(header, 13) != 13) return;
	const uint32_t width = BE32(header), height = BE32(header + 4);
	if (width == 0 || height == 0 || uint64_t(width) * height > (1u << 20)) return;
	const int channels = header[9] == 2 ? 3 : header[9] == 4 ? 2 : header[9] == 6 ? 4 : 1;
	std::vector<uint8_t> pixels(size_t(width) * height * size_t(channels));
	const unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
	M_ReadIDAT(png->File, pixels.data(), int(width), int(height), int(width) * channels, header[8], header[9],
		header[12], length);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::UseFuzzPalette();

	FileSys::FileReader reader;
	reader.OpenMemory(data, int64_t(size));
	if (PNGHandle* png = M_VerifyPNG(reader))
	{
		char text[16];
		M_GetPNGText(png, "Title", text, sizeof(text));
		delete[] M_GetPNGText(png, "Comment");
		DecodeData(png);
		if (FGameTexture* texture = PNGTexture_CreateFromFile(png, "fuzz"))
		{
			FBitmap bitmap = texture->GetTexture()->GetBgraBitmap(nullptr);
			(void)bitmap;
			delete texture;
		}
		M_FreePNG(png);
	}
	else if (!reader.isOpen())
	{
		__builtin_trap();
	}

	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("PICTURE", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("png.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	const int lump = fileSystem.CheckNumForName("PICTURE");
	if (FImageSource* image = FImageSource::GetImage(lump, false))
	{
		for (int conversion : { Conv_Normal, Conv_Luminance })
		{
			TArray<uint8_t> pixels = image->GetPalettedPixels(conversion);
			if (pixels.Size() != unsigned(image->GetWidth() * image->GetHeight())) __builtin_trap();
		}
		FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
		(void)bitmap;
	}
	FImageSource::ClearImages();
	fileSystem.DeleteAll();
	return 0;
}
