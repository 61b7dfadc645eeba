#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include <vpx/vpx_image.h>

#include "textures/anim_texture.h"
#include "textures/color_tables.h"

namespace
{

using Pixel = std::array<uint8_t, 4>; // blue, green, red, alpha

Pixel FramePixel(const AnimTexture& texture, int x, int y)
{
	const uint8_t* p = texture.GetFramePixels().Data() + (y * texture.GetTexelWidth() + x) * 4;
	return {p[0], p[1], p[2], p[3]};
}

AnimTexture* Frame(FGameTexture* texture)
{
	return static_cast<AnimTexture*>(texture->GetTexture());
}

class MovieFrames : public ::testing::Test
{
protected:
	void SetUp() override { TexMan.Init(); }
	void TearDown() override { TexMan.DeleteAll(); }
};

TEST(YUVConversion, VideoRangeEnds)
{
	struct Case
	{
		int y, u, v;
		Pixel expected;
	};
	const Case cases[] = {
		{16, 128, 128, {1, 0, 0, 255}},
		{235, 128, 128, {255, 254, 255, 255}},
		{0, 0, 0, {0, 135, 0, 255}},
		{255, 255, 255, {255, 124, 255, 255}},
		{81, 90, 240, {0, 0, 255, 255}},
	};
	for (const Case& c : cases)
	{
		Pixel out;
		YUVToBGRA(c.y, c.u, c.v, out.data());
		EXPECT_EQ(out, c.expected) << c.y << ' ' << c.u << ' ' << c.v;
	}
}

TEST(AnimTextureFrames, FormatsConvertIntoTheFrame)
{
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_Paletted, 2, 1);
	EXPECT_EQ(texture.GetTexelWidth(), 2);
	EXPECT_EQ(texture.GetFramePixels().Size(), 8u);
	uint8_t palette[768] = {};
	palette[0] = 10;
	palette[1] = 20;
	palette[2] = 30;
	palette[9] = 1;
	const uint8_t indices[2] = {0, 3};
	texture.SetFrame(palette, indices);
	EXPECT_EQ(FramePixel(texture, 0, 0), (Pixel{30, 20, 10, 255}));
	EXPECT_EQ(FramePixel(texture, 1, 0), (Pixel{0, 0, 1, 255}));

	texture.SetFrameSize(AnimFrame_RGB, 2, 1);
	const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
	texture.SetFrame(nullptr, rgb);
	EXPECT_EQ(FramePixel(texture, 1, 0), (Pixel{6, 5, 4, 255}));

	texture.SetFrame(nullptr, nullptr);
	EXPECT_EQ(FramePixel(texture, 1, 0), (Pixel{6, 5, 4, 255})) << "no frame leaves the pixels";

	texture.SetFrameSize(AnimFrame_PackedYUV, 2, 1);
	const uint8_t yuv[8] = {16, 128, 128, 99, 235, 128, 128, 99};
	texture.SetFrame(nullptr, yuv);
	EXPECT_EQ(FramePixel(texture, 0, 0), (Pixel{1, 0, 0, 255}));
	EXPECT_EQ(FramePixel(texture, 1, 0), (Pixel{255, 254, 255, 255}));

	texture.SetFrameSize(AnimFrame_PackedYUV, 2, 1);
	EXPECT_EQ(FramePixel(texture, 1, 0), (Pixel{0, 0, 0, 0})) << "the same size again clears the frame";

	texture.SetFrameSize(7, 2, 1);
	texture.SetFrame(nullptr, yuv);
	EXPECT_EQ(FramePixel(texture, 0, 0), (Pixel{0, 0, 0, 0})) << "an unknown format writes nothing";

	const FBitmap bitmap = texture.GetBgraBitmap(nullptr);
	EXPECT_FALSE(bitmap.OwnsStore());
	EXPECT_EQ(bitmap.GetPixels(), texture.GetFramePixels().Data());
	EXPECT_EQ(bitmap.GetPitch(), 8);
	EXPECT_EQ(bitmap.GetClipRect().Width, 2);
}

