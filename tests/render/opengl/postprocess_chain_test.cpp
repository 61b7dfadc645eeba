// The post-processing chain on llvmpipe with the engine's own shader
// sources: every effect on at once draws without a GL error, and a mod's
// shader gets its uniform block and its input.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "console/cvars.h"
#include "render/opengl/debug.h"
#include "render/opengl/post_process_render_state.h"
#include "render/opengl/render_buffers.h"
#include "render/opengl/shader_fixture.h"
#include "render/opengl/shader_program.h"
#include "render/postprocess/ambient_occlusion.h"
#include "render/postprocess/bloom.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/framework.h"
#include "render/scene/gldefs.h"
#include "support/postprocess_shaders.h"
#include "support/print_capture.h"
#include "support/source_paths.h"
#include "world/state_lights.h"

using namespace OpenGLRenderer;

namespace
{

// Scales the picture's red by a uniform and writes a second uniform into
// green, so that a read-back shows both the block and the input arrived.
const char* const CustomShader =
	"void main()\n"
	"{\n"
	"\tvec4 color = texture(InputTexture, TexCoord);\n"
	"\tFragColor = vec4(color.r * redScale, green.y, color.b, 1.0);\n"
	"}\n";

// The same shader as a mod's GLDEFS gives it, with one more uniform whose
// name would change the program's text if it were pasted into it.
const char* const HostileDefinition =
	"hardwareshader postprocess scene\n"
	"{\n"
	"\tname \"hostile\"\n"
	"\tshader \"shaders/custom/tint.fp\" 330\n"
	"\tuniform float \"x; discard\" = 1.0\n"
	"\tuniform float redScale = 0.5\n"
	"\tuniform vec2 green = 0.0, 0.25\n"
	"\tenabled\n"
	"}\n";

PPShaderUniformValue Value(int type, double x, double y = 0)
{
	PPShaderUniformValue value;
	value.Type = type;
	value.Values[0] = x;
	value.Values[1] = y;
	return value;
}

class PostprocessChainTest : public gltest::ShaderTest
{
protected:
	void SetUp() override
	{
		Start(Version(),
			{{"custom/tint.fp", std::string(CustomShader)}, {"custom/gldefs.txt", std::string(HostileDefinition)}});
		if (!Started()) return;
		PostProcessShader definition;
		definition.Name = "tint";
		definition.Target = "scene";
		definition.ShaderLumpName = "shaders/custom/tint.fp";
		definition.Enabled = true;
		definition.Uniforms["redScale"] = Value(PPShaderUniformFloat, 0.5);
		definition.Uniforms["green"] = Value(PPShaderUniformVec2, 0.0, 0.25);
		postProcessShaderList.Push(definition);
	}
	virtual int Version() const { return 45; }
	void TearDown() override
	{
		gl_multisample = 1;
		gl_bloom = false;
		gl_ssao = 0;
		gl_tonemap = 0;
		gl_lens = false;
		gl_fxaa = 0;
		gl_menu_blur = -1.f;
		gl_debug_level = 0;
		postProcessShaderList.Clear();
		postprocessEffects.customShaders.CreateShaders();
		ShaderTest::TearDown();
	}
	void SetSize(int width, int height)
	{
		frameBuffer->screenViewport = {0, 0, width, height};
		frameBuffer->sceneViewport = {0, 0, width, height};
		glRenderer->mBuffers->Setup(width, height, width, height);
	}
	// Fills the current pipeline texture.
	void FillPicture(float r, float g, float b)
	{
		glRenderer->mBuffers->BindCurrentFB();
		glViewport(0, 0, frameBuffer->screenViewport.width, frameBuffer->screenViewport.height);
		glClearColor(r, g, b, 1);
		glClear(GL_COLOR_BUFFER_BIT);
	}
};

// Shading language 3.3: no sampler bindings in the source, no gather.
class PostprocessChain33Test : public PostprocessChainTest
{
protected:
	int Version() const override { return 33; }
};

// Runs the whole chain once with the settings as they are; true when no GL
// error came of it.
bool RunChain()
{
	glRenderer->mBuffers->BindSceneFB(false);
	glClearColor(0.5f, 0.5f, 0.5f, 1);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	glRenderer->AmbientOccludeScene(1.5f);
	glRenderer->PostProcessScene(0, 0.5f, {});
	glFinish();
	return glGetError() == GL_NO_ERROR;
}

} // namespace

TEST_F(PostprocessChainTest, EveryEffectDrawsWithoutAnError)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	gl_bloom = true;
	gl_ssao = 2;
	gl_tonemap = 3;
	gl_lens = true;
	gl_fxaa = 2;
	SetSize(640, 400);
	FGLDebug debug;
	gl_debug_level = 1;
	debug.Update();
	PrintCapture capture;

	FillPicture(0.8f, 0.4f, 0.2f);
	glRenderer->mBuffers->BindSceneFB(false);
	glClearColor(0.5f, 0.5f, 0.5f, 1);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	glRenderer->AmbientOccludeScene(1.5f);
	glRenderer->PostProcessScene(0, 0.5f, {});
	gl_menu_blur = 2.0f;
	glRenderer->BlurScene(0.f);
	glFinish();
	debug.Update();

	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	EXPECT_EQ(capture.Take(), "") << "debug level 1 reports nothing";
	// The picture survives the chain: finite, not black, and the mod's
	// shader ran last (it writes green).
	glRenderer->mBuffers->BindCurrentFB();
	float pixel[4] = {};
	glReadPixels(320, 200, 1, 1, GL_RGBA, GL_FLOAT, pixel);
	for (float channel : pixel) EXPECT_TRUE(std::isfinite(channel));
	EXPECT_GT(pixel[0], 0.05f);
	EXPECT_GT(pixel[2], 0.05f);
	EXPECT_NEAR(pixel[1], 0.25f, 0.01f);
	EXPECT_NE(postprocessEffects.fxaa.FXAA.Backend, nullptr) << "the FXAA program was built and drawn";
	EXPECT_NE(postprocessEffects.ssao.OcclusionTexture.Backend, nullptr);
	EXPECT_NE(postprocessEffects.exposure.ExposureTexture.Backend, nullptr);
	gl_debug_level = 0;
	debug.Update();
}

