// Pictures of every reader, stored packed as mods store them: deflated,
// bzip2, LZMA and XZ members of a PK3, and LZSS lumps of a WAD. Each must
// give the pixels it gives stored. The readers seek in their lumps (a PNG's
// reader skips chunks and comes back to its image data), and a deflated PNG
// stopped the level with "Cannot seek in decompressor stream".

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <webp/encode.h>
#include <zlib.h>

#include "filesystem/decompress.h"
#include "image_test_support.h"
#include "png_test_support.h"
#include "support/compressors.h"
#include "support/print_capture.h"
#include "textures/image.h"

using namespace imagetest;
using testsupport::putLE16;
using testsupport::putLE32;

namespace
{

struct Picture
{
	const char* name;
	std::vector<uint8_t> bytes;
};

// RGBA samples of a small picture with every channel varying.
std::vector<uint8_t> Samples(int width, int height, int channels)
{
	std::vector<uint8_t> samples;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			for (int c = 0; c < channels; c++) samples.push_back(uint8_t((x * 37 + y * 11 + c * 70) & 0xFF));
	return samples;
}

std::vector<uint8_t> Png(int width, int height, int colorType, bool interlaced, const std::vector<pngtest::Extra>& extras)
{
	const std::vector<uint8_t> stream = pngtest::EncodeImage(Samples(width, height, pngtest::Channels(colorType)),
		width, height, 8, colorType, interlaced, { 0, 1, 2, 3, 4 });
	// Small IDAT chunks, so that the reader walks from one to the next.
	return pngtest::BuildPNG(pngtest::IHDR(uint32_t(width), uint32_t(height), 8, uint8_t(colorType), interlaced ? 1 : 0),
		extras, stream, 64);
}

std::vector<uint8_t> PalettedPng()
{
	std::vector<uint8_t> palette, alpha;
	for (int i = 0; i < 256; i++)
	{
		palette.insert(palette.end(), { uint8_t(i), uint8_t(255 - i), uint8_t(i / 2) });
		alpha.push_back(i % 5 == 0 ? 0 : 255);
	}
	std::vector<uint8_t> grab;
	pngtest::PutBE32(grab, uint32_t(-3));
	pngtest::PutBE32(grab, 7);
	return Png(24, 20, 3, false, { { "PLTE", palette }, { "tRNS", alpha }, { "grAb", grab } });
}

// 16 bits a channel goes through the outside decoder.
std::vector<uint8_t> SixteenBitPng()
{
	std::vector<uint8_t> raw;
	for (int y = 0; y < 6; y++)
	{
		raw.push_back(0);
		for (int x = 0; x < 6; x++)
			for (int c = 0; c < 3; c++) raw.insert(raw.end(), { uint8_t(x * 40 + c), uint8_t(y * 30) });
	}
	return pngtest::BuildPNG(pngtest::IHDR(6, 6, 16, 2), {}, pngtest::Compress(raw));
}

std::vector<uint8_t> WebP()
{
	const std::vector<uint8_t> bgra = Samples(9, 7, 4);
	uint8_t* encoded = nullptr;
	const size_t size = WebPEncodeLosslessBGRA(bgra.data(), 9, 7, 9 * 4, &encoded);
	std::vector<uint8_t> file(encoded, encoded + size);
	WebPFree(encoded);
	return file;
}

// Uncompressed, 24 bits, rows bottom up.
std::vector<uint8_t> Tga()
{
	std::vector<uint8_t> file = { 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
	putLE16(file, 10);
	putLE16(file, 6);
	file.insert(file.end(), { 24, 0 });
	const std::vector<uint8_t> samples = Samples(10, 6, 3);
	file.insert(file.end(), samples.begin(), samples.end());
	return file;
}

// 24 bits, rows bottom up and padded to four bytes.
std::vector<uint8_t> Bmp()
{
	const int width = 5, height = 4, row = (width * 3 + 3) & ~3;
	std::vector<uint8_t> file = { 'B', 'M' };
	putLE32(file, uint32_t(54 + row * height));
	putLE32(file, 0);
	putLE32(file, 54);
	putLE32(file, 40);
	putLE32(file, width);
	putLE32(file, height);
	putLE16(file, 1);
	putLE16(file, 24);
	for (int i = 0; i < 6; i++) putLE32(file, 0);
	const std::vector<uint8_t> samples = Samples(width, height, 3);
	for (int y = 0; y < height; y++)
	{
		file.insert(file.end(), samples.begin() + y * width * 3, samples.begin() + (y + 1) * width * 3);
		file.resize(file.size() + size_t(row - width * 3), 0);
	}
	return file;
}

// A 2 x 2 picture of a four-colour table, the LZW codes written by hand:
// clear, 0, 1, 2, 3, end, in 3 bits each.
std::vector<uint8_t> Gif()
{
	std::vector<uint8_t> file = { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0 };
	file.insert(file.end(), { 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255 });
	file.insert(file.end(), { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
	file.insert(file.end(), { 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0 });
	uint32_t bits = 0;
	int count = 0;
	std::vector<uint8_t> codes;
	for (uint32_t code : { 4u, 0u, 1u, 2u, 3u, 5u })
	{
		bits |= code << count;
		count += 3;
		while (count >= 8)
		{
			codes.push_back(uint8_t(bits));
			bits >>= 8;
			count -= 8;
		}
	}
	if (count > 0) codes.push_back(uint8_t(bits));
	file.push_back(2);
	file.push_back(uint8_t(codes.size()));
	file.insert(file.end(), codes.begin(), codes.end());
	file.insert(file.end(), { 0, 0x3B });
	return file;
}

std::vector<Picture> Pictures()
{
	return {
		{ "paletted.png", PalettedPng() },
		{ "rgba.png", Png(13, 11, 6, true, {}) },
		{ "grey.png", Png(9, 9, 0, false, {}) },
		{ "deep.png", SixteenBitPng() },
		{ "picture.webp", WebP() },
		{ "picture.tga", Tga() },
		{ "picture.bmp", Bmp() },
		{ "picture.gif", Gif() },
		{ "patch.lmp", MakePatch(3, 4, { Column({ Post(0, { 1, 2, 3, 4 }) }), Column({ Post(1, { 5, 6 }) }),
						 Column({ Post(0, { 7 }), Post(2, { 8, 9 }) }) }, 1, 2) },
	};
}

// What a picture gives: its size and offsets, its true-colour pixels and
// its 8-bit texels; "" when it did not load.
std::string Describe(int lump)
{
	FImageSource* image = FImageSource::GetImage(lump, false);
	if (image == nullptr) return "";
	std::string text = std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) + " at " +
		std::to_string(image->GetLeftOffset()) + "," + std::to_string(image->GetTopOffset()) + "\n";
	int translucency = 0;
	FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal, &translucency);
	for (int y = 0; y < image->GetHeight(); y++)
		text.append(reinterpret_cast<const char*>(bitmap.GetPixels() + y * bitmap.GetPitch()), size_t(image->GetWidth() * 4));
	const TArray<uint8_t> texels = image->GetPalettedPixels(Conv_Normal);
	text.append(reinterpret_cast<const char*>(texels.Data()), texels.Size());
	return text;
}

using testsupport::Packing;

class PackedPictures : public ImageFixture
{
protected:
	// The pictures as members of a PK3 under graphics/, each packed with
	// `method`, or stored.
	bool MountZip(const std::vector<Picture>& pictures, const Packing* packing)
	{
		testsupport::ZipBuilder zip;
		for (const Picture& picture : pictures)
		{
			zip.raw(testsupport::PackedMember(std::string("graphics/") + picture.name, picture.bytes, packing));
		}
		std::vector<std::string> names = { folder.write("pictures.pk3", zip.build()).string() };
		return fileSystem.InitMultipleFiles(names);
	}

	// The pictures as LZSS lumps of a WAD: a name with the top bit of its
	// first letter set, the unpacked size in the directory.
	bool MountLzssWad(const std::vector<Picture>& pictures)
	{
		std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;
		for (size_t i = 0; i < pictures.size(); i++) lumps.emplace_back("PIC" + std::to_string(i), pictures[i].bytes);
		std::vector<std::string> names = { folder.write("pictures.wad", testsupport::LzssWad(lumps)).string() };
		return fileSystem.InitMultipleFiles(names);
	}
};

}

TEST_F(PackedPictures, EveryReaderGivesThePixelsItGivesStored)
{
	const std::vector<Picture> pictures = Pictures();
	ASSERT_TRUE(MountZip(pictures, nullptr));
	std::vector<std::string> stored;
	for (const Picture& picture : pictures)
	{
		stored.push_back(Describe(fileSystem.CheckNumForFullName((std::string("graphics/") + picture.name).c_str())));
		EXPECT_NE(stored.back(), "") << picture.name << " did not load stored";
	}
	Unmount();

	for (const Packing& packing : testsupport::ZipPackings)
	{
		SCOPED_TRACE(packing.name);
		PrintCapture capture;
		ASSERT_TRUE(MountZip(pictures, &packing));
		for (size_t i = 0; i < pictures.size(); i++)
		{
			const int lump = fileSystem.CheckNumForFullName((std::string("graphics/") + pictures[i].name).c_str());
			ASSERT_GE(lump, 0);
			EXPECT_EQ(Describe(lump), stored[i]) << pictures[i].name;
		}
		EXPECT_EQ(capture.Take(), "");
		Unmount();
	}

	SCOPED_TRACE("LZSS");
	ASSERT_TRUE(MountLzssWad(pictures));
	for (size_t i = 0; i < pictures.size(); i++)
	{
		EXPECT_EQ(Describe(fileSystem.CheckNumForName(("PIC" + std::to_string(i)).c_str())), stored[i])
			<< pictures[i].name;
	}
}
