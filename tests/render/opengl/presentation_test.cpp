// The frame's way to the window on llvmpipe: the picture in the render
// buffers and the 2D layer over it reach the back buffer through the present
// pass with the player's gamma; the present values; the stereo modes'
// rectangles; the screenshot of a letterboxed screen; the menu's stereo list;
// the software renderer's picture, which without a post-processing step is
// drawn once, with the 2D layer, straight into the presented frame, and
// equals the frame the full way (the picture into the pipeline texture,
// then the present pass) makes, a setting with a step taking the full way,
// and the captures after a one-pass picture holding it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/shader_fixture.h"
#include "render/opengl/shader_program.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/final_passes.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/stereo_modes.h"
#include "support/software_picture.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/textures.h"
#include "ui/option_values.h"

using namespace OpenGLRenderer;

namespace
{

std::vector<IntRect> viewports;
int clears = 0;
PFNGLVIEWPORTPROC realViewport;
PFNGLCLEARPROC realClear;

void APIENTRY RecordViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
	viewports.push_back({x, y, width, height});
	realViewport(x, y, width, height);
}

void APIENTRY CountClear(GLbitfield mask)
{
	clears++;
	realClear(mask);
}

// Fills a rectangle of the bound frame buffer (GL rows, bottom up).
void Fill(int x, int y, int width, int height, float r, float g, float b)
{
	glEnable(GL_SCISSOR_TEST);
	glScissor(x, y, width, height);
	glClearColor(r, g, b, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glDisable(GL_SCISSOR_TEST);
}

class PresentationTest : public gltest::ShaderTest
{
protected:
	void SetUp() override
	{
		Start(45);
		if (!Started()) return;
		CompileAll();
		previousDrawer = drawer2D;
		drawer2D = &drawer;
	}
	void TearDown() override
	{
		if (Started())
		{
			drawer.Clear();
			drawer.OnFrameDone();
			drawer2D = previousDrawer;
		}
		glViewport = realViewport != nullptr ? realViewport : glViewport;
		vid_gamma = 1.0f;
		vid_scalefactor = 1.0f;
		vr_mode = 0;
		ShaderTest::TearDown();
	}
	// The window at that size, the frame started; false when the video
	// driver keeps its own size.
	bool Resize(int width, int height)
	{
		SDL_SetWindowSize(Priv::window, width, height);
		frameBuffer->SetSize(frameBuffer->GetClientWidth(), frameBuffer->GetClientHeight());
		if (frameBuffer->GetClientWidth() != width || frameBuffer->GetClientHeight() != height)
		{
			return false;
		}
		frameBuffer->BeginFrame();
		drawer.SetSize(frameBuffer->GetWidth(), frameBuffer->GetHeight());
		return true;
	}
	TArray<uint8_t> Screenshot(int& pitch)
	{
		ESSType type;
		float gamma;
		return frameBuffer->GetScreenshotBuffer(pitch, type, gamma);
	}
	void WatchViewports()
	{
		viewports.clear();
		realViewport = glViewport;
		glViewport = &RecordViewport;
	}

	F2DDrawer drawer;
	F2DDrawer* previousDrawer = nullptr;
};

#define REQUIRE_SIZE(width, height) \
	if (!Resize(width, height)) GTEST_SKIP() << "The video driver keeps its window at " \
		<< frameBuffer->GetClientWidth() << "x" << frameBuffer->GetClientHeight()

#define EXPECT_COLOUR(pixel, r, g, b) \
	do { \
		const uint8_t* p = (pixel); \
		EXPECT_NEAR(p[0], r, 2); \
		EXPECT_NEAR(p[1], g, 2); \
		EXPECT_NEAR(p[2], b, 2); \
	} while (0)

int pictureDraws = 0;
PFNGLDRAWARRAYSPROC passDrawArrays;
PFNGLDRAWELEMENTSPROC passDrawElements;

void APIENTRY CountPassArrays(GLenum mode, GLint first, GLsizei count)
{
	pictureDraws++;
	passDrawArrays(mode, first, count);
}

void APIENTRY CountPassElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
	pictureDraws++;
	passDrawElements(mode, count, type, indices);
}

constexpr int PictureWidth = 640;
constexpr int PictureHeight = 400;

