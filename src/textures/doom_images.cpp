#include "textures/doom_images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "textures/palette.h"
#include "utility/md5.h"

namespace
{
uint16_t ReadU16(const uint8_t* p)
{
	return uint16_t(p[0] | (p[1] << 8));
}

int16_t ReadS16(const uint8_t* p)
{
	return int16_t(ReadU16(p));
}

uint32_t ReadU32(const uint8_t* p)
{
	return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The whole lump as bytes.
std::vector<uint8_t> ReadAll(FileSys::FileReader& reader)
{
	const int64_t length = reader.GetLength();
	std::vector<uint8_t> data(size_t(length > 0 ? length : 0));
	reader.Seek(0, SEEK_SET);
	const int64_t got = data.empty() ? 0 : reader.Read(data.data(), int64_t(data.size()));
	data.resize(size_t(got > 0 ? got : 0));
	return data;
}

// A copy of the palette remap that keeps index 0, for Conv_KeepIndex0.
struct KeepIndex0Remap
{
	uint8_t map[256];

	explicit KeepIndex0Remap(const uint8_t* source)
	{
		memcpy(map, source, sizeof(map));
		map[0] = 0;
	}
};

// Row-major bytes to column-major through a remap; bytes past count are fill.
void TransposeRows(uint8_t* out, const uint8_t* rows, size_t count, int width, int height, const uint8_t* remap,
	uint8_t fill)
{
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			const size_t source = size_t(y) * width + x;
			out[size_t(x) * height + y] = remap[source < count ? rows[source] : fill];
		}
	}
}

// The known greyscale alpha patches, by length and MD5 of the whole lump;
// sorted by length and ended by length -1.
struct AlphaPatchInfo
{
	int length;
	const char* md5;
};
const AlphaPatchInfo alphaPatches[] = {
	{ 18, "fb1472adb34ce1de7a40156d484dd3fc" },
	{ 10164, "3c8908619cd5b357de701a0c6b04f408" },
	{ -1, "" },
};
constexpr uint32_t LongestAlphaPatch = 10164;
} // namespace

void makeMD5(const void* block, size_t length, char* md5out)
{
	MD5Context md5;
	md5.Init();
	const uint8_t* bytes = static_cast<const uint8_t*>(block);
	// The context takes 32-bit lengths.
	while (length > 0)
	{
		const uint32_t chunk = length > 0x40000000u ? 0x40000000u : uint32_t(length);
		md5.Update(bytes, chunk);
		bytes += chunk;
		length -= chunk;
	}
	uint8_t digest[16];
	md5.Final(digest);
	for (int i = 0; i < 16; i++)
	{
		snprintf(md5out + i * 2, 3, "%02x", digest[i]);
	}
}

bool checkPatchForAlpha(const void* data, uint32_t length)
{
	if (length > LongestAlphaPatch)
	{
		return false;
	}
	char md5[33] = {};
	bool haveMD5 = false;
	for (const AlphaPatchInfo& entry : alphaPatches)
	{
		if (entry.length < 0)
		{
			break;
		}
		if (uint32_t(entry.length) != length)
		{
			continue;
		}
		if (!haveMD5)
		{
			makeMD5(data, length, md5);
			haveMD5 = true;
		}
		if (strcmp(md5, entry.md5) == 0)
		{
			return true;
		}
	}
	return false;
}

// ---------------------------------------------------------------------------
// Patches

FImageSource* PatchImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	const int64_t length = reader.GetLength();
	uint8_t header[8];
	reader.Seek(0, SEEK_SET);
	if (length < 13 || reader.Read(header, 8) != 8)
	{
		return nullptr;
	}
	const int width = ReadU16(header);
	const int height = ReadU16(header + 2);
	const int left = ReadS16(header + 4);
	const int top = ReadS16(header + 6);
	if (width < 1 || width > 2048 || height < 1 || height > 2048 || width >= length / 4 || abs(left) > 4095 ||
		abs(top) > 4095)
	{
		return nullptr;
	}
	const std::vector<uint8_t> data = ReadAll(reader);
	const int64_t size = int64_t(data.size());
	const int64_t directoryEnd = 8 + 4 * int64_t(width);
	// The column directory itself must lie inside the lump.
	if (size != length || directoryEnd > size)
	{
		return nullptr;
	}
	bool columnAfterDirectory = false;
	for (int x = 0; x < width; x++)
	{
		const uint32_t offset = ReadU32(data.data() + 8 + 4 * x);
		if (offset == directoryEnd)
		{
			columnAfterDirectory = true;
		}
		else if (offset >= uint64_t(size))
		{
			return nullptr;
		}
	}
	if (!columnAfterDirectory)
	{
		return nullptr;
	}
	const bool isAlpha = checkPatchForAlpha(data.data(), uint32_t(size));
	return new FPatchTexture(lump, width, height, left, top, isAlpha, data.data(), size);
}

