// The image registry and the Doom picture formats, on hand-made lumps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/print_capture.h"
#include "textures/color_tables.h"
#include "textures/doom_images.h"
#include "textures/image.h"
#include "textures/palette.h"
#include "textures/image_test_support.h"

using namespace imagetest;

namespace
{
using ImageRegistry = ImageFixture;
using DoomPictures = ImageFixture;

// The 8-bit texel at (x, y) of a column-major picture.
uint8_t Texel(const TArray<uint8_t>& pixels, int height, int x, int y)
{
	return pixels[unsigned(x * height + y)];
}
} // namespace

TEST_F(ImageRegistry, LookupRules)
{
	ASSERT_TRUE(Mount({ { "ZEROS", std::vector<uint8_t>(4096, 0) }, { "HELLO", { 'h', 'e', 'l', 'l', 'o' } } }));
	const unsigned before = FImageSource::RegistrySize();
	EXPECT_EQ(FImageSource::GetImage(-1, false), nullptr);
	EXPECT_EQ(FImageSource::GetImage(-1, true), nullptr);
	EXPECT_EQ(FImageSource::RegistrySize(), before) << "lump -1 leaves the registry alone";
	EXPECT_EQ(FImageSource::GetImage(fileSystem.GetNumEntries(), true), nullptr) << "beyond the last lump";

	// A lump of zeros is only a flat where a flat is expected.
	const int zeros = Lump("ZEROS");
	EXPECT_EQ(FImageSource::GetImage(zeros, false), nullptr);
	FImageSource* flat = FImageSource::GetImage(zeros, true);
	ASSERT_NE(dynamic_cast<FFlatTexture*>(flat), nullptr);
	EXPECT_EQ(flat->GetWidth(), 64);
	EXPECT_EQ(flat->GetHeight(), 64);
	EXPECT_EQ(FImageSource::GetImage(zeros, true), flat) << "the second request gets the same object";
	EXPECT_EQ(FImageSource::GetImage(zeros, false), flat) << "once made, the image stays whatever is asked";
	EXPECT_GT(FImageSource::RegistrySize(), unsigned(zeros));

	// Nothing is stored for a lump no probe takes, so a later request with
	// other wishes probes again.
	const int hello = Lump("HELLO");
	EXPECT_EQ(FImageSource::GetImage(hello, false), nullptr);
	EXPECT_EQ(FImageSource::ImageForLump[unsigned(hello)], nullptr);
	EXPECT_NE(dynamic_cast<FFlatTexture*>(FImageSource::GetImage(hello, true)), nullptr);

	// Image numbers count from 1 after a reset.
	FImageSource::ClearImages();
	EXPECT_EQ(FImageSource::RegistrySize(), 0u);
	EXPECT_EQ(FImageSource::GetImage(zeros, true)->GetImageNumber(), 1);
}