class SoftwarePictureTest : public PresentationTest
{
protected:
	void SetUp() override
	{
		PresentationTest::SetUp();
		if (!Started()) return;
		pictures = std::make_unique<testsupport::SoftwarePictures>();
	}
	void TearDown() override
	{
		StopCounting();
		testsupport::ResetPictureStepSettings();
		pictures.reset();
		PresentationTest::TearDown();
	}
	// The window at the test's size and a frame begun; false when the video
	// driver keeps its own size.
	bool BeginFrame()
	{
		if (!Resize(PictureWidth, PictureHeight)) return false;
		// What a frame leaves in the pipeline texture shows where none of
		// this frame's passes went.
		glRenderer->mBuffers->BindCurrentFB();
		glClearColor(1, 0, 1, 1);
		glClear(GL_COLOR_BUFFER_BIT);
		return true;
	}
	// A picture of the screen's size as the software renderer leaves it.
	FGameTexture* Picture(bool paletted) { return pictures->Make(PictureWidth, PictureHeight, paletted); }
	void DrawWeaponAndHud() { testsupport::DrawWeaponAndHud(frameBuffer.get(), drawer, PictureWidth, PictureHeight); }
	void FullWay(FGameTexture* picture)
	{
		testsupport::DrawFullWay(frameBuffer.get(), drawer, picture, PictureWidth, PictureHeight);
	}
	void CountDraws()
	{
		pictureDraws = 0;
		passDrawArrays = glDrawArrays;
		passDrawElements = glDrawElements;
		glDrawArrays = &CountPassArrays;
		glDrawElements = &CountPassElements;
	}
	void StopCounting()
	{
		if (passDrawArrays != nullptr) glDrawArrays = passDrawArrays;
		if (passDrawElements != nullptr) glDrawElements = passDrawElements;
	}
	TArray<uint8_t> Screenshot()
	{
		int pitch = 0;
		return PresentationTest::Screenshot(pitch);
	}
	// The pipeline texture's pixel (GL rows, bottom up).
	std::vector<uint8_t> PipelinePixel(int x, int y)
	{
		std::vector<uint8_t> pixel(4);
		glRenderer->mBuffers->BindCurrentFB();
		glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		return pixel;
	}

	std::unique_ptr<testsupport::SoftwarePictures> pictures;
};

#define REQUIRE_PICTURE_FRAME() \
	if (!BeginFrame()) GTEST_SKIP() << "The video driver keeps its window at " \
		<< frameBuffer->GetClientWidth() << "x" << frameBuffer->GetClientHeight()

#define EXPECT_PIXEL(pixel, r, g, b) \
	do { \
		const uint8_t* p = (pixel); \
		EXPECT_EQ(p[0], r); \
		EXPECT_EQ(p[1], g); \
		EXPECT_EQ(p[2], b); \
	} while (0)

} // namespace

TEST_F(PresentationTest, TheFrameAndItsTwoDLayerReachTheWindow)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(640, 400);
	glRenderer->mBuffers->BindCurrentFB();
	Fill(0, 200, 640, 200, 1, 0, 0);
	Fill(0, 0, 640, 200, 0, 0, 1);
	// A green 2D quad over the left quarter of the lower half.
	Dim(&drawer, PalEntry(255, 0, 255, 0), 1.0f, 0, 200, 160, 200);
	frameBuffer->Update();

	int pitch = 0;
	ESSType type = SST_Paletted;
	float gamma = 0;
	const TArray<uint8_t> picture = frameBuffer->GetScreenshotBuffer(pitch, type, gamma);
	ASSERT_EQ(picture.Size(), 640u * 400u * 3u);
	EXPECT_EQ(pitch, 1920);
	EXPECT_EQ(type, SST_RGB);
	EXPECT_EQ(gamma, 1.0f);
	// The first row is the top.
	EXPECT_COLOUR(&picture[0], 255, 0, 0);
	EXPECT_COLOUR(&picture[399 * 1920 + 639 * 3], 0, 0, 255);
	// The 2D layer lies over the picture.
	EXPECT_COLOUR(&picture[300 * 1920 + 80 * 3], 0, 255, 0);
	EXPECT_COLOUR(&picture[300 * 1920 + 320 * 3], 0, 0, 255);
	EXPECT_TRUE(drawer.commands.Size() == 0) << "the 2D command list is cleared";
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PresentationTest, GammaIsAppliedOnTheWayToTheWindow)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(320, 200);
	const struct
	{
		float gamma;
		int shown;
	} cases[] = {{1.0f, 64}, {2.0f, 128}};
	for (const auto& test : cases)
	{
		vid_gamma = test.gamma;
		frameBuffer->BeginFrame();
		glRenderer->mBuffers->BindCurrentFB();
		// A quarter grey: its square root is a half.
		Fill(0, 0, 640, 400, 0.25f, 0.25f, 0.25f);
		frameBuffer->Update();
		int pitch = 0;
		const TArray<uint8_t> picture = Screenshot(pitch);
		ASSERT_FALSE(picture.Size() == 0);
		EXPECT_NEAR(picture[24 * pitch + 32 * 3], test.shown, 2) << "gamma " << test.gamma;
	}
}

