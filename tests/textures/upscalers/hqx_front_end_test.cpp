// Mode 2 of the upscaling front end: hq2x through the front end, the colour
// table built once when several threads make their first request together,
// and failed allocations.

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <new>
#include <thread>
#include <vector>

#include "failing_allocator.h"
#include "hqx_fixture.h"
#include "textures/textures.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/yuv_table.h"
#include "upscale_fixture.h"

namespace hqxfrontendtest
{

using upscaletest::UpscaleSettings;
using hqxtest::Image;
using hqxtest::Pixels;

class HqxFrontEnd : public UpscaleSettings
{
protected:
	void SetUp() override
	{
		UpscaleSettings::SetUp();
		gl_texture_hqresizemode = 2;
		gl_texture_hqresizemult = 2;
	}

	static FTextureBuffer BufferOf(const Image& image, uint64_t key = 0)
	{
		FTextureBuffer buffer;
		buffer.Pixels = new uint8_t[image.pixels.size() * 4];
		std::memcpy(buffer.Pixels, image.pixels.data(), image.pixels.size() * 4);
		buffer.Width = image.width;
		buffer.Height = image.height;
		buffer.ContentKey = key;
		return buffer;
	}

	static Pixels PixelsOf(const FTextureBuffer& buffer)
	{
		const auto* pixels = reinterpret_cast<const uint32_t*>(buffer.Pixels);
		return Pixels(pixels, pixels + size_t(buffer.Width) * size_t(buffer.Height));
	}

	static void Enlarge(FTextureBuffer& buffer)
	{
		FTexture texture;
		texture.CreateUpsampledTextureBuffer(buffer, false, false);
	}
};

TEST_F(HqxFrontEnd, FactorTwoRunsHq2x)
{
	const Image image = hqxtest::EveryPattern(11);
	for (const Image& source : {hqxtest::Cropped(image, 0, 0, 8, 8), hqxtest::Cropped(image, 3, 5, 1, 1),
			 hqxtest::Cropped(image, 1, 0, 13, 1)})
	{
		FTextureBuffer buffer = BufferOf(source, 0x55);
		Enlarge(buffer);
		ASSERT_EQ(buffer.Width, 2 * source.width);
		ASSERT_EQ(buffer.Height, 2 * source.height);
		EXPECT_EQ(buffer.ContentKey, 0x0044000000000055u);
		Pixels expected(source.pixels.size() * 4);
		hq2x_32(source.pixels.data(), expected.data(), source.width, source.height);
		EXPECT_EQ(PixelsOf(buffer), expected) << source.width << " x " << source.height;
	}
}

TEST_F(HqxFrontEnd, EightFirstRequestsTogetherBuildTheTableOnce)
{
	const Image source = hqxtest::Cropped(hqxtest::EveryPattern(12), 0, 0, 24, 17);
	ReleaseYuvTable();
	const int builds = YuvTableBuildCount();
	std::latch start(8);
	std::vector<Pixels> results(8);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++)
	{
		threads.emplace_back(
			[&, i]
			{
				FTextureBuffer buffer = BufferOf(source);
				start.arrive_and_wait();
				Enlarge(buffer);
				results[size_t(i)] = PixelsOf(buffer);
			});
	}
	for (std::thread& thread : threads)
	{
		thread.join();
	}
	EXPECT_EQ(YuvTableBuildCount(), builds + 1);

	FTextureBuffer alone = BufferOf(source);
	Enlarge(alone);
	EXPECT_EQ(YuvTableBuildCount(), builds + 1);
	for (const Pixels& result : results)
	{
		EXPECT_EQ(result, PixelsOf(alone));
	}
}

TEST_F(HqxFrontEnd, FailedAllocationLeavesTheBufferAsItWas)
{
	struct Case
	{
		const char* what;
		size_t failingArray;
		bool tableBuilt;
	} cases[] = {
		{"the colour table", YuvTableEntryCount * 4, false},
		{"hq2x's output", 16 * 6 * 4, true},
	};
	const Image source = hqxtest::Cropped(hqxtest::EveryPattern(13), 0, 0, 8, 3);
	for (const Case& c : cases)
	{
		ReleaseYuvTable();
		if (c.tableBuilt)
		{
			RequireYuvTable();
		}
		const int builds = YuvTableBuildCount();
		FTextureBuffer buffer = BufferOf(source, 0x1234);
		uint8_t* const pixels = buffer.Pixels;
		upscaletest::FailNextArrayOf(c.failingArray);
		EXPECT_THROW(Enlarge(buffer), std::bad_alloc) << c.what;
		EXPECT_FALSE(upscaletest::ArrayFailurePending()) << c.what;
		EXPECT_EQ(buffer.Width, 8) << c.what;
		EXPECT_EQ(buffer.Height, 3) << c.what;
		EXPECT_EQ(buffer.ContentKey, 0x1234u) << c.what;
		EXPECT_EQ(buffer.Pixels, pixels) << c.what;
		EXPECT_EQ(PixelsOf(buffer), source.pixels) << c.what;
		EXPECT_EQ(YuvTableBuildCount(), builds) << c.what;

		// The next request succeeds.
		Enlarge(buffer);
		EXPECT_EQ(buffer.Width, 16) << c.what;
		EXPECT_EQ(YuvTableBuildCount(), builds + (c.tableBuilt ? 0 : 1)) << c.what;
	}
}

} // namespace hqxfrontendtest
