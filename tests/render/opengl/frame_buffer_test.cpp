// The OpenGL frame buffer on llvmpipe: its start, the shared data it owns,
// the screenshot read-back, the light-map upload and its checks, and the
// pipelined swap fixed at start.

#include <gtest/gtest.h>

#include <memory>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "platform/sdl_video.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/test_context.h"
#include "render/opengl/render_state.h"
#include "render/opengl/frame_buffer.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/light_buffer.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "draw2d/video.h"

using namespace OpenGLRenderer;

namespace
{

int texImage3DCalls = 0;
int finishCalls = 0;
PFNGLTEXIMAGE3DPROC realTexImage3D;
PFNGLFINISHPROC realFinish;

void APIENTRY CountTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
	GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels)
{
	texImage3DCalls++;
	realTexImage3D(target, level, internalFormat, width, height, depth, border, format, type, pixels);
}

void APIENTRY CountFinish()
{
	finishCalls++;
	realFinish();
}

// The platform's window and context with the OpenGL frame buffer on them,
// started as the video start-up does.
class GLFrameBufferTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!context.Ready()) return;
		try
		{
			video = std::make_unique<SDLVideo>();
			frameBuffer.reset(new OpenGLFrameBuffer(nullptr, false));
		}
		catch (const CFatalError& error)
		{
			FatalErrorRaised = false;
			ConsoleOutputClosed = false;
			reason = error.GetMessage();
			return;
		}
		previous = activeFrameBuffer;
		activeFrameBuffer = frameBuffer.get();
		frameBuffer->InitializeState();
	}
	void TearDown() override
	{
		if (frameBuffer != nullptr)
		{
			activeFrameBuffer = previous;
			frameBuffer.reset();
		}
		video.reset();
		gl_pipeline_depth = 0;
	}
	bool Started() const { return frameBuffer != nullptr; }

	gltest::GLContext context;
	std::unique_ptr<SDLVideo> video;
	std::unique_ptr<OpenGLFrameBuffer> frameBuffer;
	DFrameBuffer* previous = nullptr;
	std::string reason;
};

#define REQUIRE_FRAME_BUFFER() \
	REQUIRE_GL_CONTEXT(context); \
	if (!Started()) GTEST_SKIP() << "No OpenGL window from the platform layer (" << reason << ")"

} // namespace