FPatchTexture::FPatchTexture(int lump, int width, int height, int leftOffset, int topOffset, bool isAlpha,
	const uint8_t* data, int64_t size)
	: FImageSource(lump), isAlpha(isAlpha)
{
	Width = width;
	Height = height;
	DrawOffsetX = leftOffset;
	DrawOffsetY = topOffset;
	UsesGamePalette = !isAlpha;
	DetectBadPatches(data, size);
	if (!badPatch)
	{
		ReportDamage(data, size);
	}
}

void FPatchTexture::ReportDamage(const uint8_t* data, int64_t size)
{
	if (size < 8 + 4 * int64_t(Width))
	{
		return;
	}
	for (int x = 0; x < Width; x++)
	{
		int64_t post = ReadU32(data + 8 + 4 * x);
		while (post < size - 3 && data[post] != 255)
		{
			if (post + 3 + data[post + 1] > size)
			{
				const char* name = fileSystem.GetFileShortName(LumpNumber);
				Printf("Patch %s is damaged: column %d runs past the end of the lump\n", name != nullptr ? name : "",
					x);
				return;
			}
			post += data[post + 1] + 4;
		}
	}
}

void FPatchTexture::DetectBadPatches(const uint8_t* data, int64_t size)
{
	if (size < int64_t(Width) * Height / 2)
	{
		return;
	}
	if (size < 8 + 4 * int64_t(Width) || ReadU16(data + 2) != 256)
	{
		return;
	}
	for (int x = 0; x < Width; x++)
	{
		const uint32_t offset = ReadU32(data + 8 + 4 * x);
		if (int64_t(offset) + 261 > size)
		{
			return;
		}
		if (data[offset] != 0 || data[offset + 1] != 0 || data[offset + 260] != 255)
		{
			return;
		}
	}
	badPatch = true;
	DrawOffsetX = 0;
	DrawOffsetY = 0;
	Masked = false;
}

PalettedPixelBuffer FPatchTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	const uint8_t* remap = SelectPaletteRemap(conversion == Conv_Luminance, isAlpha);
	KeepIndex0Remap keep(remap);
	if (conversion == Conv_KeepIndex0 && remap == GPalette.IndexRemap)
	{
		remap = keep.map;
	}
	PalettedPixelBuffer result(size_t(Width) * Height);
	uint8_t* out = result.Data();
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	const uint8_t* data = lumpData.bytes();
	const int64_t size = int64_t(lumpData.size());
	// The lump was checked when the image was made; a lump that shrank since
	// gives a transparent picture rather than a read past its end.
	if (size < 8 + 4 * int64_t(Width))
	{
		return result;
	}

	if (badPatch)
	{
		for (int x = 0; x < Width; x++)
		{
			const int64_t start = int64_t(ReadU32(data + 8 + 4 * x)) + 3;
			const int64_t available = size - start;
			const int count = available <= 0 ? 0 : available < Height ? int(available) : Height;
			uint8_t* column = out + size_t(x) * Height;
			for (int y = 0; y < count; y++)
			{
				column[y] = remap[data[start + y]];
			}
		}
		return result;
	}

	for (int x = 0; x < Width; x++)
	{
		int64_t post = ReadU32(data + 8 + 4 * x);
		if (post >= size - 3)
		{
			continue;
		}
		uint8_t* column = out + size_t(x) * Height;
		int top = -1;
		while (data[post] != 255)
		{
			const int delta = data[post];
			const int count = data[post + 1];
			// Posts that do not start below the previous one continue below it,
			// which lets tall patches pass row 255.
			top = delta > top ? delta : top + delta;
			int copy = count < Height - top ? count : Height - top;
			const int64_t available = size - (post + 3);
			if (copy > available)
			{
				copy = int(available);
			}
			const uint8_t* source = data + post + 3;
			for (int i = 0; i < copy; i++)
			{
				column[top + i] = remap[source[i]];
			}
			post += count + 4;
			if (post >= size - 3)
			{
				break;
			}
		}
	}
	return result;
}

int FPatchTexture::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	if (isAlpha)
	{
		// The Conv_Normal pixels of an alpha patch are the palette indices
		// nearest to each grey level; the luminance colours turn them back.
		return CopyTranslatedPixels(bmp, GPalette.LuminanceTable.TargetColors, frame);
	}
	return FImageSource::CopyPixels(bmp, conversion, frame);
}

// ---------------------------------------------------------------------------
// Flats

FImageSource* FlatImage_TryCreate(FileSys::FileReader& /*reader*/, int lump)
{
	return new FFlatTexture(lump);
}

