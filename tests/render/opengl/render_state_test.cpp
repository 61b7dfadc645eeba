// The OpenGL render state on llvmpipe: which program a draw asks for, the
// uniforms it sends and skips, the blend and state calls, and draws that
// find no program or a style that draws nothing.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/cvars.h"
#include "render/opengl/buffers.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/test_context.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/render_state.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "support/console_commands.h"
#include "render/scene/draw_2d.h"
#include "support/print_capture.h"
#include "textures/hardware_texture.h"
#include "textures/textures.h"
#include "render/scene/hardware_settings.h"

using namespace OpenGLRenderer;

namespace
{

// Counts of the watched entry points, through wrappers around the real ones.
struct CallCounts
{
	int uniforms = 0;
	int draws = 0;
	int blendEquations = 0;
	int frontFace = 0;
	GLenum lastFrontFace = 0;
	int drawBuffers = 0;
	int lastDrawBufferCount = 0;
	int scissors = 0;
};
CallCounts counts;

PFNGLUNIFORM1IPROC realUniform1i;
PFNGLUNIFORM1FPROC realUniform1f;
PFNGLUNIFORM4FVPROC realUniform4fv;
PFNGLDRAWARRAYSPROC realDrawArrays;
PFNGLDRAWELEMENTSPROC realDrawElements;
PFNGLBLENDEQUATIONPROC realBlendEquation;
PFNGLFRONTFACEPROC realFrontFace;
PFNGLDRAWBUFFERSPROC realDrawBuffers;
PFNGLSCISSORPROC realScissor;

void APIENTRY CountUniform1i(GLint location, GLint value)
{
	counts.uniforms++;
	realUniform1i(location, value);
}
void APIENTRY CountUniform1f(GLint location, GLfloat value)
{
	counts.uniforms++;
	realUniform1f(location, value);
}
void APIENTRY CountUniform4fv(GLint location, GLsizei count, const GLfloat* value)
{
	counts.uniforms++;
	realUniform4fv(location, count, value);
}
void APIENTRY CountDrawArrays(GLenum mode, GLint first, GLsizei count)
{
	counts.draws++;
	realDrawArrays(mode, first, count);
}
void APIENTRY CountDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
	counts.draws++;
	realDrawElements(mode, count, type, indices);
}
void APIENTRY CountBlendEquation(GLenum mode)
{
	counts.blendEquations++;
	realBlendEquation(mode);
}
void APIENTRY CountFrontFace(GLenum mode)
{
	counts.frontFace++;
	counts.lastFrontFace = mode;
	realFrontFace(mode);
}
void APIENTRY CountDrawBuffers(GLsizei count, const GLenum* buffers)
{
	counts.drawBuffers++;
	counts.lastDrawBufferCount = count;
	realDrawBuffers(count, buffers);
}
void APIENTRY CountScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
	counts.scissors++;
	realScissor(x, y, width, height);
}

const char* const VertexSource = "#version 330 core\n"
								 "layout(location = 0) in vec3 aPosition;\n"
								 "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
const char* const FragmentSource = "#version 330 core\n"
								   "uniform vec4 uObjectColor; uniform vec4 uFogColor; uniform int uTextureMode;\n"
								   "uniform int uFogEnabled; uniform float uDesaturationFactor;\n"
								   "out vec4 color;\n"
								   "void main() { color = uObjectColor * uFogColor * float(uTextureMode + uFogEnabled) "
								   "* uDesaturationFactor; }\n";

GLuint Compile(GLenum kind, const char* source)
{
	const GLuint shader = glCreateShader(kind);
	glShaderSource(shader, 1, &source, nullptr);
	glCompileShader(shader);
	return shader;
}

// A manager with one small program for every material, recording what
// draws ask for.
class OneProgramManager : public FShaderManager
{
public:
	OneProgramManager() : program("test")
	{
		program.hVertProg = Compile(GL_VERTEX_SHADER, VertexSource);
		program.hFragProg = Compile(GL_FRAGMENT_SHADER, FragmentSource);
		program.hShader = glCreateProgram();
		glAttachShader(program.hShader, program.hVertProg);
		glAttachShader(program.hShader, program.hFragProg);
		glLinkProgram(program.hShader);
		program.FindUniformLocations();
	}
	FShader* Get(unsigned material, bool alphaTest, EPassType) override
	{
		requests.push_back({material, alphaTest});
		return &program;
	}
	FShader* GetReduced(unsigned material, bool alphaTest, EPassType pass, unsigned) override
	{
		return Get(material, alphaTest, pass);
	}

