// The 2D layer through the real programs on llvmpipe: a dim over the whole
// screen and a textured picture read back from the frame buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "render/opengl/shader_fixture.h"
#include "textures/bitmap.h"
#include "textures/image.h"
#include "textures/textures.h"

using namespace OpenGLRenderer;

namespace
{

// A picture of four coloured quadrants, 8 x 8 texels, given as BGRA.
class QuadrantImage : public FImageSource
{
public:
	QuadrantImage()
	{
		Width = 8;
		Height = 8;
		Masked = false;
	}
	int CopyPixels(FBitmap* bitmap, int, int) override
	{
		// Top left red, top right green, bottom left blue, bottom right white.
		const uint8_t colours[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
		for (int y = 0; y < Height; y++)
		{
			for (int x = 0; x < Width; x++)
			{
				memcpy(bitmap->GetPixels() + y * bitmap->GetPitch() + x * 4, colours[(y >= 4) * 2 + (x >= 4)], 4);
			}
		}
		return -1;
	}
};

class TwoDLayerTest : public gltest::ShaderTest
{
protected:
	void SetUp() override
	{
		Start(45);
		if (!Started()) return;
		CompileAll();
		drawer.SetSize(frameBuffer->GetWidth(), frameBuffer->GetHeight());
		previousDrawer = drawer2D;
		drawer2D = &drawer;
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
	}
	void TearDown() override
	{
		if (Started())
		{
			drawer.Clear();
			drawer.OnFrameDone();
			drawer2D = previousDrawer;
		}
		ShaderTest::TearDown();
	}
	// The pixel at a fraction of the screen, top row first.
	const uint8_t* Pixel(double fx, double fy)
	{
		int pitch = 0;
		ESSType type;
		float gamma;
		picture = frameBuffer->GetScreenshotBuffer(pitch, type, gamma);
		const int x = int(fx * frameBuffer->GetWidth());
		const int y = int(fy * frameBuffer->GetHeight());
		return &picture[unsigned(y * pitch + x * 3)];
	}

	F2DDrawer drawer;
	F2DDrawer* previousDrawer = nullptr;
	TArray<uint8_t> picture;
};

#define EXPECT_COLOUR(pixel, r, g, b) \
	do { \
		const uint8_t* p = (pixel); \
		EXPECT_NEAR(p[0], r, 2); \
		EXPECT_NEAR(p[1], g, 2); \
		EXPECT_NEAR(p[2], b, 2); \
	} while (0)

} // namespace

TEST_F(TwoDLayerTest, AFullDimPaintsTheScreenItsColour)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	Dim(&drawer, PalEntry(255, 255, 0, 0), 1.0f, 0, 0, drawer.GetWidth(), drawer.GetHeight());
	frameBuffer->Draw2D();
	EXPECT_COLOUR(Pixel(0.5, 0.5), 255, 0, 0);
	EXPECT_COLOUR(Pixel(0.01, 0.99), 255, 0, 0);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TwoDLayerTest, HalfADimBlendsWithWhatIsThere)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	Dim(&drawer, PalEntry(255, 0, 0, 255), 0.5f, 0, 0, drawer.GetWidth(), drawer.GetHeight());
	frameBuffer->Draw2D();
	EXPECT_COLOUR(Pixel(0.5, 0.5), 0, 0, 128);
}

TEST_F(TwoDLayerTest, APictureIsDrawnWithItsTexels)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	auto* texture = new FImageTexture(new QuadrantImage);
	auto picture = std::make_unique<FGameTexture>(texture, "QUADRANT", TexUse_Graphic);
	const float w = float(drawer.GetWidth());
	const float h = float(drawer.GetHeight());
	const int first = int(drawer.vertices.Size());
	for (int i = 0; i < 4; i++)
	{
		F2DVertex vertex;
		vertex.Set(float(i & 1) * w, float(i >> 1) * h, 0, float(i & 1), float(i >> 1), PalEntry(255, 255, 255, 255));
		drawer.vertices.Push(vertex);
	}
	drawer.AddIndices(first, 6, 0, 1, 2, 1, 3, 2);
	RenderCommand command;
	command.texture = picture.get();
	command.firstIndex = int(drawer.indices.Size()) - 6;
	command.indexCount = 6;
	command.vertexCount = 4;
	command.firstVertex = first;
	command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
	// The drawer's own commands carry its fade, 1 unless the screen fades.
	command.fadeFactor = 1.0f;
	drawer.commands.Push(command);
	frameBuffer->Draw2D();
	EXPECT_COLOUR(Pixel(0.25, 0.25), 255, 0, 0);
	EXPECT_COLOUR(Pixel(0.75, 0.25), 0, 255, 0);
	EXPECT_COLOUR(Pixel(0.25, 0.75), 0, 0, 255);
	EXPECT_COLOUR(Pixel(0.75, 0.75), 255, 255, 255);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	drawer.Clear();
	drawer.OnFrameDone();
	picture.reset();
}