TEST_F(ImageRegistry, PrecacheSharesOneDecodedCopy)
{
	std::vector<uint8_t> flatData(64);
	for (int i = 0; i < 64; i++) flatData[size_t(i)] = uint8_t(i + 1);
	ASSERT_TRUE(Mount({ { "SMALL", flatData } }));
	FImageSource* image = FImageSource::GetImage(Lump("SMALL"), true);
	ASSERT_NE(image, nullptr);
	const FBitmap reference = image->GetCachedBitmap(nullptr, Conv_Normal);

	FImageSource::BeginPrecaching();
	for (int i = 0; i < 3; i++) FImageSource::RegisterForPrecache(image, true);
	FImageSource::RegisterForPrecache(nullptr, true);
	FImageSource::RegisterForPrecache(image, false);
	FImageSource::RegisterForPrecache(image, false);

	// Three users: the first makes the shared copy, the second borrows it, the
	// third takes it over, a fourth decodes afresh.
	const bool expectOwned[] = { false, false, true, true };
	std::vector<FBitmap> bitmaps;
	for (bool owned : expectOwned)
	{
		int translucency = 99;
		bitmaps.push_back(image->GetCachedBitmap(nullptr, Conv_Normal, &translucency));
		EXPECT_EQ(bitmaps.back().OwnsStore(), owned) << bitmaps.size();
		EXPECT_EQ(translucency, 0);
		ASSERT_EQ(memcmp(bitmaps.back().GetPixels(), reference.GetPixels(), 8 * 8 * 4), 0);
	}
	EXPECT_EQ(bitmaps[0].GetPixels(), bitmaps[1].GetPixels());
	EXPECT_EQ(bitmaps[1].GetPixels(), bitmaps[2].GetPixels()) << "the last user takes the shared store";

	// Frame 1 of a single-frame image is frame 0; KeepIndex0 never caches.
	const FBitmap frameOne = image->GetCachedBitmap(nullptr, Conv_Normal, nullptr, 1);
	EXPECT_EQ(memcmp(frameOne.GetPixels(), reference.GetPixels(), 8 * 8 * 4), 0);
	EXPECT_TRUE(image->GetCachedBitmap(nullptr, Conv_KeepIndex0).OwnsStore());

	// Paletted users share in the same way and see the same pixels.
	const TArray<uint8_t> first = image->GetPalettedPixels(Conv_Normal);
	const TArray<uint8_t> second = image->GetPalettedPixels(Conv_Normal);
	ASSERT_EQ(first.Size(), 64u);
	ASSERT_EQ(second.Size(), 64u);
	EXPECT_EQ(memcmp(first.Data(), second.Data(), 64), 0);
	EXPECT_EQ(Texel(first, 8, 1, 0), GPalette.IndexRemap[2]);

	// A cache entry left when the pass ends is dropped; later users decode.
	FImageSource::BeginPrecaching();
	FImageSource::RegisterForPrecache(image, true);
	FImageSource::RegisterForPrecache(image, true);
	FImageSource::RegisterForPrecache(image, true);
	EXPECT_FALSE(image->GetCachedBitmap(nullptr, Conv_Normal).OwnsStore());
	FImageSource::EndPrecaching();
	FImageSource::BeginPrecaching();
	EXPECT_TRUE(image->GetCachedBitmap(nullptr, Conv_Normal).OwnsStore());
}