	FShader program;
	std::vector<std::pair<unsigned, bool>> requests;
};

// A context, the renderer with the test's manager, a bound vertex buffer
// and the wrappers in place.
class GLRenderStateTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!context.Ready()) return;
		glExtensions.Clear();
		gl_LoadExtensions();
		renderer = std::make_unique<FGLRenderer>(nullptr);
		manager = new OneProgramManager;
		renderer->mShaderManager = manager;
		glRenderer = renderer.get();
		glGenVertexArrays(1, &vertexArray);
		glBindVertexArray(vertexArray);
		vertices = std::make_unique<GLVertexBuffer>();
		const float triangle[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
		vertices->SetData(sizeof(triangle), triangle, BufferUsage_Static);
		const FVertexBufferAttribute position = {0, 0, 1, 0};
		vertices->SetFormat(1, 1, 12, &position);
		glRenderState.Reset();
		glRenderState.SetVertexBuffer(vertices.get());

		realUniform1i = glUniform1i;
		realUniform1f = glUniform1f;
		realUniform4fv = glUniform4fv;
		realDrawArrays = glDrawArrays;
		realDrawElements = glDrawElements;
		realBlendEquation = glBlendEquation;
		realFrontFace = glFrontFace;
		realDrawBuffers = glDrawBuffers;
		realScissor = glScissor;
		glUniform1i = &CountUniform1i;
		glUniform1f = &CountUniform1f;
		glUniform4fv = &CountUniform4fv;
		glDrawArrays = &CountDrawArrays;
		glDrawElements = &CountDrawElements;
		glBlendEquation = &CountBlendEquation;
		glFrontFace = &CountFrontFace;
		glDrawBuffers = &CountDrawBuffers;
		glScissor = &CountScissor;
		counts = CallCounts();
	}
	void TearDown() override
	{
		if (!context.Ready()) return;
		glUniform1i = realUniform1i;
		glUniform1f = realUniform1f;
		glUniform4fv = realUniform4fv;
		glDrawArrays = realDrawArrays;
		glDrawElements = realDrawElements;
		glBlendEquation = realBlendEquation;
		glFrontFace = realFrontFace;
		glDrawBuffers = realDrawBuffers;
		glScissor = realScissor;
		vertices.reset();
		glDeleteVertexArrays(1, &vertexArray);
		glRenderer = nullptr;
		renderer.reset();
		glRenderState.Reset();
	}

	gltest::GLContext context;
	std::unique_ptr<FGLRenderer> renderer;
	OneProgramManager* manager = nullptr;
	std::unique_ptr<GLVertexBuffer> vertices;
	GLuint vertexArray = 0;
};

} // namespace