TEST_F(PresentationTest, ALetterboxedScreenIsResampledForTheScreenshot)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(640, 400);
	// The virtual screen is at least 640 x 400 and the test window's surface
	// no larger than 640 x 480, so the letterbox is made smaller than the
	// screen: 480 x 300, three quarters.
	frameBuffer->outputLetterbox = {0, 0, 480, 300};
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDisable(GL_DITHER);
	for (int column = 0; column < 8; column++)
	{
		Fill(column, 0, 1, 400, float(column * 20) / 255.0f, 0, 0);
	}
	int pitch = 0;
	const TArray<uint8_t> picture = Screenshot(pitch);
	ASSERT_EQ(picture.Size(), 640u * 400u * 3u);
	const int sourceColumns[] = {0, 1, 1, 2, 3};
	for (int x = 0; x < 5; x++)
	{
		EXPECT_EQ(picture[x * 3], sourceColumns[x] * 20) << "output column " << x;
		EXPECT_EQ(picture[399 * 1920 + x * 3], sourceColumns[x] * 20) << "the last row alike";
	}
}

TEST(PresentValues, SettingsAreClampedAndTheDitherScaleFollowsTheBitDepth)
{
	const struct
	{
		float gamma, contrast, saturation;
		float invGamma, contrastShown, saturationShown;
	} grading[] = {
		{0.05f, 1.0f, 1.0f, 10.0f, 1.0f, 1.0f},
		{5.0f, 0.05f, -20.0f, 0.25f, 0.1f, -15.0f},
		{2.0f, 4.0f, 20.0f, 0.5f, 3.0f, 15.0f},
	};
	for (const auto& test : grading)
	{
		vid_gamma = test.gamma;
		vid_contrast = test.contrast;
		vid_saturation = test.saturation;
		const PresentUniforms values = PresentValues(true, 0.5f, 0.25f);
		EXPECT_FLOAT_EQ(values.InvGamma, test.invGamma) << test.gamma;
		EXPECT_FLOAT_EQ(values.Contrast, test.contrastShown) << test.contrast;
		EXPECT_FLOAT_EQ(values.Saturation, test.saturationShown) << test.saturation;
		EXPECT_FLOAT_EQ(values.UVScale[0], 0.5f);
		EXPECT_FLOAT_EQ(values.UVScale[1], 0.25f);
		const PresentUniforms plain = PresentValues(false, 1, 1);
		EXPECT_EQ(plain.InvGamma, 1.0f) << "no gamma for copies that must stay as they are";
		EXPECT_EQ(plain.Contrast, 1.0f);
		EXPECT_EQ(plain.Saturation, 1.0f);
	}
	vid_gamma = 1.0f;
	vid_contrast = 1.0f;
	vid_saturation = 1.0f;

	const struct
	{
		int bits;
		float scale;
	} dither[] = {{-1, 255}, {8, 255}, {10, 1023}, {0, 0}};
	for (const auto& test : dither)
	{
		gl_dither_bpc = test.bits;
		EXPECT_EQ(PresentValues(true, 1, 1).ColorScale, test.scale) << test.bits;
	}
	gl_dither_bpc = 0;
}

