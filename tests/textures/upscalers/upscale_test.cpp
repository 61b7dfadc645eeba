// The upscaling front end: the factor rule, enlarged buffers and their
// records, size-only requests, declined and failed requests, the
// may-upscale mark and the kinds of use that are upscaled.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "failing_allocator.h"
#include "textures/image.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/simple_scalers.h"
#include "upscale_fixture.h"

namespace
{

using upscaletest::UpscaleSettings;
using Pixels = std::vector<uint32_t>;

TEST(UpscaleFactor, ByModeAndMultiplier)
{
	struct Case
	{
		int mode;
		int multiplier;
		int factor;
	} cases[] = {
		{0, 2, 1}, {1, 1, 1}, {1, 0, 1}, {1, 7, 1}, {-1, 2, 1}, {7, 2, 1}, {3, 2, 1}, {3, 6, 1},
		{1, 2, 2}, {1, 4, 4}, {1, 5, 4}, {1, 6, 4}, {2, 3, 3}, {2, 6, 4},
		{4, 6, 6}, {5, 5, 5}, {6, 2, 2}, {6, 6, 6},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(EffectiveUpscaleFactor(c.mode, c.multiplier), c.factor) << "mode " << c.mode << ", multiplier " << c.multiplier;
	}
}

// A buffer of width × height distinct pixels that owns them, as texture
// buffers are built.
FTextureBuffer OwningBuffer(int width, int height, uint64_t key = 0)
{
	FTextureBuffer buffer;
	buffer.Pixels = new uint8_t[size_t(width) * size_t(height) * 4];
	auto* pixels = reinterpret_cast<uint32_t*>(buffer.Pixels);
	for (int i = 0; i < width * height; i++)
	{
		pixels[i] = 0xFF000000u | uint32_t(i * 0x010307);
	}
	buffer.Width = width;
	buffer.Height = height;
	buffer.ContentKey = key;
	return buffer;
}

Pixels PixelsOf(const FTextureBuffer& buffer)
{
	const auto* pixels = reinterpret_cast<const uint32_t*>(buffer.Pixels);
	return Pixels(pixels, pixels + size_t(buffer.Width) * size_t(buffer.Height));
}

class UpscaleFrontEnd : public UpscaleSettings
{
protected:
	void Enlarge(FTextureBuffer& buffer, bool sizeOnly = false) { texture.CreateUpsampledTextureBuffer(buffer, false, sizeOnly); }
	void Select(int mode, int multiplier)
	{
		gl_texture_hqresizemode = mode;
		gl_texture_hqresizemult = multiplier;
	}