FFlatTexture::FFlatTexture(int lump) : FImageSource(lump)
{
	int side;
	switch (fileSystem.FileLength(lump))
	{
	case 64: side = 8; break;
	case 256: side = 16; break;
	case 1024: side = 32; break;
	case 16384: side = 128; break;
	case 65536: side = 256; break;
	default: side = 64; break;
	}
	Width = Height = side;
	UsesGamePalette = true;
	Masked = false;
	Translucency = 0;
}

PalettedPixelBuffer FFlatTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	const size_t count = size_t(Width) * Height;
	PalettedPixelBuffer result(count);
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	// A short flat is padded with colour 187, as the game has always shown
	// them.
	TransposeRows(result.Data(), lumpData.bytes(), lumpData.size() < count ? size_t(lumpData.size()) : count, Width,
		Height, SelectPaletteRemap(conversion == Conv_Luminance, false), 187);
	return result;
}

// ---------------------------------------------------------------------------
// Raw pages

bool CheckIfRaw(FileSys::FileReader& reader, int desiredSize)
{
	if (reader.GetLength() != desiredSize)
	{
		return false;
	}
	const std::vector<uint8_t> data = ReadAll(reader);
	if (int64_t(data.size()) != desiredSize || data.size() < 8)
	{
		return data.size() == size_t(desiredSize);
	}
	const int height = ReadU16(data.data() + 2);
	const int width = ReadS16(data.data());
	if (height < 1 || height > 509 || width < 1 || width > 15996)
	{
		return true;
	}
	const int64_t directoryEnd = 8 + 4 * int64_t(width);
	if (directoryEnd > int64_t(data.size()))
	{
		return true;
	}
	for (int x = 0; x < width; x++)
	{
		if (ReadU32(data.data() + 8 + 4 * x) != directoryEnd)
		{
			return true;
		}
	}
	return false;
}

FImageSource* RawPageImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	return CheckIfRaw(reader, 64000) ? new FRawPageTexture(lump) : nullptr;
}

FRawPageTexture::FRawPageTexture(int lump) : FImageSource(lump)
{
	Width = 320;
	Height = 200;
	const char* name = fileSystem.GetFileShortName(lump);
	if (name != nullptr && strncasecmp(name, "E2END", 8) == 0)
	{
		// The page has its own palette; without a usable one it falls back to
		// the game palette for true colour, but its indices are still not the
		// game palette's.
		const int palette = fileSystem.CheckNumForName("E2PAL");
		paletteLump = palette >= 0 && fileSystem.FileLength(palette) >= 768 ? palette : -1;
		UsesGamePalette = false;
	}
	else
	{
		UsesGamePalette = true;
	}
}

PalettedPixelBuffer FRawPageTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * Height);
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	TransposeRows(result.Data(), lumpData.bytes(), size_t(lumpData.size()), Width, Height,
		SelectPaletteRemap(conversion == Conv_Luminance, false), 0);
	return result;
}

int FRawPageTexture::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	if (paletteLump < 0)
	{
		return FImageSource::CopyPixels(bmp, conversion, frame);
	}
	const FileSys::FileData paletteData = fileSystem.ReadFile(paletteLump);
	if (paletteData.size() < 768)
	{
		return FImageSource::CopyPixels(bmp, conversion, frame);
	}
	PalEntry palette[256];
	for (int i = 0; i < 256; i++)
	{
		const uint8_t* rgb = paletteData.bytes() + i * 3;
		palette[i] = PalEntry(255, rgb[0], rgb[1], rgb[2]);
	}
	const size_t count = size_t(Width) * Height;
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	std::vector<uint8_t> page(count, 0);
	memcpy(page.data(), lumpData.bytes(), lumpData.size() < count ? size_t(lumpData.size()) : count);
	bmp->CopyPixelData(0, 0, page.data(), Width, Height, 1, Width, 0, palette);
	return 0;
}

// ---------------------------------------------------------------------------
// Automap page and empty pictures

FImageSource* AutomapImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	if (reader.GetLength() < 320 || !fileSystem.CheckFileName(lump, "AUTOPAGE"))
	{
		return nullptr;
	}
	return new FAutomapTexture(lump);
}

FAutomapTexture::FAutomapTexture(int lump) : FImageSource(lump)
{
	Width = 320;
	Height = uint16_t(fileSystem.FileLength(lump) / 320);
	UsesGamePalette = true;
}

PalettedPixelBuffer FAutomapTexture::CreatePalettedPixels(int conversion, int /*frame*/)
{
	PalettedPixelBuffer result(size_t(Width) * Height);
	const FileSys::FileData lumpData = fileSystem.ReadFile(LumpNumber);
	TransposeRows(result.Data(), lumpData.bytes(), size_t(lumpData.size()), Width, Height,
		SelectPaletteRemap(conversion == Conv_Luminance, false), 0);
	return result;
}

