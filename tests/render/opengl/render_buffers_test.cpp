// The render buffers and the post-processing passes on llvmpipe: sample
// counts, which objects a change of settings makes again, the refused sizes,
// the eye copies, and the pipeline swap of a pass.

#include <gtest/gtest.h>

#include "console/cvars.h"
#include "render/opengl/post_process_render_state.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/shader_fixture.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/framework.h"

using namespace OpenGLRenderer;

namespace
{

int blitCalls = 0;
PFNGLBLITFRAMEBUFFERPROC realBlit;

void APIENTRY CountBlit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
	GLbitfield mask, GLenum filter)
{
	blitCalls++;
	realBlit(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
}

const char* const CopyShader =
	"layout(location = 0) in vec2 TexCoord;\n"
	"layout(location = 0) out vec4 FragColor;\n"
	"layout(binding = 0) uniform sampler2D InputTexture;\n"
	"void main() { FragColor = texture(InputTexture, TexCoord); }\n";

class RenderBuffersTest : public gltest::ShaderTest
{
protected:
	void SetUp() override
	{
		Start(45, {{"pp/copy.fp", std::string(CopyShader)}});
		if (!Started()) return;
		CompileAll();
	}
	void TearDown() override
	{
		gl_multisample = 1;
		gl_ssao = 0;
		ShaderTest::TearDown();
	}
	FGLRenderBuffers& Buffers() { return *glRenderer->mBuffers; }

	// A pass that copies its input into its output.
	PPShader copyShader{"shaders/pp/copy.fp", "", {}};
};

} // namespace

TEST_F(RenderBuffersTest, SampleCountsFollowTheSettingAndTheDriver)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	const int maximum = Buffers().GetMaxSamples();
	ASSERT_GT(maximum, 1);
	const struct
	{
		int setting;
		int samples;
	} cases[] = {{8, std::min(8, maximum)}, {-1, 0}, {0, 0}, {2, 2}};
	for (const auto& test : cases)
	{
		gl_multisample = test.setting;
		Buffers().Setup(64, 48, 64, 48);
		EXPECT_EQ(Buffers().GetSamples(), test.samples) << test.setting;
		EXPECT_NE(Buffers().SceneFrameBufferHandle(), 0u);
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderBuffersTest, SettingsRebuildTheSceneAResizeAlsoThePipeline)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	FGLRenderBuffers& buffers = Buffers();
	gl_multisample = 1;
	buffers.Setup(64, 48, 64, 48);
	const GLuint pipeline = buffers.PipelineTextureHandle(0);
	const GLuint scene = buffers.SceneFrameBufferHandle();
	buffers.BindEyeTexture(1, 0);
	EXPECT_EQ(buffers.EyeCount(), 2u);

	buffers.Setup(64, 48, 64, 48);
	EXPECT_EQ(buffers.SceneFrameBufferHandle(), scene) << "nothing changed, nothing made";

	gl_ssao = 1;
	buffers.Setup(64, 48, 64, 48);
	EXPECT_TRUE(buffers.SceneUsesTextures());
	EXPECT_NE(buffers.SceneDepthStencilTextureHandle(), 0u);
	EXPECT_EQ(buffers.PipelineTextureHandle(0), pipeline) << "ambient occlusion leaves the pipeline alone";
	EXPECT_EQ(buffers.EyeCount(), 2u);
	gl_ssao = 0;
	buffers.Setup(64, 48, 64, 48);
	EXPECT_FALSE(buffers.SceneUsesTextures());
	EXPECT_EQ(buffers.SceneDepthStencilTextureHandle(), 0u);
	EXPECT_EQ(buffers.PipelineTextureHandle(0), pipeline);

	buffers.Setup(80, 48, 80, 48);
	EXPECT_EQ(buffers.EyeCount(), 0u) << "a resize drops the eyes";
	EXPECT_EQ(buffers.GetWidth(), 80);
	buffers.BindEyeTexture(0, 0);
	GLint width = 0;
	glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
	EXPECT_EQ(width, 80) << "eyes come back at the new size";
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderBuffersTest, RefusedSizesAndASingleEye)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	EXPECT_EQ(FatalMessage([&] { Buffers().Setup(0, 400, 0, 400); }),
		"Requested invalid render buffer sizes: screen = 0x400");

	Buffers().Setup(64, 48, 64, 48);
	realBlit = glBlitFramebuffer;
	glBlitFramebuffer = &CountBlit;
	blitCalls = 0;
	EXPECT_EQ(Buffers().NextEye(1), 0);
	EXPECT_EQ(blitCalls, 0) << "one eye: nothing to copy";
	EXPECT_EQ(Buffers().NextEye(2), 1);
	EXPECT_EQ(blitCalls, 1) << "the picture goes to eye 0; eye 1 has nothing yet to come back";
	EXPECT_EQ(Buffers().NextEye(2), 0);
	EXPECT_EQ(blitCalls, 3);
	glBlitFramebuffer = realBlit;
}