TEST_F(DoomPictures, FormatsByContent)
{
	std::vector<uint8_t> rawPage(64000);
	for (size_t i = 0; i < rawPage.size(); i++) rawPage[i] = uint8_t(i * 7 + 3);
	// A 64000-byte lump that reads as a 2 × 3 patch with both columns right
	// after the directory.
	std::vector<uint8_t> patchLike(64000, 0);
	std::vector<uint8_t> patchHeader = { 2, 0, 3, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 255 };
	std::copy(patchHeader.begin(), patchHeader.end(), patchLike.begin());
	// Every column offset past the directory but inside the lump.
	std::vector<uint8_t> displaced = MakePatch(2, 4, { Column({ Post(0, { 1 }) }), Column({ Post(0, { 2 }) }) });
	displaced[8] = displaced[12] = 20;
	std::vector<uint8_t> shortFlat(100);
	for (size_t i = 0; i < shortFlat.size(); i++) shortFlat[i] = uint8_t(i + 50);

	ASSERT_TRUE(Mount({
		{ "EMPTY", std::vector<uint8_t>(8, 0) },
		{ "AUTOPAGE", std::vector<uint8_t>(1000, 9) },
		{ "RAWPAGE", rawPage },
		{ "PATCHISH", patchLike },
		{ "DISPLACE", displaced },
		{ "SHORTFLT", shortFlat },
		{ "NOTEMPTY", { 0, 0, 0, 0, 0, 0, 0, 1 } },
	}));

	struct Case
	{
		const char* lump;
		bool isFlat;
		const char* type; // null: refused
		int width;
		int height;
	};
	const Case cases[] = {
		{ "EMPTY", false, "empty", 1, 1 },
		{ "AUTOPAGE", false, "automap", 320, 3 },
		{ "RAWPAGE", false, "raw", 320, 200 },
		{ "PATCHISH", false, "patch", 2, 3 },
		{ "DISPLACE", false, nullptr, 0, 0 },
		{ "SHORTFLT", true, "flat", 64, 64 },
		{ "NOTEMPTY", false, nullptr, 0, 0 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lump);
		FImageSource* image = FImageSource::GetImage(Lump(c.lump), c.isFlat);
		if (c.type == nullptr)
		{
			EXPECT_EQ(image, nullptr);
			continue;
		}
		ASSERT_NE(image, nullptr);
		const std::string type = dynamic_cast<FEmptyTexture*>(image) ? "empty"
			: dynamic_cast<FAutomapTexture*>(image)                  ? "automap"
			: dynamic_cast<FRawPageTexture*>(image)                  ? "raw"
			: dynamic_cast<FPatchTexture*>(image)                    ? "patch"
			: dynamic_cast<FFlatTexture*>(image)                     ? "flat"
																	 : "other";
		EXPECT_EQ(type, c.type);
		EXPECT_EQ(image->GetWidth(), c.width);
		EXPECT_EQ(image->GetHeight(), c.height);
		const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
		EXPECT_EQ(pixels.Size(), unsigned(c.width * c.height));
	}

	// Raw page texels come row by row from the lump, through the remap.
	const TArray<uint8_t> page = FImageSource::GetImage(Lump("RAWPAGE"), false)->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(Texel(page, 200, 5, 7), GPalette.IndexRemap[rawPage[7 * 320 + 5]]);
	EXPECT_EQ(Texel(page, 200, 319, 199), GPalette.IndexRemap[rawPage[63999]]);

	// A short flat is padded with colour 187 through the remap.
	const TArray<uint8_t> flat = FImageSource::GetImage(Lump("SHORTFLT"), true)->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(Texel(flat, 64, 0, 0), GPalette.IndexRemap[50]);
	EXPECT_EQ(Texel(flat, 64, 35, 1), GPalette.IndexRemap[50 + 99]) << "byte 99 is texel (35, 1)";
	EXPECT_EQ(Texel(flat, 64, 36, 1), GPalette.IndexRemap[187]);
	EXPECT_EQ(Texel(flat, 64, 63, 63), GPalette.IndexRemap[187]);

	// The automap page and the empty picture.
	const TArray<uint8_t> automap = FImageSource::GetImage(Lump("AUTOPAGE"), false)->GetPalettedPixels(Conv_Normal);
	EXPECT_EQ(Texel(automap, 3, 319, 2), GPalette.IndexRemap[9]);
	EXPECT_EQ(FImageSource::GetImage(Lump("EMPTY"), false)->GetPalettedPixels(Conv_Normal)[0], 0);
	EXPECT_EQ(CreateEmptyTexture()->GetWidth(), 1);
}

TEST_F(DoomPictures, RawPageCheck)
{
	struct Case
	{
		const char* what;
		std::vector<uint8_t> header; // the rest of the 64000 bytes are 0
		bool raw;
	};
	// width 2, height 3: the directory ends at 16.
	const Case cases[] = {
		{ "patch-like", { 2, 0, 3, 0, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0 }, false },
		{ "one column elsewhere", { 2, 0, 3, 0, 0, 0, 0, 0, 16, 0, 0, 0, 17, 0, 0, 0 }, true },
		{ "height 510", { 2, 0, 0xFE, 1, 0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0 }, true },
		{ "width 0", { 0, 0, 3, 0 }, true },
		{ "negative width", { 0xFF, 0xFF, 3, 0 }, true },
	};
	for (const Case& c : cases)
	{
		std::vector<uint8_t> data(64000, 0);
		std::copy(c.header.begin(), c.header.end(), data.begin());
		FileSys::FileReader reader;
		ASSERT_TRUE(reader.OpenMemory(data.data(), int64_t(data.size())));
		EXPECT_EQ(CheckIfRaw(reader, 64000), c.raw) << c.what;
		EXPECT_FALSE(CheckIfRaw(reader, 63999)) << "only the exact size counts";
	}
	// The largest patch-like header still reads its directory inside the lump.
	std::vector<uint8_t> widest(64000, 0);
	widest[0] = uint8_t(15996 & 0xFF);
	widest[1] = uint8_t(15996 >> 8);
	widest[2] = 1;
	for (int x = 0; x < 15996; x++)
	{
		const uint32_t end = 8 + 4 * 15996;
		memcpy(&widest[size_t(8 + 4 * x)], &end, 4);
	}
	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(widest.data(), int64_t(widest.size())));
	EXPECT_FALSE(CheckIfRaw(reader, 64000));
}