// The plain copy stands in for the graded present only where the grade
// would change nothing: each setting off its neutral value needs the
// graded program.
TEST(PresentValues, OnlyNeutralSettingsTakeThePlainCopy)
{
	EXPECT_TRUE(IsNeutralPresent(PresentValues(true, 0.5f, 1)));
	EXPECT_TRUE(IsNeutralPresent(PresentValues(false, 1, 1)));
	const struct
	{
		const char* name;
		FFloatCVarRef* setting;
		float value;
	} graded[] = {
		{"gamma", &vid_gamma, 1.2f},
		{"contrast", &vid_contrast, 0.9f},
		{"brightness", &vid_brightness, 0.1f},
		{"saturation", &vid_saturation, 0.5f},
	};
	for (const auto& test : graded)
	{
		const float neutral = *test.setting;
		*test.setting = test.value;
		EXPECT_FALSE(IsNeutralPresent(PresentValues(true, 1, 1))) << test.name;
		EXPECT_TRUE(IsNeutralPresent(PresentValues(false, 1, 1))) << test.name << ": copies without the grade";
		*test.setting = neutral;
	}
	gl_dither_bpc = 8;
	EXPECT_FALSE(IsNeutralPresent(PresentValues(true, 1, 1))) << "dithered";
	gl_dither_bpc = 0;
	PresentUniforms hdr = PresentValues(true, 1, 1);
	hdr.HdrMode = 1;
	EXPECT_FALSE(IsNeutralPresent(hdr));
}

TEST_F(PresentationTest, StereoModesDivideTheLetterbox)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(320, 200);
	IntRect& letterbox = frameBuffer->outputLetterbox;

	// Side by side with an odd width: the right eye has the extra column.
	vr_mode = 3;
	letterbox = {0, 0, 101, 100};
	WatchViewports();
	glRenderer->PresentStereo();
	glViewport = realViewport;
	std::vector<IntRect> eyes;
	for (const IntRect& box : viewports)
	{
		if (box.height == 100 && box.width < 101) eyes.push_back(box);
	}
	ASSERT_EQ(eyes.size(), 2u);
	EXPECT_EQ(eyes[0].width, 50);
	EXPECT_EQ(eyes[1].left, 50);
	EXPECT_EQ(eyes[1].width, 51);

	// Half height side by side leaves the letterbox at the top.
	vr_mode = 8;
	letterbox = {0, 7, 320, 186};
	glRenderer->PresentStereo();
	EXPECT_EQ(letterbox.top, 0);

	// Top and bottom: eye 0 above.
	vr_mode = 11;
	letterbox = {0, 0, 320, 200};
	WatchViewports();
	glRenderer->PresentStereo();
	glViewport = realViewport;
	ASSERT_GE(viewports.size(), 3u);
	EXPECT_EQ(viewports[viewports.size() - 2].top, 100);
	EXPECT_EQ(viewports.back().top, 0);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PresentationTest, OneEyeModesPresentThroughThePlainCopy)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(320, 200);
	for (int mode : {5, 6, 10})
	{
		vr_mode = mode;
		frameBuffer->BeginFrame();
		glRenderer->mBuffers->BindCurrentFB();
		Fill(0, 0, 640, 400, 1, 0, 0);
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		Fill(0, 0, 640, 400, 0, 0, 0);
		frameBuffer->Update();
		int pitch = 0;
		const TArray<uint8_t> picture = Screenshot(pitch);
		ASSERT_FALSE(picture.Size() == 0);
		// The stereo presentations draw nothing for these modes.
		SCOPED_TRACE(mode);
		EXPECT_COLOUR(&picture[24 * pitch + 32 * 3], 255, 0, 0);
	}
}

TEST_F(PresentationTest, ALetterboxFillingTheWindowLeavesNoBorders)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(320, 200);
	frameBuffer->outputLetterbox = {0, 0, 320, 200};
	realClear = glClear;
	glClear = &CountClear;
	clears = 0;
	glRenderer->ClearBorders();
	EXPECT_EQ(clears, 0);
	frameBuffer->outputLetterbox = {4, 0, 312, 200};
	glRenderer->ClearBorders();
	EXPECT_EQ(clears, 2) << "a strip left and right";
	glClear = realClear;
}

TEST_F(PresentationTest, AScreenCopyWritesOnlyTheRowsItWasAskedFor)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(640, 400);
	// 218 is no multiple of 4: padded rows would overrun the buffer, which
	// the address sanitizer reports.
	std::vector<uint8_t> buffer(218 * 100 * 3);
	frameBuffer->CopyScreenToBuffer(218, 100, buffer.data());
	GLint alignment = 0;
	glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
	EXPECT_EQ(alignment, 4);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(StereoModeList, TheQuadBufferedModeLeavesTheMenu)
{
	auto* list = new FOptionValues;
	for (double value : {0.0, 7.0, 3.0})
	{
		list->mValues.Push({value, FString(), FString()});
	}
	OptionValues.Insert(FName("VRMode"), list);
	UpdateVRModes();
	ASSERT_EQ(list->mValues.Size(), 2u);
	EXPECT_EQ(list->mValues[0].Value, 0.0);
	EXPECT_EQ(list->mValues[1].Value, 3.0);
	M_ClearOptionValues();
	UpdateVRModes();
	EXPECT_EQ(OptionValues.CheckKey(FName("VRMode")), nullptr) << "no list, nothing to do";
}

