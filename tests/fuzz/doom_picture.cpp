// The Doom picture readers over one lump: the first byte picks the lump's
// name (bits 0-1), whether a flat is wanted (bit 2) and a font glyph size
// (bits 3-7); the rest is the lump. The picture is probed, decoded in every
// form, and read once more as a font glyph.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/doom_images.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

namespace
{
const char* const PictureLumpNames[] = { "PICTURE", "AUTOPAGE", "E2END", "FONTLUMP" };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::UseFuzzPalette();
	if (size < 1) return 0;

	const uint8_t selector = data[0];
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad(PictureLumpNames[selector & 3], data + 1, size - 1);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("picture.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	const int lump = fileSystem.CheckNumForName(PictureLumpNames[selector & 3]);

	if (FImageSource* image = FImageSource::GetImage(lump, (selector & 4) != 0))
	{
		for (int conversion : { Conv_Normal, Conv_Luminance, Conv_KeepIndex0 })
		{
			TArray<uint8_t> pixels = image->GetPalettedPixels(conversion);
			if (pixels.Size() != unsigned(image->GetWidth() * image->GetHeight())) __builtin_trap();
		}
		FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
		(void)bitmap;
	}

	// Glyph sizes of -4 .. 27 around a stream at byte 8 of the lump.
	const int side = int(selector >> 3) - 4;
	FFontChar2* glyph = new FFontChar2(lump, 8, side, side + 1);
	TArray<uint8_t> glyphPixels = glyph->GetPalettedPixels(Conv_Normal);
	(void)glyphPixels;

	FImageSource::ClearImages();
	fileSystem.DeleteAll();
	return 0;
}
