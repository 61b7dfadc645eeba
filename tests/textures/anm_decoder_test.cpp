#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "textures/anm_decoder.h"
#include "support/anm_writer.h"

namespace
{

using testsupport::MakeAnm;

// A decoder state over its own copy of the file, as the players keep it.
struct LoadedAnim
{
	std::vector<uint8_t> file;
	std::unique_ptr<anim_t> anim = std::make_unique<anim_t>();
	int result = 0;

	explicit LoadedAnim(std::vector<uint8_t> data) : file(std::move(data))
	{
		result = ANIM_LoadAnim(anim.get(), file.data(), file.size());
	}
};

TEST(AnmDecoder, LoadRefusesWhatIsNoAnimation)
{
	std::vector<uint8_t> shortFile(1023, 0);
	memcpy(shortFile.data(), "LPF ", 4);
	EXPECT_EQ(LoadedAnim(shortFile).result, -1) << "1023 bytes";

	EXPECT_EQ(LoadedAnim(MakeAnm({})).result, -1) << "no record";

	std::vector<uint8_t> wrong = MakeAnm({ { 0x80, 0, 0 } });
	wrong[3] = 'X';
	EXPECT_EQ(LoadedAnim(wrong).result, -1) << "signature";

	std::vector<uint8_t> manyPages = MakeAnm({ { 0x80, 0, 0 } });
	manyPages.resize(1024 + 6 * 10 - 1);
	testsupport::anmPut16(manyPages, 6, 10);
	EXPECT_EQ(LoadedAnim(manyPages).result, -2) << "page table longer than the file";

	// The descriptors start at 1280: 1024 + 6 × pages bytes do not hold them.
	manyPages.resize(1024 + 6 * 10);
	EXPECT_EQ(LoadedAnim(manyPages).result, -2) << "table counted from where it starts";
	manyPages.resize(1280 + 6 * 10);
	EXPECT_EQ(LoadedAnim(manyPages).result, 0);
}

TEST(AnmDecoder, PaletteTurnsBlueGreenRedIntoRedGreenBlue)
{
	LoadedAnim loaded(MakeAnm({ { 0x80, 0, 0 } }));
	ASSERT_EQ(loaded.result, 0);
	for (int i : { 0, 1, 100, 255 })
	{
		EXPECT_EQ(loaded.anim->palette[i * 3], i);
		EXPECT_EQ(loaded.anim->palette[i * 3 + 1], 255 - i);
		EXPECT_EQ(loaded.anim->palette[i * 3 + 2], i / 2);
	}
}

TEST(AnmDecoder, EveryCodeOfARecord)
{
	// A short run, a literal copy, a short skip, a long run, a long skip, a
	// long copy, then the end code.
	const std::vector<uint8_t> first = {
		0x00, 3, 7,                 // 3 × 7
		0x02, 8, 9,                 // copy 8, 9
		0x82,                       // skip 2
		0x80, 0x04, 0xC0,           // run of 4 ...
		5,                          // ... × 5
		0x80, 0x0A, 0x00,           // skip 10
		0x80, 0x02, 0x80, 1, 2,     // copy 2 bytes
		0x80, 0x00, 0x00,
	};
	const std::vector<uint8_t> second = { 0x01, 99, 0x80, 0, 0 };
	LoadedAnim loaded(MakeAnm({ first, second }));
	ASSERT_EQ(loaded.result, 0);
	const uint8_t* image = ANIM_DrawFrame(loaded.anim.get(), 1);
	const std::vector<uint8_t> expected = { 7, 7, 7, 8, 9, 0, 0, 5, 5, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0 };
	EXPECT_EQ(std::vector<uint8_t>(image, image + expected.size()), expected);

	image = ANIM_DrawFrame(loaded.anim.get(), 2);
	EXPECT_EQ(image[0], 99) << "the second record applies over the first";
	EXPECT_EQ(image[1], 7);

	image = ANIM_DrawFrame(loaded.anim.get(), 1);
	EXPECT_EQ(image[0], 7) << "an earlier frame is rebuilt from record 0";
	image = ANIM_DrawFrame(loaded.anim.get(), 1);
	EXPECT_EQ(image[0], 7) << "the same frame twice is the same picture";
}

TEST(AnmDecoder, EarlierFrameEqualsAFreshDecode)
{
	std::vector<std::vector<uint8_t>> records;
	for (uint8_t i = 0; i < 5; i++)
	{
		// Each record writes its number at its own place and over pixel 0.
		records.push_back({ 0x01, uint8_t(10 + i), 0x80, uint8_t(i), 0x00, 0x01, uint8_t(20 + i), 0x80, 0, 0 });
	}
	LoadedAnim played(MakeAnm(records));
	LoadedAnim fresh(MakeAnm(records));
	ASSERT_EQ(played.result, 0);
	ANIM_DrawFrame(played.anim.get(), 5);
	const uint8_t* back = ANIM_DrawFrame(played.anim.get(), 3);
	const uint8_t* direct = ANIM_DrawFrame(fresh.anim.get(), 3);
	EXPECT_EQ(std::vector<uint8_t>(back, back + 64000), std::vector<uint8_t>(direct, direct + 64000));
	EXPECT_EQ(back[0], 12);
	EXPECT_EQ(back[4], 0) << "record 3 not applied";
}

TEST(AnmDecoder, DamagedRecordsStopWithoutStrayAccess)
{
	// Runs and copies longer than the picture end the record there.
	const std::vector<uint8_t> pastPicture = {
		0x80, 0xFF, 0x7F,             // skip 32767
		0x80, 0xFF, 0x7F,             // skip 32767: beyond 64000
		0x01, 1,
	};
	const std::vector<uint8_t> longRun = { 0x80, 0x00, 0x7D, 0x80, 0xFF, 0xFF, 3 };  // skip 32000, run 16383 × 2
	LoadedAnim picture(MakeAnm({ pastPicture, longRun }));
	ASSERT_EQ(picture.result, 0);
	const uint8_t* image = ANIM_DrawFrame(picture.anim.get(), 2);
	EXPECT_EQ(image[32000 + 16383 - 1], 3);
	EXPECT_EQ(image[0], 0);

	// A copy running past the end of the file (and its page).
	std::vector<uint8_t> pastFile = MakeAnm({ { 0x01, 4, 0x7F, 1, 2 } });
	LoadedAnim file(pastFile);
	ASSERT_EQ(file.result, 0);
	image = ANIM_DrawFrame(file.anim.get(), 1);
	EXPECT_EQ(image[0], 4);
	EXPECT_EQ(image[1], 0) << "the copy that runs past the data writes nothing";

	// Records that no page covers change nothing.
	LoadedAnim uncovered(MakeAnm({ { 0x01, 4, 0x80, 0, 0 }, { 0x01, 5, 0x80, 0, 0 } }, 1));
	ASSERT_EQ(uncovered.result, 0);
	image = ANIM_DrawFrame(uncovered.anim.get(), 2);
	EXPECT_EQ(image[0], 4);
}

TEST(AnmDecoder, RecordAtOrPastItsPageBytesChangesNothing)
{
	std::vector<uint8_t> file = MakeAnm({ { 0x01, 4, 0x80, 0, 0 }, { 0x01, 5, 0x80, 0, 0 } });
	// The page claims only the first record's bytes.
	testsupport::anmPut16(file, 1284, 7);
	testsupport::anmPut16(file, 2816 + 4, 7);
	LoadedAnim loaded(file);
	ASSERT_EQ(loaded.result, 0);
	EXPECT_EQ(ANIM_DrawFrame(loaded.anim.get(), 2)[0], 4);
}

} // namespace