TEST_F(RenderBuffersTest, PassesSwapThePipelineOnlyWhenTheyWriteTheNextTexture)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	Buffers().Setup(64, 48, 64, 48);
	GLPPRenderState state(&Buffers());
	const GLboolean blendBefore = glIsEnabled(GL_BLEND);
	PPTexture target(8, 8, PPPixelFormat::RGBA8);

	const struct
	{
		PPOutput output;
		int pipelineAfter;
	} cases[] = {
		{{PPTextureType::NextPipelineTexture, nullptr}, 1},
		{{PPTextureType::PPTexture, &target}, 1},
		{{PPTextureType::SceneColor, nullptr}, 1},
		{{PPTextureType::NextPipelineTexture, nullptr}, 0},
	};
	for (const auto& test : cases)
	{
		state.Reset();
		state.Shader = &copyShader;
		state.SetInput(0, PPTextureType::CurrentPipelineTexture);
		state.Output = test.output;
		state.SetNoBlend();
		state.Viewport = {0, 0, 8, 8};
		state.Draw();
		EXPECT_EQ(Buffers().CurrentPipelineIndex(), test.pipelineAfter) << int(test.output.Type);
	}
	EXPECT_NE(target.Backend, nullptr) << "made on first use";
	EXPECT_EQ(glIsEnabled(GL_BLEND), blendBefore) << "the pass puts blending back as it was";

	state.Reset();
	state.Shader = &copyShader;
	state.SetInput(0, PPTextureType::NextPipelineTexture);
	state.SetNoBlend();
	EXPECT_EQ(FatalMessage([&] { state.Draw(); }), "PPTextureType::NextPipelineTexture not allowed as input\n");
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderBuffersTest, BlendModesOfAPass)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	Buffers().Setup(64, 48, 64, 48);
	GLPPRenderState state(&Buffers());
	GLboolean blending = false;
	GLint source = 0, destination = 0;
	// The state is read back inside the pass, after its draw.
	PFNGLDRAWARRAYSPROC realDraw = glDrawArrays;
	static GLboolean* seenBlend;
	static GLint* seenSource;
	static GLint* seenDestination;
	static PFNGLDRAWARRAYSPROC forward;
	seenBlend = &blending;
	seenSource = &source;
	seenDestination = &destination;
	forward = realDraw;
	glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
		glGetBooleanv(GL_BLEND, seenBlend);
		glGetIntegerv(GL_BLEND_SRC_RGB, seenSource);
		glGetIntegerv(GL_BLEND_DST_RGB, seenDestination);
		forward(mode, first, count);
	};
	const struct
	{
		FRenderStyle style;
		bool blend;
		GLint source, destination;
	} cases[] = {
		{PPBlendNone, false, 0, 0},
		{PPBlendAdditive, true, GL_ONE, GL_ONE},
		{PPBlendAlpha, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	};
	for (const auto& test : cases)
	{
		state.Reset();
		state.Shader = &copyShader;
		state.SetInput(0, PPTextureType::CurrentPipelineTexture);
		state.SetOutput(PPTextureType::NextPipelineTexture);
		state.BlendMode = test.style;
		state.Viewport = {0, 0, 8, 8};
		state.Draw();
		EXPECT_EQ(bool(blending), test.blend) << test.style.AsDWORD;
		if (test.blend)
		{
			EXPECT_EQ(source, test.source);
			EXPECT_EQ(destination, test.destination);
		}
	}
	glDrawArrays = realDraw;
}
