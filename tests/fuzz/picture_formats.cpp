// The picture readers of their own formats (DDS, PCX, TGA, QOI, IMGO, WebP,
// stb_image's formats, start-up pages, ANM) over one lump, the ANM decoder
// over several frames, and the Build tile loader over one archive. The first
// byte picks the way in (bits 4-5: 0 picture, 1 ANM frames, 2 tile archive)
// and, for pictures, the lump's name (bits 0-2); the rest is the data.

#include <memory>
#include <string>
#include <vector>

#include "textures/anm_decoder.h"
#include "filesystem/filesystem.h"
#include "textures/build_tiles.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/texture_animator.h"
#include "textures/textures.h"
#include "fuzz/fuzz_palette.h"
#include "fuzz/fuzz_support.h"

namespace
{
const char* const FormatLumpNames[] = { "PICTURE", "STARTUP", "NOTCH", "NETNOTCH", "STARTUP0", "STRTBOT", "STRTLZ1", "PICTURE" };

void ReadPicture(const char* name, const uint8_t* data, size_t size)
{
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad(name, data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("picture.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return;
	if (FImageSource* image = FImageSource::GetImage(fileSystem.CheckNumForName(name), false))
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
}

void PlayAnimation(const uint8_t* data, size_t size)
{
	// The decoder works on the caller's copy, exactly as long as the data.
	const std::vector<uint8_t> copy(data, data + size);
	auto anim = std::make_unique<anim_t>();
	if (ANIM_LoadAnim(anim.get(), copy.data(), copy.size()) < 0) return;
	for (int frame : { 1, 3, 2, 8 })
	{
		ANIM_DrawFrame(anim.get(), frame);
	}
}

void LoadTiles(const uint8_t* data, size_t size)
{
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	TexMan.Init();
	TArray<uint8_t>& archive = TexMan.GetNewBuildTileData();
	archive.Resize(unsigned(size));
	if (size > 0) memcpy(archive.Data(), data, size);
	FRemapTable translation;
	translation.MakeIdentity();
	AddTiles("fuzz/", archive, &translation);
	for (int i = 0; i < TexMan.NumTextures(); i++)
	{
		FGameTexture* texture = TexMan.GetGameTexture(FTextureID(i));
		if (texture != nullptr && texture->GetTexture() != nullptr && texture->GetName().IndexOf("BTIL") >= 0)
		{
			TArray<uint8_t> pixels = texture->GetTexture()->Get8BitPixels(false);
			(void)pixels;
		}
	}
	texAnimator.DeleteAll();
	TexMan.DeleteAll();
	fileSystem.DeleteAll();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::UseFuzzPalette();
	if (size < 1) return 0;

	const uint8_t selector = data[0];
	switch ((selector >> 4) & 3)
	{
	case 0: ReadPicture(FormatLumpNames[selector & 7], data + 1, size - 1); break;
	case 1: PlayAnimation(data + 1, size - 1); break;
	default: LoadTiles(data + 1, size - 1); break;
	}
	return 0;
}