TEST_F(DoomPictures, E2EndUsesItsOwnPalette)
{
	std::vector<uint8_t> page(64000, 40);
	page[1] = 41;
	for (bool withPalette : { false, true })
	{
		SCOPED_TRACE(withPalette ? "with E2PAL" : "without E2PAL");
		Lumps lumps = { { "E2END", page } };
		std::vector<uint8_t> e2pal(768, 0);
		e2pal[40 * 3] = 200; // colour 40 is pure red in the page's palette
		if (withPalette) lumps.push_back({ "E2PAL", e2pal });
		ASSERT_TRUE(Mount(lumps));
		FImageSource::ClearImages();
		auto* image = dynamic_cast<FRawPageTexture*>(FImageSource::GetImage(Lump("E2END"), false));
		ASSERT_NE(image, nullptr);
		EXPECT_FALSE(image->UsesGamePalette);
		const FBitmap bitmap = image->GetCachedBitmap(nullptr, Conv_Normal);
		const uint8_t* texel = bitmap.GetPixels();
		const PalEntry expected = withPalette ? PalEntry(255, 200, 0, 0) : GPalette.GameColors[GPalette.IndexRemap[40]];
		EXPECT_EQ(texel[2], expected.r);
		EXPECT_EQ(texel[1], expected.g);
		EXPECT_EQ(texel[0], expected.b);
		EXPECT_EQ(texel[3], 255);
		EXPECT_EQ(image->GetPaletteLump(), withPalette ? Lump("E2PAL") : -1);
	}
}

TEST_F(DoomPictures, PatchPosts)
{
	// A tall 1 × 20 patch: a post whose delta is not below the last one's
	// top continues below it.
	const std::vector<uint8_t> tall = MakePatch(1, 20, { Column({ Post(10, { 1, 2 }), Post(5, { 3, 4 }) }) }, -3, 7);
	// The last post claims 5 pixels, but the lump ends after 2 of them.
	std::vector<uint8_t> truncated = MakePatch(2, 8, { Column({ Post(0, { 5 }) }), Column({ Post(1, { 6, 7, 8, 9, 10 }) }) });
	truncated.resize(truncated.size() - 5);
	// A post that reaches below the picture is cut at its bottom.
	const std::vector<uint8_t> overhang = MakePatch(1, 4, { Column({ Post(2, { 11, 12, 13, 14 }) }) });
	ASSERT_TRUE(Mount({ { "TALL", tall }, { "TRUNC", truncated }, { "OVERHANG", overhang } }));

	struct Case
	{
		const char* lump;
		int width;
		int height;
		std::vector<uint8_t> expected; // column-major, before the remap
	};
	std::vector<uint8_t> tallExpected(20, 0);
	tallExpected[10] = 1;
	tallExpected[11] = 2;
	tallExpected[15] = 3;
	tallExpected[16] = 4;
	const Case cases[] = {
		{ "TALL", 1, 20, tallExpected },
		{ "TRUNC", 2, 8, { 5, 0, 0, 0, 0, 0, 0, 0, /**/ 0, 6, 7, 0, 0, 0, 0, 0 } },
		{ "OVERHANG", 1, 4, { 0, 0, 11, 12 } },
	};
	PrintCapture capture;
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lump);
		FImageSource* image = FImageSource::GetImage(Lump(c.lump), false);
		ASSERT_NE(dynamic_cast<FPatchTexture*>(image), nullptr);
		ASSERT_EQ(image->GetWidth(), c.width);
		ASSERT_EQ(image->GetHeight(), c.height);
		const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
		ASSERT_EQ(pixels.Size(), c.expected.size());
		for (size_t i = 0; i < c.expected.size(); i++)
		{
			EXPECT_EQ(pixels[unsigned(i)], c.expected[i] == 0 ? 0 : GPalette.IndexRemap[c.expected[i]]) << i;
		}
	}
	EXPECT_NE(capture.Text().find("Patch TRUNC is damaged: column 1 runs past the end of the lump"), std::string::npos)
		<< capture.Text();
	EXPECT_EQ(capture.Text().find("TALL"), std::string::npos);
	FImageSource* tallImage = FImageSource::GetImage(Lump("TALL"), false);
	EXPECT_EQ(tallImage->GetLeftOffset(), -3);
	EXPECT_EQ(tallImage->GetTopOffset(), 7);
	EXPECT_TRUE(tallImage->UsesGamePalette);
	EXPECT_TRUE(tallImage->SupportRemap0());
}