FImageSource* EmptyImage_TryCreate(FileSys::FileReader& reader, int lump)
{
	uint8_t data[8];
	reader.Seek(0, SEEK_SET);
	if (reader.GetLength() != 8 || reader.Read(data, 8) != 8)
	{
		return nullptr;
	}
	for (uint8_t byte : data)
	{
		if (byte != 0)
		{
			return nullptr;
		}
	}
	return new FEmptyTexture(lump);
}

FEmptyTexture::FEmptyTexture(int lump) : FImageSource(lump)
{
	Width = 1;
	Height = 1;
	UsesGamePalette = true;
}

PalettedPixelBuffer FEmptyTexture::CreatePalettedPixels(int /*conversion*/, int /*frame*/)
{
	static const uint8_t transparent = 0;
	PalettedPixelBuffer result;
	result.Borrow(&transparent, 1);
	return result;
}

FImageSource* CreateEmptyTexture()
{
	return new FEmptyTexture(0);
}

// ---------------------------------------------------------------------------
// Font glyphs

FFontChar2::FFontChar2(int fontLump, int sourcePos, int width, int height, int leftOffset, int topOffset)
	: FImageSource(-1), fontLump(fontLump), sourcePos(sourcePos)
{
	if (!IsValidImageSize(width, height))
	{
		// The font loaders refuse such glyphs first; this keeps a lump that
		// slipped through from sizing a buffer by a negative or huge product.
		corrupt = true;
		width = height = 0;
	}
	Width = width;
	Height = height;
	DrawOffsetX = leftOffset;
	DrawOffsetY = topOffset;
}

PalettedPixelBuffer FFontChar2::CreatePalettedPixels(int /*conversion*/, int /*frame*/)
{
	const size_t count = size_t(Width) * Height;
	PalettedPixelBuffer result(count);
	if (corrupt)
	{
		const char* name = fontLump >= 0 && fontLump < fileSystem.GetNumEntries() ? fileSystem.GetFileShortName(fontLump)
																				 : nullptr;
		Printf("The font %s is corrupt\n", name != nullptr ? name : "");
		return result;
	}
	if (count == 0 || fontLump < 0 || fontLump >= fileSystem.GetNumEntries())
	{
		return result;
	}
	const FileSys::FileData lumpData = fileSystem.ReadFile(fontLump);
	const uint8_t* data = lumpData.bytes();
	const size_t size = size_t(lumpData.size());
	if (size < 4)
	{
		return result;
	}
	int highest = 255;
	bool rle = true;
	if (data[3] == 0x1A)
	{
		// BMF: byte 16 holds the palette size.
		if (size < 17)
		{
			return result;
		}
		highest = data[16] - 1;
		rle = false;
	}
	else if (data[3] == '2')
	{
		// FON2: byte 10 holds the highest colour index.
		if (size < 11)
		{
			return result;
		}
		highest = data[10];
	}
	if (highest < 0)
	{
		highest = 0;
	}
	if (sourcePos < 0 || size_t(sourcePos) >= size)
	{
		return result;
	}

	uint8_t* out = result.Data();
	const int width = Width;
	const int height = Height;
	size_t written = 0;
	auto put = [&](uint8_t value) {
		const size_t x = written % size_t(width);
		const size_t y = written / size_t(width);
		out[x * height + y] = value > highest ? uint8_t(highest) : value;
		written++;
	};
	size_t pos = size_t(sourcePos);
	if (!rle)
	{
		while (written < count && pos < size)
		{
			put(data[pos++]);
		}
		return result;
	}
	// A run that passes the end of the lump or of the glyph ends the glyph;
	// what it could not reach stays transparent.
	while (written < count && pos < size)
	{
		const int code = int8_t(data[pos++]);
		if (code >= 0)
		{
			const size_t run = size_t(code) + 1;
			size_t n = 0;
			while (n < run && written < count && pos < size)
			{
				put(data[pos++]);
				n++;
			}
			if (n < run)
			{
				break;
			}
		}
		else if (code != -128)
		{
			if (pos >= size)
			{
				break;
			}
			const uint8_t value = data[pos++];
			const size_t run = size_t(1 - code);
			size_t n = 0;
			while (n < run && written < count)
			{
				put(value);
				n++;
			}
			if (n < run)
			{
				break;
			}
		}
	}
	return result;
}

int FFontChar2::CopyPixels(FBitmap* bmp, int conversion, int frame)
{
	if (conversion == Conv_Luminance)
	{
		conversion = Conv_Normal;
	}
	PalettedPixelBuffer pixels = CreatePalettedPixels(conversion, frame);
	if (Width > 0 && Height > 0 && pixels.Count >= size_t(Width) * Height)
	{
		bmp->CopyPixelData(0, 0, pixels.Pixels, Width, Height, Height, 1, 0,
			sourcePalette != nullptr ? sourcePalette : GPalette.GameColors);
	}
	return 0;
}