TEST(AnimTextureFrames, SizesAreSixteenBit)
{
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_RGB, 65536 + 2, 3);
	EXPECT_EQ(texture.GetTexelWidth(), 2);
	EXPECT_EQ(texture.GetFramePixels().Size(), 2u * 3 * 4) << "the store follows the stored size";
	texture.SetFrameSize(AnimFrame_RGB, -1, 1);
	EXPECT_EQ(texture.GetTexelWidth(), 65535);
	texture.SetFrameSize(AnimFrame_RGB, 0, 0);
	EXPECT_EQ(texture.GetFramePixels().Size(), 0u);
}

// A planar image of the given libvpx format with chroma samples that say
// where they were read: U holds the chroma column, V the chroma row.
struct PlanarImage
{
	vpx_image_t image = {};
	std::vector<uint8_t> luma;
	std::vector<uint8_t> uPlane;
	std::vector<uint8_t> vPlane;

	PlanarImage(vpx_img_fmt_t format, int width, int height, int chromaWidth, int chromaHeight)
	{
		const int stride = width + 3;
		const int chromaStride = chromaWidth + 5;
		luma.assign(size_t(stride) * height, 128);
		uPlane.assign(size_t(chromaStride) * chromaHeight, 0);
		vPlane.assign(size_t(chromaStride) * chromaHeight, 0);
		for (int y = 0; y < chromaHeight; y++)
		{
			for (int x = 0; x < chromaWidth; x++)
			{
				uPlane[y * chromaStride + x] = uint8_t(100 + 20 * x);
				vPlane[y * chromaStride + x] = uint8_t(100 + 20 * y);
			}
		}
		image.fmt = format;
		image.planes[0] = luma.data();
		image.planes[1] = uPlane.data();
		image.planes[2] = vPlane.data();
		image.stride[0] = stride;
		image.stride[1] = chromaStride;
		image.stride[2] = chromaStride;
	}
};

Pixel Expected(int y, int u, int v)
{
	Pixel out;
	YUVToBGRA(y, u, v, out.data());
	return out;
}

TEST(AnimTextureFrames, VpxImagesReadTheirChromaPlanes)
{
	struct Case
	{
		vpx_img_fmt_t format;
		int rowShift, columnShift;
	};
	const Case cases[] = {
		{VPX_IMG_FMT_I420, 1, 1},
		{VPX_IMG_FMT_I422, 0, 1},
		{VPX_IMG_FMT_I444, 0, 0},
		{VPX_IMG_FMT_I440, 1, 0},
	};
	const int width = 5;
	const int height = 4;
	for (const Case& c : cases)
	{
		PlanarImage planes(c.format, width, height, ((width - 1) >> c.columnShift) + 1, ((height - 1) >> c.rowShift) + 1);
		AnimTexture texture;
		texture.SetFrameSize(AnimFrame_VpxImage, width, height);
		texture.SetFrame(nullptr, &planes.image);
		for (int y = 0; y < height; y++)
		{
			for (int x = 0; x < width; x++)
			{
				const Pixel expected = Expected(128, 100 + 20 * (x >> c.columnShift), 100 + 20 * (y >> c.rowShift));
				ASSERT_EQ(FramePixel(texture, x, y), expected) << c.format << " at " << x << ',' << y;
			}
		}
	}
	PlanarImage nv12(VPX_IMG_FMT_NV12, width, height, 3, 2);
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_VpxImage, width, height);
	texture.SetFrame(nullptr, &nv12.image);
	EXPECT_EQ(FramePixel(texture, 0, 0), (Pixel{0, 0, 0, 0})) << "other image formats are left alone";
}

TEST(AnimTextureFrames, OddWidthI420UsesTheLastChromaColumn)
{
	PlanarImage planes(VPX_IMG_FMT_I420, 3, 2, 2, 1);
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_VpxImage, 3, 2);
	texture.SetFrame(nullptr, &planes.image);
	EXPECT_EQ(FramePixel(texture, 2, 1), Expected(128, 120, 100)) << "column (3 - 1) / 2 = 1";
}

