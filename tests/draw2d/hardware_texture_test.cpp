// The texture layer reaches the screen's backend through hooks that the
// drawing layer fills when it is part of the program.

#include <gtest/gtest.h>

#include "support/fake_frame_buffer.h"
#include "draw2d/text_colors.h"
#include "draw2d/video.h"
#include "textures/hardware_texture.h"
#include "textures/textures.h"

namespace
{
struct RecordedTexture : IHardwareTexture
{
	explicit RecordedTexture(int bytes) : bytesPerTexel(bytes) {}
	int bytesPerTexel;
};

class RecordingFrameBuffer : public testsupport::FakeFrameBuffer
{
public:
	RecordingFrameBuffer() : FakeFrameBuffer(640, 400) {}
	IHardwareTexture* CreateHardwareTexture(int bytesPerTexel) override { return new RecordedTexture(bytesPerTexel); }
};
} // namespace

TEST(TextureHooks, HardwareTexturesComeFromTheScreen)
{
	ASSERT_NE(TextureBackendHooks.CreateHardwareTexture, nullptr);
	ASSERT_NE(TextureBackendHooks.ApplyLuminosityTranslation, nullptr);
	DFrameBuffer* const saved = activeFrameBuffer;
	activeFrameBuffer = nullptr;
	EXPECT_EQ(FTexture(4, 4).GetHardwareTexture(0, 0), nullptr) << "no screen, no backend texture";

	testsupport::FakeFrameBuffer plain(640, 400);
	activeFrameBuffer = &plain;
	EXPECT_EQ(FTexture(4, 4).GetHardwareTexture(0, 0), nullptr) << "a frame buffer without a GPU backend";

	RecordingFrameBuffer recording;
	activeFrameBuffer = &recording;
	{
		FTexture texture(4, 4);
		auto* indexed = static_cast<RecordedTexture*>(texture.GetHardwareTexture(0, TexBuf_Indexed));
		ASSERT_NE(indexed, nullptr);
		EXPECT_EQ(indexed->bytesPerTexel, 1);
		FWrapperTexture wrapper(8, 8);
		ASSERT_NE(wrapper.GetSystemTexture(), nullptr);
		EXPECT_EQ(static_cast<RecordedTexture*>(wrapper.GetSystemTexture())->bytesPerTexel, 4);
	}
	activeFrameBuffer = saved;

	// The luminosity step leaves the texels alone until the colour ramps exist
	// (other tests of the program may have built them).
	V_ClearLuminosityRamps();
	uint8_t texels[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	V_ApplyLuminosityTranslation(0x40000000 | (2 << 16), texels, 2);
	EXPECT_EQ(texels[0], 1);
	EXPECT_EQ(texels[7], 8);
}

// The luminosity translations of the fonts (the console's among them)
// recolour the texels of a glyph's texture through the colour's ramp.
TEST(TextureHooks, LuminosityTranslationsRecolourThroughTheRamp)
{
	V_BuildLuminosityRamps();
	PalEntry ramp[256];
	for (int level = 0; level < 256; level++)
	{
		ramp[level] = PalEntry(255, uint8_t(level), uint8_t(level / 2), 0);
	}
	// Ramp 3: colour range 1, the second set.
	V_SetLuminosityRamp(3, ramp);
	// White and mid grey, with their alpha, in BGRA.
	uint8_t texels[8] = {255, 255, 255, 200, 128, 128, 128, 255};
	TextureBackendHooks.ApplyLuminosityTranslation(0x40000000 | (1 << 17) | (1 << 16) | 0x00ff, texels, 2);
	// The ramp's slots run over lumMax - lumMin + 1 = 256 levels: white
	// (255) takes slot 255 * 255 / 256 = 254.
	EXPECT_EQ(texels[2], 254);
	EXPECT_EQ(texels[1], 127);
	EXPECT_EQ(texels[0], 0);
	EXPECT_EQ(texels[3], 200) << "alpha stays";
	EXPECT_EQ(texels[6], 127) << "mid grey: the middle of the ramp, (128 - 0) * 255 / 256";
	EXPECT_EQ(texels[4], 0);
	V_ClearLuminosityRamps();
}
