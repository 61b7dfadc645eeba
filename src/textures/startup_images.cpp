#include "textures/startup_images.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "filesystem/filesystem.h"
#include "textures/doom_images.h"
#include "textures/palette.h"

FStartupPalette StartupPalette;

namespace
{
constexpr int StartupPageSize = 153648;
constexpr int StartupPaletteBytes = 48;
constexpr int StartupWidth = 640;
constexpr int StartupHeight = 480;
constexpr int StartupPlaneBytes = StartupWidth / 8 * StartupHeight;
constexpr int BackgroundOffset = 18240;
constexpr int BackgroundBytes = 30400;
constexpr int BackgroundPageOffset = 13120;
constexpr uint8_t BackgroundFill = 240;

struct StartupPiece
{
	const char* Name;
	int Width;
	int Height;
};
const StartupPiece startupPieces[] = {
	{ "STRTPA1", 32, 64 },
	{ "STRTPB1", 32, 64 },
	{ "STRTPC1", 32, 64 },
	{ "STRTPD1", 32, 64 },
	{ "STRTLZ1", 16, 16 },
	{ "STRTLZ2", 16, 16 },
	{ "STRTBOT", 48, 48 },
};

// Row-major values to column-major texels through a map; values past count
// are 0.
void TransposeThrough(uint8_t* out, const uint8_t* values, size_t count, int width, int height, const uint8_t* map)
{
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const size_t source = size_t(y) * size_t(width) + size_t(x);
			out[size_t(x) * size_t(height) + size_t(y)] = map[source < count ? values[source] : 0];
		}
	}
}

// The start-up images hold game-palette indices, drawn through the palette's
// remap like every other paletted picture.
const uint8_t* StartupRemap(int conversion)
{
	return SelectPaletteRemap(conversion == Conv_Luminance, false);
}

// The page's 640 x 480 colour numbers 0-15 from its four bit planes.
std::vector<uint8_t> PlanarToChunky(const FileSys::FileData& lumpData)
{
	std::vector<uint8_t> values(size_t(StartupWidth) * StartupHeight, 0);
	if (lumpData.size() < uint64_t(StartupPageSize))
	{
		return values;
	}
	const uint8_t* planes = lumpData.bytes() + StartupPaletteBytes;
	for (int y = 0; y < StartupHeight; y++)
	{
		for (int group = 0; group < StartupWidth / 8; group++)
		{
			const size_t byteIndex = size_t(y) * (StartupWidth / 8) + size_t(group);
			for (int k = 0; k < 8; k++)
			{
				int value = 0;
				for (int plane = 0; plane < 4; plane++)
				{
					value |= ((planes[size_t(plane) * StartupPlaneBytes + byteIndex] >> (7 - k)) & 1) << plane;
				}
				values[size_t(y) * StartupWidth + size_t(group) * 8 + size_t(k)] = uint8_t(value);
			}
		}
	}
	return values;
}
} // namespace

class FStartupTexture : public FImageSource
{
public:
	explicit FStartupTexture(int lump);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

class FNotchTexture : public FImageSource
{
public:
	FNotchTexture(int lump, int width, int height);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;
};

class FStrifeStartupBackground : public FImageSource
{
public:
	explicit FStrifeStartupBackground(int lump);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
};

class FStrifeStartupTexture : public FImageSource
{
public:
	FStrifeStartupTexture(int lump, int width, int height);
	PalettedPixelBuffer CreatePalettedPixels(int conversion, int frame = 0) override;
};

class FStartScreenTexture : public FImageSource
{
public:
	explicit FStartScreenTexture(FBitmap& bitmap);
	int CopyPixels(FBitmap* bmp, int conversion, int frame = 0) override;

private:
	FBitmap& Source;
};

FImageSource* StartupPageImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	if (fileSystem.CheckFileName(lump, "STARTUP"))
	{
		return CheckIfRaw(reader, StartupPageSize) ? new FStartupTexture(lump) : nullptr;
	}
	if (fileSystem.CheckFileName(lump, "NOTCH"))
	{
		return CheckIfRaw(reader, 16 * 23 / 2) ? new FNotchTexture(lump, 16, 23) : nullptr;
	}
	if (fileSystem.CheckFileName(lump, "NETNOTCH"))
	{
		return CheckIfRaw(reader, 4 * 16 / 2) ? new FNotchTexture(lump, 4, 16) : nullptr;
	}
	if (fileSystem.CheckFileName(lump, "STARTUP0"))
	{
		return CheckIfRaw(reader, 64000) ? new FStrifeStartupBackground(lump) : nullptr;
	}
	for (const StartupPiece& piece : startupPieces)
	{
		if (fileSystem.CheckFileName(lump, piece.Name))
		{
			return CheckIfRaw(reader, piece.Width * piece.Height) ? new FStrifeStartupTexture(lump, piece.Width, piece.Height)
																  : nullptr;
		}
	}
	return nullptr;
}