// Run by the test entry that starts Xvfb: SDL's x11 driver gives a
// double-buffered window without stereo back buffers.
TEST_F(PresentationTest, X11QuadBufferedStereoFallsBackToOneEye)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver == nullptr || strcmp(driver, "x11") != 0)
	{
		GTEST_SKIP() << "Needs SDL's x11 video driver on an X server (the Xvfb test entry runs it), not "
			<< (driver != nullptr ? driver : "none");
	}
	REQUIRE_SIZE(640, 400);
	auto* list = new FOptionValues;
	for (double value : {0.0, 7.0, 11.0})
	{
		list->mValues.Push({value, FString(), FString()});
	}
	OptionValues.Insert(FName("VRMode"), list);

	vr_mode = 7;
	glRenderer->mBuffers->BindCurrentFB();
	Fill(0, 0, 640, 400, 1, 0, 0);
	glRenderer->Flush();
	int pitch = 0;
	const TArray<uint8_t> picture = Screenshot(pitch);
	ASSERT_FALSE(picture.Size() == 0);
	// Eye 0 alone, over the whole letterbox.
	EXPECT_COLOUR(&picture[200 * pitch + 320 * 3], 255, 0, 0);
	ASSERT_EQ(list->mValues.Size(), 2u);
	EXPECT_EQ(list->mValues[1].Value, 11.0) << "the quad-buffered entry left the menu";
	M_ClearOptionValues();
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PresentationTest, WipeCapturesAndTheSavePictureBuffers)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_SIZE(640, 400);
	glRenderer->mBuffers->BindCurrentFB();
	Fill(0, 0, 640, 400, 0, 1, 0);
	std::unique_ptr<FTexture> capture(frameBuffer->WipeStartScreen());
	ASSERT_NE(capture, nullptr);
	EXPECT_EQ(capture->GetTexelWidth(), frameBuffer->screenViewport.width);
	auto* hardware = static_cast<FHardwareTexture*>(capture->GetHardwareTexture(0, 0));
	ASSERT_NE(hardware, nullptr);
	glBindTexture(GL_TEXTURE_2D, hardware->GetTextureHandle());
	std::vector<uint8_t> pixels(size_t(capture->GetTexelWidth()) * capture->GetTexelHeight() * 4);
	glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	EXPECT_EQ(pixels[1], 255) << "the capture holds the picture so far";
	EXPECT_EQ(pixels[0], 0);

	frameBuffer->SetSaveBuffers(true);
	EXPECT_EQ(glRenderer->mBuffers, glRenderer->mSaveBuffers);
	EXPECT_EQ(glRenderer->mBuffers->GetWidth(), 216);
	EXPECT_EQ(glRenderer->mBuffers->GetHeight(), 162);
	frameBuffer->SetSaveBuffers(false);
	EXPECT_EQ(glRenderer->mBuffers, glRenderer->mScreenBuffers);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SoftwarePictureTest, WithoutAnEffectThePictureGoesToTheWindowInOnePassAndEqualsTheFullWay)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	for (const bool paletted : {false, true})
	{
		SCOPED_TRACE(paletted ? "8-bit picture" : "true-colour picture");
		REQUIRE_PICTURE_FRAME();
		FGameTexture* picture = Picture(paletted);
		CountDraws();
		ASSERT_TRUE(frameBuffer->ShowSoftwarePictureInOnePass(picture, paletted));
		DrawWeaponAndHud();
		frameBuffer->Update();
		StopCounting();
		const int onePassDraws = pictureDraws;
		const TArray<uint8_t> onePass = Screenshot();
		const std::vector<uint8_t> untouched = PipelinePixel(10, 10);

		REQUIRE_PICTURE_FRAME();
		CountDraws();
		FullWay(Picture(paletted));
		frameBuffer->Update();
		StopCounting();
		const int fullWayDraws = pictureDraws;
		const TArray<uint8_t> fullWay = Screenshot();

		// The picture, the weapon and the HUD; the full way copies the
		// pipeline texture to the window on top.
		EXPECT_EQ(onePassDraws, 3);
		EXPECT_EQ(fullWayDraws, 4);
		EXPECT_EQ(untouched[0], 255) << "the one pass drew nothing into the pipeline texture";
		EXPECT_EQ(untouched[1], 0);
		ASSERT_EQ(onePass.Size(), unsigned(PictureWidth * PictureHeight * 3));
		ASSERT_EQ(fullWay.Size(), onePass.Size());
		// The full way shows what lay under the patch of index 0 through it.
		const unsigned pitch = PictureWidth * 3;
		const unsigned patchRows = testsupport::PicturePatchSize * pitch;
		EXPECT_TRUE(memcmp(&onePass[patchRows], &fullWay[patchRows], onePass.Size() - patchRows) == 0)
			<< "the two ways give different frames";
		// Rows top down, the quadrants in place; index 0 shows its palette
		// entry, no hole.
		EXPECT_PIXEL(&onePass[5 * pitch + 5 * 3], 255, 0, 0);
		EXPECT_PIXEL(&onePass[50 * pitch + 50 * 3], 255, 0, 0);
		EXPECT_PIXEL(&onePass[50 * pitch + 600 * 3], 0, 255, 0);
		EXPECT_PIXEL(&onePass[250 * pitch + 50 * 3], 0, 0, 255);
		EXPECT_PIXEL(&onePass[250 * pitch + 600 * 3], 255, 255, 255);
		EXPECT_PIXEL(&onePass[320 * pitch + 320 * 3], 255, 255, 0);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	}
}