TEST(AnimTextureFrames, InheritedPixelsFollowTheFrame)
{
	uint8_t colors[768] = {};
	for (int i = 0; i < 256; i++) colors[3 * i] = colors[3 * i + 1] = colors[3 * i + 2] = uint8_t(i);
	for (int i = 0; i < 262144; i++) RGB256k[i] = uint8_t((i >> 12) * 4);
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_RGB, 2, 1);
	const uint8_t rgb[6] = {200, 200, 200, 40, 40, 40};
	texture.SetFrame(nullptr, rgb);
	const TArray<uint8_t> indices = texture.Get8BitPixels(false);
	ASSERT_EQ(indices.Size(), 2u);
	EXPECT_EQ(indices[0], 200);
	EXPECT_EQ(indices[1], 40);
	const TArray<uint8_t> grays = texture.Get8BitPixels(true);
	EXPECT_EQ(grays[0], (200 * 256) >> 8);
	EXPECT_EQ(texture.DetermineTranslucency(), 0) << "every frame pixel is opaque";
	EXPECT_EQ(texture.GetSourceImage(), nullptr);
	texture.SetFrameSize(AnimFrame_RGB, 2, 1);
	EXPECT_EQ(texture.DetermineTranslucency(), 1);
	EXPECT_EQ(texture.Get8BitPixels(false)[0], 0) << "transparent pixels are index 0";
}

TEST_F(MovieFrames, TexturesAreFilledInTurn)
{
	FGameTexture* first = TexMan.FindGameTexture("AnimTextureFrame1", ETextureType::Override, TEXMAN_TryAny);
	FGameTexture* second = TexMan.FindGameTexture("AnimTextureFrame2", ETextureType::Override, TEXMAN_TryAny);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(first->GetUseType(), ETextureType::Override);
	{
		AnimTextures frames;
		frames.SetSize(AnimFrame_RGB, 2, 2);
		EXPECT_EQ(first->GetCleanCount(), 1);
		EXPECT_EQ(second->GetCleanCount(), 1);
		EXPECT_EQ(first->GetDisplayWidth(), 2.f);
		EXPECT_EQ(second->GetTexture()->GetTexelHeight(), 2);

		const uint8_t one[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
		const uint8_t two[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
		const uint8_t three[12] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
		frames.SetFrame(nullptr, one);
		EXPECT_EQ(frames.GetFrame(), first);
		EXPECT_EQ(FramePixel(*Frame(first), 1, 1)[2], 1);
		EXPECT_EQ(first->GetCleanCount(), 2);
		frames.SetFrame(nullptr, two);
		EXPECT_EQ(frames.GetFrame(), second);
		EXPECT_EQ(FramePixel(*Frame(second), 0, 0)[2], 2);
		EXPECT_EQ(second->GetCleanCount(), 2);
		frames.SetSize(AnimFrame_RGB, 2, 2);
		frames.SetFrame(nullptr, three);
		EXPECT_EQ(frames.GetFrame(), first) << "SetSize does not change the turn";
		EXPECT_EQ(FramePixel(*Frame(first), 0, 0)[2], 3);
		EXPECT_EQ(FramePixel(*Frame(second), 0, 0)[2], 0) << "the other frame was cleared by SetSize";
	}
	EXPECT_EQ(first->GetCleanCount(), 5) << "the destructor cleans both";
	EXPECT_EQ(second->GetCleanCount(), 4);
	EXPECT_NE(TexMan.FindGameTexture("AnimTextureFrame1", ETextureType::Override, TEXMAN_TryAny), nullptr)
		<< "the textures outlive their player";
}

TEST(MovieFramesWithoutTextures, APlayerWithoutFrameTexturesDoesNothing)
{
	TexMan.DeleteAll();
	AnimTextures frames;
	frames.SetSize(AnimFrame_RGB, 2, 2);
	const uint8_t rgb[12] = {};
	frames.SetFrame(nullptr, rgb);
	EXPECT_EQ(frames.GetFrame(), nullptr);
}

}
