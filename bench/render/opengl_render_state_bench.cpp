// The OpenGL render state on llvmpipe: 10,000 draws alternating two
// materials and four colours, with the uniform uploads counted through the
// loader's entry points (target: fewer than 10 a draw).

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>

#include "render/opengl/buffers.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/entry_points.h"
#include "render/opengl/render_state.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "textures/material.h"
#include "textures/textures.h"

using namespace OpenGLRenderer;

namespace
{

int64_t uniformCalls = 0;
PFNGLUNIFORM1IPROC realUniform1i;
PFNGLUNIFORM1FPROC realUniform1f;
PFNGLUNIFORM2FVPROC realUniform2fv;
PFNGLUNIFORM4FVPROC realUniform4fv;
PFNGLUNIFORMMATRIX4FVPROC realUniformMatrix4fv;

void APIENTRY CountUniform1i(GLint l, GLint v) { uniformCalls++; realUniform1i(l, v); }
void APIENTRY CountUniform1f(GLint l, GLfloat v) { uniformCalls++; realUniform1f(l, v); }
void APIENTRY CountUniform2fv(GLint l, GLsizei c, const GLfloat* v) { uniformCalls++; realUniform2fv(l, c, v); }
void APIENTRY CountUniform4fv(GLint l, GLsizei c, const GLfloat* v) { uniformCalls++; realUniform4fv(l, c, v); }
void APIENTRY CountUniformMatrix4fv(GLint l, GLsizei c, GLboolean t, const GLfloat* v)
{
	uniformCalls++;
	realUniformMatrix4fv(l, c, t, v);
}

const char* const VertexSource = "#version 330 core\nlayout(location = 0) in vec3 aPosition;\n"
								 "void main() { gl_Position = vec4(aPosition, 1.0); }\n";
const char* const FragmentSource =
	"#version 330 core\nuniform vec4 uObjectColor; uniform vec4 uFogColor; uniform vec4 uAddColor;\n"
	"uniform int uTextureMode; uniform int uFogEnabled; uniform float uDesaturationFactor;\n"
	"uniform vec4 uLightAttr; uniform sampler2D tex; out vec4 color;\n"
	"void main() { color = texture(tex, vec2(0.5)) * uObjectColor * uFogColor + uAddColor * uLightAttr\n"
	"  * float(uTextureMode + uFogEnabled) * uDesaturationFactor; }\n";

class BenchManager : public FShaderManager
{
public:
	BenchManager() : program("bench")
	{
		auto compile = [](GLenum kind, const char* source) {
			GLuint shader = glCreateShader(kind);
			glShaderSource(shader, 1, &source, nullptr);
			glCompileShader(shader);
			return shader;
		};
		program.hVertProg = compile(GL_VERTEX_SHADER, VertexSource);
		program.hFragProg = compile(GL_FRAGMENT_SHADER, FragmentSource);
		program.hShader = glCreateProgram();
		glAttachShader(program.hShader, program.hVertProg);
		glAttachShader(program.hShader, program.hFragProg);
		glLinkProgram(program.hShader);
		program.FindUniformLocations();
	}
	FShader* Get(unsigned, bool, EPassType) override
	{
		program.Bind();
		return &program;
	}
	FShader program;
};

void BM_AlternatingDraws(benchmark::State& state)
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		state.SkipWithError("no SDL video driver");
		return;
	}
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
	SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
	if (context == nullptr)
	{
		state.SkipWithError("no OpenGL context");
		return;
	}
	LoadGLFunctions();
	gl_LoadExtensions();
	{
		FGLRenderer renderer(nullptr);
		renderer.Initialize();
		delete renderer.mShaderManager;
		renderer.mShaderManager = new BenchManager;
		glRenderer = &renderer;
		GLuint vertexArray = 0;
		glGenVertexArrays(1, &vertexArray);
		glBindVertexArray(vertexArray);
		GLVertexBuffer vertices;
		const float triangle[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
		vertices.SetData(sizeof(triangle), triangle, BufferUsage_Static);
		const FVertexBufferAttribute position = {0, 0, 1, 0};
		vertices.SetFormat(1, 1, 12, &position);

		TextureBackendHooks.CreateHardwareTexture = [](int bytes) -> IHardwareTexture* {
			return new FHardwareTexture(bytes);
		};
		FGameTexture first(new FTexture(16, 16), "FIRST", TexUse_Graphic);
		FGameTexture second(new FTexture(16, 16), "SECOND", TexUse_Graphic);
		const PalEntry colors[4] = {PalEntry(255, 255, 0, 0), PalEntry(255, 0, 255, 0), PalEntry(255, 0, 0, 255),
			PalEntry(255, 255, 255, 255)};
		glRenderState.Reset();
		glRenderState.SetVertexBuffer(&vertices);

		realUniform1i = glUniform1i;
		realUniform1f = glUniform1f;
		realUniform2fv = glUniform2fv;
		realUniform4fv = glUniform4fv;
		realUniformMatrix4fv = glUniformMatrix4fv;
		glUniform1i = &CountUniform1i;
		glUniform1f = &CountUniform1f;
		glUniform2fv = &CountUniform2fv;
		glUniform4fv = &CountUniform4fv;
		glUniformMatrix4fv = &CountUniformMatrix4fv;

		constexpr int DrawsPerPass = 10000;
		int64_t draws = 0;
		uniformCalls = 0;
		for (auto _ : state)
		{
			for (int i = 0; i < DrawsPerPass; i++)
			{
				glRenderState.SetMaterial((i & 1) != 0 ? &second : &first, 0, 0, 0, 0, -1);
				glRenderState.SetObjectColor(colors[i & 3]);
				glRenderState.Draw(DT_Triangles, 0, 3);
			}
			glFinish();
			draws += DrawsPerPass;
		}
		glUniform1i = realUniform1i;
		glUniform1f = realUniform1f;
		glUniform2fv = realUniform2fv;
		glUniform4fv = realUniform4fv;
		glUniformMatrix4fv = realUniformMatrix4fv;
		state.counters["uniforms/draw"] = double(uniformCalls) / double(draws > 0 ? draws : 1);
		state.counters["draws/s"] = benchmark::Counter(double(draws), benchmark::Counter::kIsRate);
		first.CleanHardwareData();
		second.CleanHardwareData();
		TextureBackendHooks.CreateHardwareTexture = nullptr;
		glDeleteVertexArrays(1, &vertexArray);
		glRenderer = nullptr;
	}
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_AlternatingDraws)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
