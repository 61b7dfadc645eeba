// WebP pictures through libwebp, with the engine's grAb offsets chunk.

#include <cstdio>
#include <cstring>
#include <vector>

#include <webp/decode.h>
#include <webp/demux.h>

#include "filesystem/filesystem.h"
#include "textures/image.h"
#include "textures/picture_reading.h"
#include "utility/printf.h"

class FWebPTexture : public FImageSource
{
public:
	FWebPTexture(int lump, int width, int height, int xoffset, int yoffset);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

FImageSource* WebPImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	uint8_t header[12];
	reader.Seek(0, SEEK_SET);
	if (reader.Read(header, 12) != 12 || memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WEBP", 4) != 0)
	{
		return nullptr;
	}
	const std::vector<uint8_t> data = ReadWholePicture(reader);
	int width = 0, height = 0;
	if (!WebPGetInfo(data.data(), data.size(), &width, &height))
	{
		return nullptr;
	}
	if (!IsValidImageSize(width, height))
	{
		Printf(PRINT_HIGH, "WebP image %s has an unsupported size (%d x %d)\n", fileSystem.GetFileFullName(lump), width,
			height);
		return nullptr;
	}
	int xoffset = 0, yoffset = 0;
	const WebPData webpData = { data.data(), data.size() };
	if (WebPDemuxer* demuxer = WebPDemux(&webpData))
	{
		WebPChunkIterator chunk;
		if (WebPDemuxGetChunk(demuxer, "grAb", 1, &chunk))
		{
			// Both offsets are unsigned 16-bit: 0xFFFF is 65535.
			if (chunk.chunk.size >= 4)
			{
				xoffset = PictureU16(chunk.chunk.bytes);
				yoffset = PictureU16(chunk.chunk.bytes + 2);
			}
			WebPDemuxReleaseChunkIterator(&chunk);
		}
		WebPDemuxDelete(demuxer);
	}
	return new FWebPTexture(lump, width, height, xoffset, yoffset);
}

FWebPTexture::FWebPTexture(int lump, int width, int height, int xoffset, int yoffset) : FImageSource(lump)
{
	Width = width;
	Height = height;
	DrawOffsetX = xoffset;
	DrawOffsetY = yoffset;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

int FWebPTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	// The picture may hold translucent pixels, so the translucency is left
	// to the caller's scan (-1) whatever the decode gives.
	if (bmp->GetPixels() == nullptr)
	{
		return -1;
	}
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	WebPDecoderConfig config;
	if (!WebPInitDecoderConfig(&config))
	{
		return -1;
	}
	config.output.colorspace = MODE_BGRA;
	config.output.is_external_memory = 1;
	config.output.u.RGBA.rgba = bmp->GetPixels();
	config.output.u.RGBA.stride = bmp->GetPitch();
	config.output.u.RGBA.size = size_t(bmp->GetHeight()) * size_t(bmp->GetPitch());
	if (WebPDecode(lumpData.bytes(), size_t(lumpData.size()), &config) != VP8_STATUS_OK)
	{
		// A decode that failed half-way leaves no part picture behind.
		bmp->Zero();
	}
	WebPFreeDecBuffer(&config.output);
	return -1;
}

PalettedPixelBuffer FWebPTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	return PalettedFromTrueColor(*this, conversion);
}