TEST_F(GLFrameBufferTest, StartOwnsTheSharedDataAndNamesTheDevice)
{
	REQUIRE_FRAME_BUFFER();
	EXPECT_EQ(frameBuffer->BackendKind(), 2);
	EXPECT_TRUE(frameBuffer->SavePicIsFlipped());
	EXPECT_STREQ(frameBuffer->DeviceName(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
	ASSERT_NE(frameBuffer->flatVertices, nullptr);
	ASSERT_NE(frameBuffer->skyVertices, nullptr);
	ASSERT_NE(frameBuffer->viewpoints, nullptr);
	ASSERT_NE(frameBuffer->lights, nullptr);
	ASSERT_NE(frameBuffer->bones, nullptr);
	EXPECT_EQ(frameBuffer->mPipelineNbr, 1);
	EXPECT_EQ(frameBuffer->capabilityFlags, int(gl.flags));
	EXPECT_EQ(frameBuffer->RenderState(), &glRenderState);
	EXPECT_EQ(glRenderState.mVertexBuffer, frameBuffer->flatVertices->currentBuffer);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameBufferTest, TheScreenshotIsReadTopRowFirst)
{
	REQUIRE_FRAME_BUFFER();
	const IntRect box = frameBuffer->outputLetterbox;
	ASSERT_GT(box.height, 1);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glEnable(GL_SCISSOR_TEST);
	glScissor(box.left, box.top + box.height / 2, box.width, box.height - box.height / 2);
	glClearColor(1, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glScissor(box.left, box.top, box.width, box.height / 2);
	glClearColor(0, 0, 1, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glDisable(GL_SCISSOR_TEST);

	int pitch = 0;
	ESSType type = SST_Paletted;
	float gamma = 0;
	const TArray<uint8_t> picture = frameBuffer->GetScreenshotBuffer(pitch, type, gamma);
	const int width = frameBuffer->GetWidth();
	const int height = frameBuffer->GetHeight();
	ASSERT_EQ(picture.Size(), unsigned(width * height * 3));
	EXPECT_EQ(pitch, width * 3);
	EXPECT_EQ(type, SST_RGB);
	EXPECT_EQ(gamma, 1.0f);
	EXPECT_EQ(picture[0], 255);
	EXPECT_EQ(picture[2], 0);
	const unsigned lastRow = unsigned((height - 1) * width * 3);
	EXPECT_EQ(picture[lastRow], 0);
	EXPECT_EQ(picture[lastRow + 2], 255);
}

TEST_F(GLFrameBufferTest, LightMapsAreCheckedBeforeTheyReachTheDriver)
{
	REQUIRE_FRAME_BUFFER();
	realTexImage3D = glTexImage3D;
	glTexImage3D = &CountTexImage3D;
	texImage3DCalls = 0;

	TArray<uint16_t> empty;
	frameBuffer->InitLightmap(64, 2, empty);
	EXPECT_EQ(frameBuffer->mLightmapTexture, 0u);

	TArray<uint16_t> shortData;
	shortData.Resize(100);
	PrintCapture capture;
	frameBuffer->InitLightmap(64, 2, shortData);
	EXPECT_EQ(texImage3DCalls, 0);
	EXPECT_EQ(shortData.Size(), 0u);
	EXPECT_NE(capture.Text().find("100"), std::string::npos) << capture.Text();
	EXPECT_NE(capture.Text().find("24576"), std::string::npos) << capture.Text();

	glActiveTexture(GL_TEXTURE3);
	TArray<uint16_t> data;
	data.Resize(4 * 4 * 2 * 3);
	frameBuffer->InitLightmap(4, 2, data);
	EXPECT_EQ(texImage3DCalls, 1);
	EXPECT_EQ(data.Size(), 0u);
	GLint active = 0;
	glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
	EXPECT_EQ(active, GL_TEXTURE3);
	glActiveTexture(GL_TEXTURE0);
	glTexImage3D = realTexImage3D;
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLFrameBufferTest, PipeliningIsFixedAtTheStart)
{
	REQUIRE_FRAME_BUFFER();
	realFinish = glFinish;
	glFinish = &CountFinish;
	finishCalls = 0;
	gl_finishbeforeswap = false;
	frameBuffer->Swap();
	EXPECT_EQ(finishCalls, 1);

	// A change of the setting waits for a restart.
	gl_pipeline_depth = 1;
	finishCalls = 0;
	frameBuffer->Swap();
	EXPECT_EQ(finishCalls, 1);
	glFinish = realFinish;

	frameBuffer.reset();
	frameBuffer.reset(new OpenGLFrameBuffer(nullptr, false));
	activeFrameBuffer = frameBuffer.get();
	frameBuffer->InitializeState();
	EXPECT_EQ(frameBuffer->mPipelineNbr, 1);
	EXPECT_EQ(frameBuffer->mPipelineType, 1);
	frameBuffer->Swap();
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

	// Two pipelines only from a configuration file, which runs no callback
	// (nor do the tests).
	frameBuffer.reset();
	gl_pipeline_depth = 2;
	frameBuffer.reset(new OpenGLFrameBuffer(nullptr, false));
	activeFrameBuffer = frameBuffer.get();
	frameBuffer->InitializeState();
	EXPECT_EQ(frameBuffer->mPipelineNbr, 2);
	IVertexBuffer* first = frameBuffer->flatVertices->currentBuffer;
	frameBuffer->Swap();
	EXPECT_NE(frameBuffer->flatVertices->currentBuffer, first);
	EXPECT_EQ(glRenderState.mVertexBuffer, frameBuffer->flatVertices->currentBuffer);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