TEST_F(DoomPictures, PatchProbeRefusals)
{
	struct Case
	{
		const char* what;
		std::vector<uint8_t> data;
	};
	std::vector<uint8_t> good = MakePatch(2, 4, { Column({ Post(0, { 1 }) }), Column({ Post(0, { 2 }) }) });
	auto with = [&](size_t at, uint8_t value) {
		std::vector<uint8_t> copy = good;
		copy[at] = value;
		return copy;
	};
	// Width 3 is below 17 / 4, but the directory alone needs 20 bytes.
	std::vector<uint8_t> wideHeader = MakePatch(3, 1, { Column({}), Column({}), Column({}) });
	wideHeader.resize(17);
	const Case cases[] = {
		{ "width 0", with(0, 0) },
		{ "height 0", with(2, 0) },
		{ "height 2049", [&] { auto c = with(2, 0x01); c[3] = 0x08; return c; }() },
		{ "left offset 4096", [&] { auto c = with(4, 0x00); c[5] = 0x10; return c; }() },
		{ "column offset past the end", with(15, 0x40) },
		{ "directory past the end", wideHeader },
		{ "shorter than 13 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 12) },
	};
	Lumps lumps;
	int n = 0;
	for (const Case& c : cases) lumps.push_back({ "BAD" + std::to_string(n++), c.data });
	ASSERT_TRUE(Mount(lumps));
	n = 0;
	for (const Case& c : cases)
	{
		const std::string name = "BAD" + std::to_string(n++);
		EXPECT_EQ(dynamic_cast<FPatchTexture*>(FImageSource::GetImage(Lump(name.c_str()), false)), nullptr) << c.what;
	}
}

TEST_F(DoomPictures, BadPatchesAreRawColumns)
{
	// 2 columns of one 256-pixel post each, whose count byte wrapped to 0.
	std::vector<std::vector<uint8_t>> columns;
	for (int x = 0; x < 2; x++)
	{
		std::vector<uint8_t> column = { 0, 0, 0 };
		for (int y = 0; y < 256; y++) column.push_back(uint8_t(1 + (x * 256 + y) % 200));
		column.push_back(0);
		column.push_back(255);
		columns.push_back(column);
	}
	ASSERT_TRUE(Mount({ { "BADPATCH", MakePatch(2, 256, columns, 5, 6) } }));
	auto* image = dynamic_cast<FPatchTexture*>(FImageSource::GetImage(Lump("BADPATCH"), false));
	ASSERT_NE(image, nullptr);
	EXPECT_TRUE(image->IsBadPatch());
	EXPECT_FALSE(image->SupportRemap0());
	EXPECT_FALSE(image->IsMasked());
	EXPECT_EQ(image->GetLeftOffset(), 0);
	EXPECT_EQ(image->GetTopOffset(), 0);
	const TArray<uint8_t> pixels = image->GetPalettedPixels(Conv_Normal);
	ASSERT_EQ(pixels.Size(), 512u);
	EXPECT_EQ(Texel(pixels, 256, 0, 0), GPalette.IndexRemap[1]);
	EXPECT_EQ(Texel(pixels, 256, 1, 255), GPalette.IndexRemap[1 + 511 % 200]);
}

TEST_F(DoomPictures, KeepIndexZeroAndAlphaPatches)
{
	ASSERT_TRUE(Mount({ { "ZEROPIX", MakePatch(1, 2, { Column({ Post(0, { 0, 3 }) }) }) } }));
	FImageSource* image = FImageSource::GetImage(Lump("ZEROPIX"), false);
	ASSERT_NE(image, nullptr);
	GPalette.IndexRemap[0] = 77; // make the difference visible
	EXPECT_EQ(image->GetPalettedPixels(Conv_Normal)[0], 77);
	EXPECT_EQ(image->GetPalettedPixels(Conv_KeepIndex0)[0], 0);
	EXPECT_EQ(image->GetPalettedPixels(Conv_KeepIndex0)[1], GPalette.IndexRemap[3]);
	GPalette.IndexRemap[0] = 0;
	// Luminance requests of a palette patch give the luminance of each colour.
	EXPECT_EQ(image->GetPalettedPixels(Conv_Luminance)[1], GPalette.LuminanceTable.IndexMap[3]);

	// The alpha table: the first known row matches by length and digest.
	char md5[33];
	makeMD5("abc", 3, md5);
	EXPECT_STREQ(md5, "900150983cd24fb0d6963f7d28e17f72");
	std::vector<uint8_t> eighteen(18, 0);
	EXPECT_FALSE(checkPatchForAlpha(eighteen.data(), 18));
	EXPECT_FALSE(checkPatchForAlpha(std::vector<uint8_t>(10165, 0).data(), 10165));
}

TEST_F(DoomPictures, FontGlyphsStayInsideLumpAndGlyph)
{
	// FON1 streams start at byte 8 here; FON2 names its highest colour at
	// byte 10; BMF its palette size at byte 16.
	auto fon1 = [](std::vector<uint8_t> stream) {
		std::vector<uint8_t> lump = { 'F', 'O', 'N', '1', 0, 0, 0, 0 };
		lump.insert(lump.end(), stream.begin(), stream.end());
		return lump;
	};
	std::vector<uint8_t> fon2 = { 'F', 'O', 'N', '2', 0, 0, 0, 0, 0, 0, 5, 0 };
	for (uint8_t v : { 0x01, 9, 2, 0xFF, 4 }) fon2.push_back(v); // literals 9, 2; run of 2 × 4
	std::vector<uint8_t> bmf = { 0xE1, 0xE6, 0xD5, 0x1A };
	bmf.resize(17, 0);
	bmf[16] = 4;
	for (uint8_t v : { 1, 7, 3, 2 }) bmf.push_back(v);

	ASSERT_TRUE(Mount({
		{ "EARLY", fon1({ 0x04, 1, 2 }) },            // five literals promised, two there
		{ "PASSING", fon1({ 0x00, 9, 0xFC, 7, 0x00, 5 }) }, // the run of 5 passes 2 × 2
		{ "NOOP", fon1({ 0x80, 0x81, 6 }) },          // -128 does nothing; -127 repeats 128 times
		{ "EMPTYRUN", fon1({ 0xFE }) },               // a repeat without its byte
		{ "FONTWO", fon2 },
		{ "BITMAP", bmf },
	}));
	struct Case
	{
		const char* lump;
		int width;
		int height;
		std::vector<uint8_t> rows; // row-major expectation
	};
	const Case cases[] = {
		{ "EARLY", 2, 2, { 1, 2, 0, 0 } },
		{ "PASSING", 2, 2, { 9, 7, 7, 7 } },
		{ "NOOP", 3, 1, { 6, 6, 6 } },
		{ "EMPTYRUN", 2, 1, { 0, 0 } },
		{ "FONTWO", 2, 2, { 5, 2, 4, 4 } },
		{ "BITMAP", 2, 2, { 1, 3, 3, 2 } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.lump);
		const int pos = std::string(c.lump) == "FONTWO" ? 12 : std::string(c.lump) == "BITMAP" ? 17 : 8;
		FFontChar2* glyph = new FFontChar2(Lump(c.lump), pos, c.width, c.height);
		const TArray<uint8_t> pixels = glyph->GetPalettedPixels(Conv_Normal);
		ASSERT_EQ(pixels.Size(), c.rows.size());
		for (int y = 0; y < c.height; y++)
		{
			for (int x = 0; x < c.width; x++)
			{
				EXPECT_EQ(Texel(pixels, c.height, x, y), c.rows[size_t(y * c.width + x)]) << x << "," << y;
			}
		}
	}

	// A glyph past the lump's end, and a corrupt size, give empty glyphs.
	const TArray<uint8_t> beyond = (new FFontChar2(Lump("EARLY"), 5000, 2, 2))->GetPalettedPixels(Conv_Normal);
	ASSERT_EQ(beyond.Size(), 4u);
	for (uint8_t texel : beyond) EXPECT_EQ(texel, 0);
	PrintCapture capture;
	FFontChar2* corrupt = new FFontChar2(Lump("FONTWO"), 12, -4, 4);
	EXPECT_EQ(corrupt->GetWidth(), 0);
	EXPECT_EQ(corrupt->GetPalettedPixels(Conv_Normal).Size(), 0u);
	EXPECT_EQ(capture.Text(), "The font FONTWO is corrupt\n");
	FBitmap bitmap(1, 1);
	EXPECT_EQ(corrupt->CopyPixels(&bitmap, Conv_Normal), 0);

	// True colour goes through the font's palette.
	PalEntry palette[256] = {};
	palette[9] = PalEntry(255, 10, 20, 30);
	FFontChar2* coloured = new FFontChar2(Lump("PASSING"), 8, 2, 2);
	coloured->SetSourcePalette(palette);
	const FBitmap glyphBitmap = coloured->GetCachedBitmap(nullptr, Conv_Normal);
	EXPECT_EQ(glyphBitmap.GetPixels()[2], 10);
	EXPECT_EQ(glyphBitmap.GetPixels()[1], 20);
	EXPECT_EQ(glyphBitmap.GetPixels()[0], 30);
}

TEST_F(ImageRegistry, PaletteHelpers)
{
	// The four remaps by (luminance wanted, greyscale source).
	EXPECT_EQ(SelectPaletteRemap(true, true), GPalette.GrayRampTable.IndexMap);
	EXPECT_EQ(SelectPaletteRemap(true, false), GPalette.LuminanceTable.IndexMap);
	EXPECT_EQ(SelectPaletteRemap(false, true), GPalette.GrayToIndex);
	EXPECT_EQ(SelectPaletteRemap(false, false), GPalette.IndexRemap);
	EXPECT_EQ(SelectPaletteRemap(true, true)[77], 77);
	EXPECT_EQ(SelectPaletteRemap(true, false)[0], 0) << "the transparent index stays transparent";

	// Luminance scaled by alpha; otherwise transparent below alpha 128, else
	// the inverse colour table's entry.
	EXPECT_EQ(RGBToPaletteIndex(255, 255, 255, 255, true), 255);
	EXPECT_EQ(RGBToPaletteIndex(100, 100, 100, 255, true), (100 * 257) >> 8);
	EXPECT_EQ(RGBToPaletteIndex(255, 255, 255, 51, true), 51);
	EXPECT_EQ(RGBToPaletteIndex(10, 20, 30, 127, false), 0);
	EXPECT_EQ(RGBToPaletteIndex(10, 20, 30, 128, false), RGB256k[(10 >> 2) * 4096 + (20 >> 2) * 64 + (30 >> 2)]);

	// The size every reader accepts.
	struct Size
	{
		int64_t width;
		int64_t height;
		bool valid;
	};
	const Size sizes[] = {
		{ 1, 1, true }, { 16384, 1024, true }, { 8192, 8192, true }, { 8193, 8192, false },
		{ 16384, 4096, true }, { 16385, 1, false }, { 1, 16385, false }, { 513, 49922, false },
		{ 0, 5, false }, { 5, -1, false }, { 65535, 1024, false }, { 65535, 65535, false },
	};
	for (const Size& s : sizes)
	{
		EXPECT_EQ(IsValidImageSize(s.width, s.height), s.valid) << s.width << " x " << s.height;
	}
}
