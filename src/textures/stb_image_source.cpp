// Pictures in general formats (JPEG, PNG of every depth, BMP, GIF, Softimage
// PIC, PSD) read through stb_image. This is the one translation unit that
// holds stb_image's code.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/picture_reading.h"
#include "utility/printf.h"

// Formats with a reliable signature only: stb's TGA reader would claim lumps
// that are patches or flats.
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_PIC
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Texture sizes are 16-bit; the size rule then narrows this further.
#define STBI_MAX_DIMENSIONS 65535
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace
{
int ReadCallback(void* user, char* data, int size)
{
	const int64_t got = static_cast<FileSys::FileReader*>(user)->Read(data, size);
	return got > 0 ? int(got) : 0;
}

void SkipCallback(void* user, int count)
{
	static_cast<FileSys::FileReader*>(user)->Seek(count, SEEK_CUR);
}

int EndCallback(void* user)
{
	const FileSys::FileReader* reader = static_cast<FileSys::FileReader*>(user);
	return reader->Tell() >= reader->GetLength();
}

const stbi_io_callbacks ReaderCallbacks = { ReadCallback, SkipCallback, EndCallback };

// stb_image decodes the whole size a header claims, reading zeros past the
// data's end, so a few bytes that claim a large picture cost memory and time
// in proportion to the claim. These are the most pixels each format's bytes
// can hold, each above what any real file reaches: BMP is stored uncompressed
// (stb reads no run-length BMP), a bit a pixel at least; PSD's runs repeat a
// byte 128 times for two; a progressive JPEG codes every 8 x 8 block in its
// DC scan in a bit at least; PNG's deflate expands 1,032 times at most, a bit
// a pixel; a GIF's canvas may reach past its frames, and a Softimage PIC's
// runs are 65,535 pixels long.
int64_t MostPixelsPerByte(FileSys::FileReader& reader)
{
	uint8_t head[4] = {};
	reader.Seek(0, SEEK_SET);
	reader.Read(head, sizeof(head));
	if (head[0] == 'B' && head[1] == 'M') return 8;
	if (memcmp(head, "8BPS", 4) == 0) return 64;
	if (head[0] == 0xFF && head[1] == 0xD8) return 512;
	if (memcmp(head, "\x89PNG", 4) == 0) return 8 * 1032;
	return 16384;
}

// stb_image grows its buffer for a PNG's image data to what a chunk claims
// before reading it, so a chunk claiming more bytes than the lump holds
// costs that much memory; such a chunk is one no file holds.
bool PngChunksFit(FileSys::FileReader& reader)
{
	uint8_t signature[8] = {};
	reader.Seek(0, SEEK_SET);
	if (reader.Read(signature, 8) != 8 || memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0) return true;
	const int64_t size = reader.GetLength();
	int64_t at = 8;
	while (at + 8 <= size)
	{
		uint8_t header[8];
		reader.Seek(at, SEEK_SET);
		if (reader.Read(header, 8) != 8) return true;
		const int64_t length = int64_t(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3];
		// The chunk's data after its length and type; its check may be cut.
		if (length > size - at - 8) return false;
		if (memcmp(header + 4, "IEND", 4) == 0) return true;
		at += 12 + length;
	}
	return true;
}
} // namespace

class FStbTexture : public FImageSource
{
public:
	FStbTexture(int lump, int width, int height);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

FImageSource* StbImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	reader.Seek(0, SEEK_SET);
	int width = 0, height = 0, components = 0;
	if (!stbi_info_from_callbacks(&ReaderCallbacks, &reader, &width, &height, &components))
	{
		return nullptr;
	}
	if (!IsValidImageSize(width, height))
	{
		Printf(PRINT_HIGH, "Image %s has an unsupported size (%d x %d)\n", fileSystem.GetFileFullName(lump), width, height);
		return nullptr;
	}
	if (!PngChunksFit(reader))
	{
		Printf(PRINT_HIGH, "Image %s has a PNG chunk longer than the bytes after it\n", fileSystem.GetFileFullName(lump));
		return nullptr;
	}
	const int64_t bytes = reader.GetLength();
	if (int64_t(width) * height > bytes * MostPixelsPerByte(reader))
	{
		Printf(PRINT_HIGH, "Image %s claims %d x %d pixels, more than its %lld bytes can hold\n",
			fileSystem.GetFileFullName(lump), width, height, (long long)bytes);
		return nullptr;
	}
	return new FStbTexture(lump, width, height);
}

FStbTexture::FStbTexture(int lump, int width, int height) : FImageSource(lump)
{
	Width = width;
	Height = height;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

int FStbTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	FileSys::FileReader reader = fileSystem.OpenFileReader(LumpNumber, FileSys::READERKIND_WINDOW, 0);
	if (!reader.isOpen())
	{
		return -1;
	}
	int width = 0, height = 0, components = 0;
	stbi_uc* pixels = stbi_load_from_callbacks(&ReaderCallbacks, &reader, &width, &height, &components, 4);
	if (pixels != nullptr)
	{
		bmp->CopyPixelDataRGB(0, 0, pixels, width, height, 4, width * 4, 0, cRGBA);
		stbi_image_free(pixels);
	}
	return -1;
}

PalettedPixelBuffer FStbTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	return PalettedFromTrueColor(*this, conversion);
}
