// Modes 4 and 5 of the upscaling front end: xBRZ whole or in bands of rows
// on the worker threads, with the settings' configuration and colour format;
// mode 5 running as mode 4; and a failed build of the distance table.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "support/print_capture.h"
#include "textures/textures.h"
#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/xbrz.h"
#include "upscale_fixture.h"
#include "xbrz_fixture.h"

namespace
{

using upscaletest::UpscaleSettings;
using namespace xbrztest;

const std::string fallbackNotice = "gl_texture_hqresizemode 5 (older xBRZ) is not available; using xBRZ (mode 4) instead.\n";

class XbrzFrontEnd : public UpscaleSettings
{
protected:
	void Select(int mode, int multiplier)
	{
		gl_texture_hqresizemode = mode;
		gl_texture_hqresizemult = multiplier;
	}

	// An owning buffer of the image's pixels, as texture buffers are built.
	static FTextureBuffer BufferOf(const Image& image)
	{
		FTextureBuffer buffer;
		buffer.Pixels = new uint8_t[image.pixels.size() * 4];
		std::memcpy(buffer.Pixels, image.pixels.data(), image.pixels.size() * 4);
		buffer.Width = image.width;
		buffer.Height = image.height;
		return buffer;
	}

	static Pixels PixelsOf(const FTextureBuffer& buffer)
	{
		const auto* pixels = reinterpret_cast<const uint32_t*>(buffer.Pixels);
		return Pixels(pixels, pixels + size_t(buffer.Width) * size_t(buffer.Height));
	}

	void Enlarge(FTextureBuffer& buffer) { texture.CreateUpsampledTextureBuffer(buffer, false, false); }

	FTexture texture;
};

uint64_t Record(int mode, int factor)
{
	return uint64_t(mode) << UpscaleModeShift | uint64_t(factor) << UpscaleFactorShift;
}

// The scaler called once over the whole image, with the settings' record.
Pixels ScaledWhole(const Image& image, int factor, ColorFormat format)
{
	xbrz::ScalerCfg config;
	xbrzSetupConfig(config);
	Pixels target(image.pixels.size() * size_t(factor * factor), Canary);
	xbrz::scale(size_t(factor), image.pixels.data(), target.data(), image.width, image.height, format, config, 0,
		INT_MAX);
	return target;
}

TEST_F(XbrzFrontEnd, Mode4EnlargesWholeOrInBands)
{
	struct Size
	{
		int width;
		int height;
	} sizes[] = {{1, 1}, {1, 57}, {57, 1}, {513, 9}, {20, 13}};
	Store(xbrz_equalcolortolerance, 24.0f);
	Store(xbrz_steepdirectionthreshold, 2.0f);
	for (const int colorFormat : {0, 1})
	{
		Store(xbrz_colorformat, colorFormat);
		const ColorFormat format = colorFormat == 0 ? ColorFormat::Alpha : ColorFormat::AlphaUnbuffered;
		for (int multiplier = 2; multiplier <= 6; multiplier++)
		{
			Select(4, multiplier);
			for (const Size& size : sizes)
			{
				const Image image = PixelArt(size.width, size.height, uint32_t(size.width * 7 + size.height));
				FTextureBuffer buffer = BufferOf(image);
				Enlarge(buffer);
				const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height) + " by " +
					std::to_string(multiplier) + ", " + FormatName(format);
				EXPECT_EQ(buffer.Width, size.width * multiplier) << what;
				EXPECT_EQ(buffer.Height, size.height * multiplier) << what;
				EXPECT_EQ(buffer.ContentKey, Record(4, multiplier)) << what;
				EXPECT_EQ(PixelsOf(buffer), ScaledWhole(image, multiplier, format)) << what;
			}
		}
	}
}

TEST_F(XbrzFrontEnd, Mode5RunsAsMode4AndSaysSoOnce)
{
	olderXbrzFallbackNoted = false;
	PrintCapture capture;
	const Image image = PixelArt(30, 11, 3);
	for (int multiplier = 2; multiplier <= 6; multiplier++)
	{
		Select(4, multiplier);
		FTextureBuffer mode4 = BufferOf(image);
		Enlarge(mode4);
		Select(5, multiplier);
		FTextureBuffer mode5 = BufferOf(image);
		Enlarge(mode5);
		EXPECT_EQ(gl_texture_hqresizemode, 5) << "the stored value stays";
		EXPECT_EQ(mode5.Width, mode4.Width);
		EXPECT_EQ(mode5.Height, mode4.Height);
		EXPECT_EQ(mode5.ContentKey, Record(4, multiplier)) << "the record names the scaler that ran";
		EXPECT_EQ(PixelsOf(mode5), PixelsOf(mode4)) << "by " << multiplier;
	}
	EXPECT_EQ(capture.Take(), fallbackNotice) << "said at the first change to 5 only";

	// At start-up, for a stored 5: said once per process.
	Store(gl_texture_hqresizemode, 5);
	NoteUpscaleModeFallback();
	EXPECT_EQ(capture.Take(), "");
	olderXbrzFallbackNoted = false;
	NoteUpscaleModeFallback();
	NoteUpscaleModeFallback();
	EXPECT_EQ(capture.Take(), fallbackNotice);
	olderXbrzFallbackNoted = false;
	Store(gl_texture_hqresizemode, 4);
	NoteUpscaleModeFallback();
	EXPECT_EQ(capture.Take(), "") << "only mode 5 is said";
}

// The table is built on the calling thread before the bands start: a failure
// reaches the caller with the buffer as it was, and the next request builds
// the table and succeeds.
TEST_F(XbrzFrontEnd, FailedDistanceTableLeavesTheBufferAsItWas)
{
	Select(4, 3);
	Store(xbrz_colorformat, 0);
	const Image image = PixelArt(40, 21, 8);
	FTextureBuffer buffer = BufferOf(image);
	buffer.ContentKey = 0x1234;
	uint8_t* const pixels = buffer.Pixels;

	xbrz::DistanceTable::Release();
	const int builds = xbrz::DistanceTable::BuildCount();
	upscaletest::FailNextArrayOf(xbrz::DistanceTable::EntryCount * sizeof(float));
	EXPECT_THROW(Enlarge(buffer), std::bad_alloc);
	EXPECT_FALSE(upscaletest::ArrayFailurePending());
	EXPECT_EQ(buffer.Width, 40);
	EXPECT_EQ(buffer.Height, 21);
	EXPECT_EQ(buffer.ContentKey, 0x1234u);
	EXPECT_EQ(buffer.Pixels, pixels);
	EXPECT_EQ(PixelsOf(buffer), image.pixels);
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds);

	Enlarge(buffer);
	EXPECT_EQ(xbrz::DistanceTable::BuildCount(), builds + 1);
	EXPECT_EQ(buffer.Width, 120);
	EXPECT_EQ(buffer.ContentKey, 0x1234u | Record(4, 3));
	EXPECT_EQ(PixelsOf(buffer), ScaledWhole(image, 3, ColorFormat::Alpha));
}

} // namespace