TEST_F(GLRenderStateTest, ProgramChoiceAndAlphaTest)
{
	REQUIRE_GL_CONTEXT(context);
	EXPECT_EQ(glRenderState.mTextureMode, -1);
	glRenderState.EnableTexture(false);
	glRenderState.Draw(DT_Triangles, 0, 3);
	glRenderState.EnableTexture(true);
	glRenderState.AlphaFunc(0.5f);
	glRenderState.Draw(DT_Triangles, 0, 3);
	glRenderState.AlphaFunc(0.f);
	glRenderState.Draw(DT_Triangles, 0, 3);
	glRenderState.AlphaFunc(-1.f);
	glRenderState.Draw(DT_Triangles, 0, 3);
	ASSERT_EQ(manager->requests.size(), 4u);
	EXPECT_EQ(manager->requests[0].first, 6u);
	EXPECT_TRUE(manager->requests[1].second);
	EXPECT_TRUE(manager->requests[2].second);
	EXPECT_FALSE(manager->requests[3].second);
	EXPECT_EQ(counts.draws, 4);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The parts of the material program a draw leaves unused: a plain scene
// draw on a level without a light map skips all the scene may skip, a 2D
// draw skips the scene, and each setting that a part reads brings that part
// back (glow and gradient only while switched on).
TEST(GLRenderStateShaderSkips, EachSettingBringsBackThePartThatReadsIt)
{
	const unsigned scene = SKIP_ALL & ~unsigned(SKIP_SCENE);
	static const float glowing[4] = {1, 0, 0, 64};
	static const float none[4] = {0, 0, 0, 0};
	const struct
	{
		const char* name;
		void (*set)(FGLRenderState&);
		int fogValue;
		int textureMode;
		unsigned expected;
	} cases[] = {
		{"plain", nullptr, 0, 0, scene},
		{"texture mode not set", nullptr, 0, -1, scene},
		{"2D layer", nullptr, -3, 0, SKIP_ALL & ~unsigned(SKIP_2D | SKIP_FOG)},
		{"fog", nullptr, 2, 0, scene & ~unsigned(SKIP_FOG)},
		{"coloured fog", nullptr, -2, 0, scene & ~unsigned(SKIP_FOG)},
		{"light list", [](FGLRenderState& s) { s.SetLightIndex(0); }, 0, 0, scene & ~unsigned(SKIP_DYNAMIC_LIGHTS)},
		{"brightmap", nullptr, 0, 0x10000, scene & ~unsigned(SKIP_LAYERS)},
		{"detail map", nullptr, 0, 0x20000, scene & ~unsigned(SKIP_LAYERS)},
		{"glow map", nullptr, 0, 0x40000, scene & ~unsigned(SKIP_LAYERS)},
		{"stencil texture mode", nullptr, 0, 1, scene & ~unsigned(SKIP_SURFACE_EFFECTS)},
		{"clamped", nullptr, 0, 0x80000, scene & ~unsigned(SKIP_SURFACE_EFFECTS)},
		{"desaturated", [](FGLRenderState& s) { s.SetDesaturation(0.5f); }, 0, 0, scene & ~unsigned(SKIP_SURFACE_EFFECTS)},
		{"glow", [](FGLRenderState& s) { s.EnableGlow(true); s.SetGlowParams(glowing, none); }, 0, 0,
			scene & ~unsigned(SKIP_SURFACE_EFFECTS)},
		{"glow switched off", [](FGLRenderState& s) { s.SetGlowParams(none, glowing); }, 0, 0, scene},
		{"glow without colour", [](FGLRenderState& s) { s.EnableGlow(true); s.SetGlowParams(none, none); }, 0, 0, scene},
		{"gradient", [](FGLRenderState& s) { s.EnableGradient(true); s.SetObjectColor2(PalEntry(255, 9, 9, 9)); }, 0, 0,
			scene & ~unsigned(SKIP_SURFACE_EFFECTS)},
		{"gradient switched off", [](FGLRenderState& s) { s.SetObjectColor2(PalEntry(255, 9, 9, 9)); }, 0, 0, scene},
		{"light map", [](FGLRenderState& s) { s.levelHasLightmap = true; }, 0, 0, scene & ~unsigned(SKIP_LIGHTMAP)},
	};
	for (const auto& test : cases)
	{
		FGLRenderState state;
		if (test.set != nullptr) test.set(state);
		EXPECT_EQ(state.ShaderSkips(test.fogValue, test.textureMode, state.levelHasLightmap), test.expected) << test.name;
	}
}

TEST_F(GLRenderStateTest, FogValuesAndUnchangedUniforms)
{
	REQUIRE_GL_CONTEXT(context);
	FShader& program = manager->program;
	glRenderState.EnableFog(1);
	glRenderState.SetFog(PalEntry(0, 0, 0, 0), 0);
	glRenderState.Draw(DT_Triangles, 0, 3);
	EXPECT_EQ(program.muFogEnabled.value, int(gl_fogmode));
	glRenderState.SetFog(PalEntry(0, 40, 0, 0), 0);
	glRenderState.Draw(DT_Triangles, 0, 3);
	EXPECT_EQ(program.muFogEnabled.value, -int(gl_fogmode));
	glRenderState.EnableFog(2);
	glRenderState.Draw(DT_Triangles, 0, 3);
	EXPECT_EQ(program.muFogEnabled.value, -3);

	counts.uniforms = 0;
	glRenderState.Draw(DT_Triangles, 0, 3);
	// Nothing changed, nothing sent (the program has no detail parameters,
	// the one value sent every time).
	EXPECT_EQ(counts.uniforms, 0);
	glRenderState.SetObjectColor(PalEntry(255, 1, 2, 3));
	glRenderState.Draw(DT_Triangles, 0, 3);
	EXPECT_EQ(counts.uniforms, 1);
}

TEST_F(GLRenderStateTest, StateCallsAndANothingStyle)
{
	REQUIRE_GL_CONTEXT(context);
	glRenderState.SetCulling(2);
	EXPECT_EQ(counts.lastFrontFace, GLenum(GL_CW));
	glRenderState.SetScissor(0, 0, -1, 5);
	EXPECT_EQ(counts.scissors, 0);
	EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
	glRenderState.EnableDrawBuffers(5);
	EXPECT_EQ(counts.lastDrawBufferCount, 3);
	glRenderState.EnableDrawBuffers(1);
	glGetError();

	// Blend operation 0: no equation is sent and nothing is drawn.
	glRenderState.SetRenderStyle(FRenderStyle(0, 1, 0));
	glRenderState.Draw(DT_Triangles, 0, 3);
	EXPECT_EQ(counts.draws, 0);
	EXPECT_EQ(counts.blendEquations, 0);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	glRenderState.SetRenderStyle(STYLE_Translucent);
	glRenderState.Draw(DT_Triangles, 0, 3);
	EXPECT_EQ(counts.draws, 1);
	EXPECT_EQ(counts.blendEquations, 1);
}

namespace
{

// A manager that has no program to give.
class NoProgramManager : public FShaderManager
{
public:
	FShader* Get(unsigned, bool, EPassType) override { return nullptr; }
	FShader* GetReduced(unsigned, bool, EPassType, unsigned) override { return nullptr; }
};

} // namespace

TEST(GLRenderStateNoProgram, DrawsNothingAndSaysSoOnce)
{
	gltest::GLContext context;
	REQUIRE_GL_CONTEXT(context);
	glExtensions.Clear();
	gl_LoadExtensions();
	FGLRenderer renderer(nullptr);
	renderer.mShaderManager = new NoProgramManager;
	glRenderer = &renderer;
	GLuint vertexArray = 0;
	glGenVertexArrays(1, &vertexArray);
	glBindVertexArray(vertexArray);
	realDrawArrays = glDrawArrays;
	glDrawArrays = &CountDrawArrays;
	counts = CallCounts();
	testsupport::Developer developer;
	PrintCapture capture;
	glRenderState.Reset();
	glRenderState.Draw(DT_Triangles, 0, 3);
	glRenderState.Draw(DT_Triangles, 0, 3);
	glDrawArrays = realDrawArrays;
	EXPECT_EQ(counts.draws, 0);
	EXPECT_EQ(std::count(capture.Text().begin(), capture.Text().end(), '\n'), 1) << capture.Text();
	glDeleteVertexArrays(1, &vertexArray);
	glRenderer = nullptr;
}

namespace
{

int textureBindings = 0;
PFNGLBINDTEXTUREPROC realBindTextureForMaterials;

void APIENTRY CountTextureBindings(GLenum target, GLuint texture)
{
	textureBindings += texture != 0;
	realBindTextureForMaterials(target, texture);
}

} // namespace

// A material drawn twice binds its texture once; the swap forgets the
// material and unbinds every texture, and the next draw binds again.
TEST_F(GLRenderStateTest, MaterialsBindOncePerFrame)
{
	REQUIRE_GL_CONTEXT(context);
	// The drawing layer's own hook is put back: later tests draw through it.
	const auto previousHook = TextureBackendHooks.CreateHardwareTexture;
	TextureBackendHooks.CreateHardwareTexture = [](int bytes) -> IHardwareTexture* {
		return new FHardwareTexture(bytes);
	};
	renderer->mSamplerManager = new FSamplerManager;
	{
		FGameTexture picture(new FTexture(8, 8), "PICTURE", TexUse_Graphic);
		realBindTextureForMaterials = glBindTexture;
		glBindTexture = &CountTextureBindings;
		textureBindings = 0;
		for (int i = 0; i < 2; i++)
		{
			glRenderState.SetMaterial(&picture, 0, 0, CLAMP_XY, 0, -1);
			glRenderState.Draw(DT_Triangles, 0, 3);
		}
		EXPECT_EQ(textureBindings, 1);
		glRenderState.ClearLastMaterial();
		FHardwareTexture::UnbindAll();
		glRenderState.SetMaterial(&picture, 0, 0, CLAMP_XY, 0, -1);
		glRenderState.Draw(DT_Triangles, 0, 3);
		EXPECT_EQ(textureBindings, 2);
		glBindTexture = realBindTextureForMaterials;
		picture.CleanHardwareData();
	}
	TextureBackendHooks.CreateHardwareTexture = previousHook;
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