TEST_F(SoftwarePictureTest, EachSettingWithAPassOverThePictureTakesTheFullWay)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	for (const testsupport::PictureStepSetting& setting : testsupport::PictureStepSettings)
	{
		SCOPED_TRACE(setting.name);
		setting.set();
		REQUIRE_PICTURE_FRAME();
		FGameTexture* picture = Picture(false);
		CountDraws();
		EXPECT_FALSE(frameBuffer->ShowSoftwarePictureInOnePass(picture, false));
		EXPECT_EQ(pictureDraws, 0) << "nothing was drawn for the full way to draw again";
		StopCounting();
		drawer.Clear();
		frameBuffer->Update();
		testsupport::ResetPictureStepSettings();
	}
}

TEST_F(SoftwarePictureTest, CapturesAfterAOnePassPictureHoldThePicture)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	REQUIRE_PICTURE_FRAME();
	ASSERT_TRUE(frameBuffer->ShowSoftwarePictureInOnePass(Picture(false), false));
	// A wipe's end screen, in the frame: the picture and the 2D layer so far.
	std::unique_ptr<FTexture> end(frameBuffer->WipeEndScreen());
	ASSERT_NE(end, nullptr);
	std::vector<uint8_t> pixels(size_t(PictureWidth) * PictureHeight * 4);
	glBindTexture(GL_TEXTURE_2D, static_cast<FHardwareTexture*>(end->GetHardwareTexture(0, 0))->GetTextureHandle());
	glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	// GL rows, bottom up: the picture's top left quadrant is red.
	const size_t topLeft = (size_t(PictureHeight - 50) * PictureWidth + 50) * 4;
	EXPECT_EQ(pixels[topLeft], 255);
	EXPECT_EQ(pixels[topLeft + 2], 0);
	frameBuffer->Update();

	// The next frame's wipe starts from the frame shown, not from what
	// the pipeline texture held before it.
	REQUIRE_PICTURE_FRAME();
	ASSERT_TRUE(frameBuffer->ShowSoftwarePictureInOnePass(Picture(false), false));
	frameBuffer->Update();
	std::unique_ptr<FTexture> start(frameBuffer->WipeStartScreen());
	ASSERT_NE(start, nullptr);
	glBindTexture(GL_TEXTURE_2D, static_cast<FHardwareTexture*>(start->GetHardwareTexture(0, 0))->GetTextureHandle());
	glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
	EXPECT_EQ(pixels[topLeft], 255);
	EXPECT_EQ(pixels[topLeft + 2], 0) << "the capture holds the pipeline texture's old magenta";
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