TEST_F(PostprocessChainTest, AModsShaderReadsItsBlockAndThePicture)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	SetSize(64, 48);
	FillPicture(0.8f, 1.0f, 0.6f);
	glRenderer->PostProcessScene(0, 1.0f, {});

	glRenderer->mBuffers->BindCurrentFB();
	uint8_t pixel[4] = {};
	glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
	EXPECT_NEAR(pixel[0], 102, 2) << "red 0.8 scaled by 0.5";
	EXPECT_NEAR(pixel[1], 64, 2) << "green from the vec2's second value";
	EXPECT_NEAR(pixel[2], 153, 2);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PostprocessChainTest, AGLDefsUniformNamedLikeCodeIsLeftOut)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	postProcessShaderList.Clear();
	postprocessEffects.customShaders.CreateShaders();
	const int lump = fileSystem.CheckNumForFullName("shaders/custom/gldefs.txt");
	ASSERT_NE(lump, -1);
	TArray<FLightAssociation> associations;
	GLDefsParser(lump, associations).DoParseDefs();
	ASSERT_EQ(postProcessShaderList.Size(), 1u);

	PrintCapture capture;
	SetSize(64, 48);
	FillPicture(0.8f, 1.0f, 0.6f);
	glRenderer->PostProcessScene(0, 1.0f, {});
	EXPECT_EQ(capture.Take(), "Post-process shader 'hostile': uniform name 'x; discard' is not a GLSL identifier; left out\n");

	// The rest of the definition builds and draws: no discard came of it.
	glRenderer->mBuffers->BindCurrentFB();
	uint8_t pixel[4] = {};
	glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
	EXPECT_NEAR(pixel[0], 102, 2);
	EXPECT_NEAR(pixel[1], 64, 2);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PostprocessChainTest, EveryShaderVariantBuilds)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	const struct
	{
		int multisample, ssao, tonemap, fxaa;
	} cases[] = {{4, 3, 1, 1}, {1, 1, 2, 3}, {1, 0, 4, 4}, {1, 0, 5, 0}};
	for (const auto& test : cases)
	{
		gl_multisample = test.multisample;
		gl_ssao = test.ssao;
		gl_tonemap = test.tonemap;
		gl_fxaa = test.fxaa;
		SetSize(64, 48);
		EXPECT_TRUE(RunChain()) << test.multisample << " " << test.ssao << " " << test.tonemap << " " << test.fxaa;
	}
	postprocessEffects.tonemap.ClearPaletteTexture();
}

namespace
{

// Every post-processing source, in every variant the effects describe,
// compiles and links on the language of the test's context.
void ExpectEveryShaderLinks()
{
	std::set<std::string> lumps;
	for (const auto& shader : testsupport::EveryPostProcessShader())
	{
		if (shader->FragmentShader.IndexOf("fxaa") >= 0 && shader->Defines.IndexOf("FXAA_GATHER4_ALPHA 1") >= 0 &&
			activeFrameBuffer->shaderLanguageVersion < 4.0f)
		{
			continue;
		}
		lumps.insert(shader->VertexShader.GetChars());
		lumps.insert(shader->FragmentShader.GetChars());
		FShaderProgram* program = GLPPRenderState::GetGLShader(shader.get());
		GLint status = 0;
		glGetProgramiv(program->Handle(), GL_LINK_STATUS, &status);
		EXPECT_EQ(status, GL_TRUE) << shader->FragmentShader.GetChars() << " " << shader->Defines.GetChars();
	}
	EXPECT_EQ(lumps, testsupport::PostProcessLumps(testsupport::ShaderSourceFolder()));
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace

TEST_F(PostprocessChainTest, EverySourceLinksOnShadingLanguage45)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	ExpectEveryShaderLinks();
}

TEST_F(PostprocessChain33Test, EverySourceLinksOnShadingLanguage33)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	ExpectEveryShaderLinks();
}

TEST_F(PostprocessChain33Test, TheChainOnShadingLanguage33)
{
	REQUIRE_SHADER_FRAME_BUFFER();
	gl_bloom = true;
	gl_ssao = 1;
	gl_tonemap = 2;
	gl_lens = true;
	gl_fxaa = 4;
	// The descriptions outlive the earlier tests' devices; only a change of
	// quality re-describes the FXAA shaders for this one's language.
	postprocessEffects.fxaa.BuiltQuality = -1;
	SetSize(64, 48);
	EXPECT_TRUE(RunChain());
	EXPECT_EQ(postprocessEffects.fxaa.FXAA.Version, 330);
}