	FTexture texture;
};

TEST_F(UpscaleFrontEnd, EnlargesAndRecordsModeAndFactor)
{
	struct Case
	{
		int mode;
		int multiplier;
		int size;
		uint64_t record;
	} cases[] = {
		{1, 6, 32, 0x0082000000000000},
		{1, 2, 16, 0x0042000000000000},
		{1, 3, 24, 0x0062000000000000},
		{6, 6, 48, 0x00CC000000000000},
		{6, 5, 40, 0x00AC000000000000},
		{4, 2, 16, 0x0048000000000000},
		{4, 6, 48, 0x00C8000000000000},
		// The older xBRZ runs as xBRZ, and the record says so.
		{5, 3, 24, 0x0068000000000000},
		{2, 2, 16, 0x0044000000000000},
		{2, 3, 24, 0x0064000000000000},
		{2, 6, 32, 0x0084000000000000},
		// Nothing changes: off, no factor, mode 3.
		{0, 2, 8, 0},
		{1, 1, 8, 0},
		{3, 2, 8, 0},
	};
	for (const Case& c : cases)
	{
		Select(c.mode, c.multiplier);
		FTextureBuffer real = OwningBuffer(8, 8);
		const uint8_t* oldPixels = real.Pixels;
		Enlarge(real);
		EXPECT_EQ(real.Width, c.size) << "mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_EQ(real.Height, c.size) << "mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_EQ(real.ContentKey, c.record) << "mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_EQ(real.Pixels == oldPixels, c.record == 0) << "mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_TRUE(real.OwnsPixels);

		FTextureBuffer sizeOnly;
		sizeOnly.Width = sizeOnly.Height = 8;
		Enlarge(sizeOnly, true);
		EXPECT_EQ(sizeOnly.Width, real.Width) << "size only, mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_EQ(sizeOnly.Height, real.Height) << "size only, mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_EQ(sizeOnly.ContentKey, real.ContentKey) << "size only, mode " << c.mode << ", multiplier " << c.multiplier;
		EXPECT_EQ(sizeOnly.Pixels, nullptr);
	}
	EXPECT_EQ(activeUpscaleKinds, 15) << "the last settings upscale every kind";
}

TEST_F(UpscaleFrontEnd, RecordReplacesAnOldOneAndKeepsTheRestOfTheKey)
{
	Select(6, 3);
	const uint64_t image = 0x0001'0012'00AB'CDEF;
	FTextureBuffer buffer = OwningBuffer(2, 2, image | UpscaleRecordMask);
	Enlarge(buffer);
	EXPECT_EQ(buffer.ContentKey, image | uint64_t(6) << UpscaleModeShift | uint64_t(3) << UpscaleFactorShift);
}

TEST_F(UpscaleFrontEnd, ModesRunTheirScalers)
{
	struct Case
	{
		int mode;
		int multiplier;
		SimpleScalerKernel kernel;
		int factor;
	} cases[] = {
		{1, 2, edgeScale2x, 2}, {1, 3, edgeScale3x, 3}, {1, 5, edgeScale4x, 4}, {6, 2, nullptr, 2}, {6, 5, nullptr, 5},
		{2, 2, hq2x_32, 2}, {2, 3, hq3x_32, 3}, {2, 5, hq4x_32, 4},
	};
	for (const Case& c : cases)
	{
		Select(c.mode, c.multiplier);
		FTextureBuffer buffer = OwningBuffer(5, 3);
		const Pixels source = PixelsOf(buffer);
		// After the front end: hqNx builds its colour table on the first
		// request.
		Enlarge(buffer);
		Pixels expected(source.size() * size_t(c.factor * c.factor));
		if (c.kernel != nullptr)
		{
			c.kernel(source.data(), expected.data(), 5, 3);
		}
		else
		{
			replicatePixels(source.data(), expected.data(), 5, 3, c.factor);
		}
		ASSERT_EQ(buffer.Width, 5 * c.factor);
		EXPECT_EQ(PixelsOf(buffer), expected) << "mode " << c.mode << ", multiplier " << c.multiplier;
	}
}

TEST_F(UpscaleFrontEnd, BufferThatViewedItsPixelsEndsOwningTheEnlargedOnes)
{
	Select(6, 2);
	std::vector<uint32_t> kept = {1, 2, 3, 4};
	const std::vector<uint32_t> copy = kept;
	FTextureBuffer buffer;
	buffer.Pixels = reinterpret_cast<uint8_t*>(kept.data());
	buffer.OwnsPixels = false;
	buffer.Width = buffer.Height = 2;
	Enlarge(buffer);
	EXPECT_TRUE(buffer.OwnsPixels);
	EXPECT_NE(buffer.Pixels, reinterpret_cast<uint8_t*>(kept.data()));
	EXPECT_EQ(PixelsOf(buffer), (Pixels{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
	EXPECT_EQ(kept, copy);
}

TEST_F(UpscaleFrontEnd, RequestsBeyondTheScalersReachAreDeclined)
{
	struct Case
	{
		const char* what;
		int mode;
		int multiplier;
		int width;
		int height;
		bool sizeOnly;
	} cases[] = {
		// 36 × 8192 × 8192 pixels reach 2^31.
		{"8192 x 8192 by 6", 6, 6, 8192, 8192, true},
		{"7724 x 7724 by 6", 6, 6, 7724, 7724, true},
		{"16384 x 8192 by 4", 1, 4, 16384, 8192, true},
		{"a width beyond an int", 6, 2, 1 << 30, 0, true},
		{"a negative width", 6, 2, -4, 4, false},
		{"a negative height", 1, 2, 4, -4, true},
	};
	for (const Case& c : cases)
	{
		Select(c.mode, c.multiplier);
		FTextureBuffer buffer;
		buffer.Width = c.width;
		buffer.Height = c.height;
		buffer.ContentKey = 77;
		std::vector<uint32_t> pixels(4);
		if (!c.sizeOnly)
		{
			buffer.Pixels = reinterpret_cast<uint8_t*>(pixels.data());
			buffer.OwnsPixels = false;
		}
		Enlarge(buffer, c.sizeOnly);
		EXPECT_EQ(buffer.Width, c.width) << c.what;
		EXPECT_EQ(buffer.Height, c.height) << c.what;
		EXPECT_EQ(buffer.ContentKey, 77u) << c.what;
		EXPECT_EQ(buffer.Pixels, c.sizeOnly ? nullptr : reinterpret_cast<uint8_t*>(pixels.data())) << c.what;
	}

	// Just below the limit the size is promised: 36 × 7723 × 7723 < 2^31.
	Select(6, 6);
	FTextureBuffer justBelow;
	justBelow.Width = justBelow.Height = 7723;
	Enlarge(justBelow, true);
	EXPECT_EQ(justBelow.Width, 6 * 7723);

	// A real request without pixels has nothing to enlarge.
	FTextureBuffer empty;
	empty.Width = empty.Height = 4;
	Enlarge(empty);
	EXPECT_EQ(empty.Width, 4);
	EXPECT_EQ(empty.ContentKey, 0u);
}

TEST_F(UpscaleFrontEnd, FailedAllocationLeavesTheBufferAsItWas)
{
	struct Case
	{
		const char* what;
		int mode;
		size_t failingArray;
	} cases[] = {
		{"Scale4x's output", 1, 32 * 16 * 4},
		{"Scale4x's intermediate image", 1, 16 * 8 * 4},
		{"replication's output", 6, 32 * 16 * 4},
		{"xBRZ's output", 4, 32 * 16 * 4},
	};
	for (const Case& c : cases)
	{
		Select(c.mode, 4);
		FTextureBuffer buffer = OwningBuffer(8, 4, 0x1234);
		uint8_t* const pixels = buffer.Pixels;
		const Pixels before = PixelsOf(buffer);
		upscaletest::FailNextArrayOf(c.failingArray);
		EXPECT_THROW(Enlarge(buffer), std::bad_alloc) << c.what;
		EXPECT_FALSE(upscaletest::ArrayFailurePending()) << c.what;
		EXPECT_EQ(buffer.Width, 8) << c.what;
		EXPECT_EQ(buffer.Height, 4) << c.what;
		EXPECT_EQ(buffer.ContentKey, 0x1234u) << c.what;
		EXPECT_EQ(buffer.Pixels, pixels) << c.what;
		EXPECT_TRUE(buffer.OwnsPixels) << c.what;
		EXPECT_EQ(PixelsOf(buffer), before) << c.what;
	}
}

// What textures may be upscaled at S = 512 and the given sizes, scales and
// marks.
TEST_F(UpscaleFrontEnd, MayUpscaleMark)
{
	struct Case
	{
		const char* what;
		int size;
		int width;
		int height;
		float scaleX;
		float scaleY;
		bool canvas;
		int mark;
		int expected;
	} cases[] = {
		{"512 x 512", 512, 512, 512, 1, 1, false, 0, 1},
		{"513 x 512", 512, 513, 512, 1, 1, false, 1, 0},
		{"horizontal scale 2", 512, 64, 64, 2, 1, false, 1, 0},
		{"vertical scale 2", 512, 64, 64, 1, 2, false, 0, 1},
		{"vertical scale 2.01", 512, 64, 64, 1, 2.01f, false, 1, 0},
		{"horizontal scale 1.99", 512, 64, 64, 1.99f, 1, false, 0, 1},
		{"a canvas", 512, 64, 64, 1, 1, true, 1, 0},
		{"held mark 0b10", 512, 4096, 4096, 1, 1, false, 2, 2},
		{"held mark 0b11", 512, 4096, 4096, 4, 4, true, 3, 3},
		{"size 0", 0, 1, 1, 1, 1, false, 1, 0},
		{"size 0, no texels", 0, 0, 0, 1, 1, false, 0, 1},
		{"size -512", -512, 512, 512, 1, 1, false, 1, 0},
		{"size -46340", -46340, 4096, 4096, 1, 1, false, 1, 0},
		{"size -512, too large", -512, 513, 512, 1, 1, false, 1, 0},
		// The square of 65536 does not fit 32 bits.
		{"size 65536", 65536, 4096, 4096, 1, 1, false, 0, 1},
	};
	for (const Case& c : cases)
	{
		Store(gl_texture_hqresize_maxinputsize, c.size);
		auto base = std::make_unique<FTexture>(c.width, c.height);
		base->HardwareCanvas = c.canvas;
		FGameTexture texture(std::move(base), "MARKED");
		texture.SetScale(c.scaleX, c.scaleY);
		texture.SetUpscaleFlag(c.mark);
		calcShouldUpscale(&texture);
		EXPECT_EQ(texture.GetUpscaleFlag(), c.expected) << c.what;
	}

	FGameTexture withoutPixels("NONE");
	calcShouldUpscale(&withoutPixels);
	EXPECT_EQ(withoutPixels.GetUpscaleFlag(), 0);
	calcShouldUpscale(nullptr);
}

TEST_F(UpscaleFrontEnd, KindsOfUseThatAreUpscaled)
{
	struct Case
	{
		int mode;
		int multiplier;
		int targets;
		int kinds;
	} cases[] = {
		{0, 4, 15, 0}, {1, 1, 15, 0}, {2, 2, 2, 2}, {6, 3, 15, 15}, {1, 2, 5, 5},
	};
	for (const Case& c : cases)
	{
		Select(c.mode, c.multiplier);
		gl_texture_hqresize_targets = c.targets;
		EXPECT_EQ(activeUpscaleKinds, c.kinds) << "mode " << c.mode << ", multiplier " << c.multiplier;
	}
}

// The texture system enlarges what it builds for an upscaled, processed request.
class SolidImage : public FImageSource
{
public:
	SolidImage(int width, int height)
	{
		Width = width;
		Height = height;
		Masked = false;
	}
	int CopyPixels(FBitmap* bitmap, int, int) override
	{
		for (int y = 0; y < Height; y++)
		{
			auto* row = reinterpret_cast<uint32_t*>(bitmap->GetPixels() + y * bitmap->GetPitch());
			for (int x = 0; x < Width; x++)
			{
				row[x] = 0xFF000000u | uint32_t(y << 8 | x);
			}
		}
		return 0;
	}
};

TEST_F(UpscaleFrontEnd, TextureBuffersOfUpscaledRequestsAreEnlarged)
{
	Select(6, 2);
	FImageTexture texture(new SolidImage(3, 2));
	FTextureBuffer upscaled = texture.CreateTexBuffer(0, TexBuf_Upscale | TexBuf_ProcessData);
	EXPECT_EQ(upscaled.Width, 6);
	EXPECT_EQ(upscaled.Height, 4);
	EXPECT_EQ(upscaled.ContentKey >> UpscaleModeShift, uint64_t(6 | 2 << 4));
	ASSERT_NE(upscaled.Pixels, nullptr);
	EXPECT_EQ(PixelsOf(upscaled)[7], 0xFF000000u) << "row 1 repeats row 0";
	EXPECT_EQ(PixelsOf(upscaled)[23], 0xFF000102u);

	FTextureBuffer sizeOnly = texture.CreateTexBuffer(0, TexBuf_Upscale | TexBuf_ProcessData | TexBuf_CheckOnly);
	EXPECT_EQ(sizeOnly.Width, 6);
	EXPECT_EQ(sizeOnly.ContentKey, upscaled.ContentKey);

	FTextureBuffer plain = texture.CreateTexBuffer(0, TexBuf_ProcessData);
	EXPECT_EQ(plain.Width, 3);
	EXPECT_EQ(plain.ContentKey & UpscaleRecordMask, 0u);
}

} // namespace