FStartupTexture::FStartupTexture(int lump) : FImageSource(lump)
{
	Width = StartupWidth;
	Height = StartupHeight;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
	const FileSys::FileData lumpData = fileSystem.ReadFile(lump);
	uint8_t colors[StartupPaletteBytes] = {};
	memcpy(colors, lumpData.bytes(), lumpData.size() < uint64_t(StartupPaletteBytes) ? size_t(lumpData.size()) : size_t(StartupPaletteBytes));
	for (int i = 0; i < 16; i++)
	{
		uint8_t rgb[3];
		for (int c = 0; c < 3; c++)
		{
			const uint8_t component = colors[i * 3 + c];
			rgb[c] = uint8_t((component << 2) | (component >> 4));
		}
		StartupPalette.Colors[i] = PalEntry(255, rgb[0], rgb[1], rgb[2]);
		StartupPalette.Indices[i] = uint8_t(paletteMatcher.PickColor(rgb[0], rgb[1], rgb[2]));
	}
}

PalettedPixelBuffer FStartupTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	std::vector<uint8_t> values = PlanarToChunky(fileSystem.ReadFile(LumpNumber));
	for (uint8_t& value : values)
	{
		value = StartupPalette.Indices[value];
	}
	TransposeThrough(result.Data(), values.data(), values.size(), Width, Height, StartupRemap(conversion));
	return result;
}

int FStartupTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	if (bmp->GetPixels() == nullptr || bmp->GetWidth() < Width || bmp->GetHeight() < Height)
	{
		return 0;
	}
	const std::vector<uint8_t> values = PlanarToChunky(fileSystem.ReadFile(LumpNumber));
	for (int y = 0; y < Height; y++)
	{
		auto* row = reinterpret_cast<PalEntry*>(bmp->GetPixels() + size_t(y) * size_t(bmp->GetPitch()));
		for (int x = 0; x < Width; x++)
		{
			row[x] = StartupPalette.Colors[values[size_t(y) * size_t(Width) + size_t(x)]];
		}
	}
	return 0;
}

FNotchTexture::FNotchTexture(int lump, int width, int height) : FImageSource(lump)
{
	Width = width;
	Height = height;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

PalettedPixelBuffer FNotchTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	std::vector<uint8_t> values(size_t(Width) * size_t(Height), 0);
	for (size_t i = 0; i < values.size() && i / 2 < size_t(lumpData.size()); i++)
	{
		const uint8_t byte = lumpData.bytes()[i / 2];
		values[i] = StartupPalette.Indices[(i & 1) ? byte & 15 : byte >> 4];
	}
	TransposeThrough(result.Data(), values.data(), values.size(), Width, Height, StartupRemap(conversion));
	return result;
}

int FNotchTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	if (bmp->GetPixels() == nullptr || bmp->GetWidth() < Width || bmp->GetHeight() < Height)
	{
		return 0;
	}
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	const size_t bytes = std::min<size_t>(size_t(Width) * size_t(Height) / 2, size_t(lumpData.size()));
	for (size_t i = 0; i < bytes; i++)
	{
		for (int half = 0; half < 2; half++)
		{
			const size_t pixel = i * 2 + size_t(half);
			const uint8_t value = half == 0 ? lumpData.bytes()[i] >> 4 : lumpData.bytes()[i] & 15;
			auto* row = reinterpret_cast<PalEntry*>(bmp->GetPixels() + pixel / size_t(Width) * size_t(bmp->GetPitch()));
			row[pixel % size_t(Width)] = StartupPalette.Colors[value];
		}
	}
	return 0;
}

FStrifeStartupBackground::FStrifeStartupBackground(int lump) : FImageSource(lump)
{
	Width = 320;
	Height = 200;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

PalettedPixelBuffer FStrifeStartupBackground::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	std::vector<uint8_t> page(size_t(Width) * size_t(Height), BackgroundFill);
	if (lumpData.size() >= uint64_t(BackgroundOffset + BackgroundBytes))
	{
		memcpy(page.data() + BackgroundPageOffset, lumpData.bytes() + BackgroundOffset, BackgroundBytes);
	}
	TransposeThrough(result.Data(), page.data(), page.size(), Width, Height, StartupRemap(conversion));
	return result;
}

FStrifeStartupTexture::FStrifeStartupTexture(int lump, int width, int height) : FImageSource(lump)
{
	Width = width;
	Height = height;
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

PalettedPixelBuffer FStrifeStartupTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * size_t(Height));
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	TransposeThrough(result.Data(), lumpData.bytes(), size_t(lumpData.size()), Width, Height, StartupRemap(conversion));
	return result;
}

FStartScreenTexture::FStartScreenTexture(FBitmap& bitmap) : FImageSource(-1), Source(bitmap)
{
	Width = bitmap.GetWidth();
	Height = bitmap.GetHeight();
	Masked = true;
	Translucency = -1;
	UsesGamePalette = false;
}

int FStartScreenTexture::CopyPixels(FBitmap* bmp, int /*conversion*/, int /*frame*/)
{
	if (Source.GetPixels() != nullptr)
	{
		bmp->CopyPixelDataRGB(0, 0, Source.GetPixels(), Width, Height, 4, Source.GetPitch(), 0, cBGRA);
	}
	return 0;
}

FImageSource* CreateStartScreenTexture(FBitmap& bitmap)
{
	return new FStartScreenTexture(bitmap);
}
