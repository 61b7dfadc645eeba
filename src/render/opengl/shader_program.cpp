#include "render/opengl/shader_program.h"

#include <cmath>
#include <cstddef>
#include <memory>

#include "filesystem/filesystem.h"
#include "filesystem/lump_text.h"
#include "render/opengl/buffers.h"
#include "render/opengl/capabilities.h"
#include "render/opengl/debug.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "render/opengl/shader_cache.h"
#include "utility/engine_errors.h"

namespace OpenGLRenderer
{

namespace
{

// The frame buffer's shading-language version decides where bindings can
// stand in the source.
bool BindingsInSource()
{
	return activeFrameBuffer != nullptr && activeFrameBuffer->shaderLanguageVersion >= 4.2f;
}

void ForgetActiveProgram()
{
	if (glRenderer != nullptr && glRenderer->mShaderManager != nullptr)
	{
		glRenderer->mShaderManager->ForgetActiveShader();
	}
}

} // namespace

template <class Record>
void ShaderUniformSet<Record>::SetData()
{
	if (mBuffer == nullptr)
	{
		return;
	}
	mBuffer->SetData(sizeof(Record), &Values, BufferUsage_Stream);
	if (auto* buffer = dynamic_cast<GLDataBuffer*>(mBuffer))
	{
		buffer->BindBase();
	}
}

template class ShaderUniformSet<PresentUniforms>;
template class ShaderUniformSet<ShadowMapUniforms>;

FShaderProgram::~FShaderProgram()
{
	if (glContextAvailable)
	{
		if (mProgram != 0) glDeleteProgram(mProgram);
		for (GLuint shader : mShaders)
		{
			if (shader != 0) glDeleteShader(shader);
		}
	}
	delete Uniforms;
}

void FShaderProgram::CreateShader(ShaderType type)
{
	mShaders[type] = glCreateShader(type == Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
}

void FShaderProgram::Compile(ShaderType type, const char* lumpName, const char* defines, int maxGlslVersion)
{
	const int lump = fileSystem.CheckNumForFullName(lumpName);
	if (lump == -1)
	{
		I_FatalError("Unable to load '%s'", lumpName);
	}
	Compile(type, lumpName, GetStringFromLump(lump), defines, maxGlslVersion);
}

void FShaderProgram::Compile(ShaderType type, const char* name, const FString& code, const char* defines,
	int maxGlslVersion)
{
	mShaderNames[type] = name;
	mShaderSources[type] = PatchShader(type, code, defines, maxGlslVersion);
}

void FShaderProgram::CompileShader(ShaderType type)
{
	CreateShader(type);
	const GLuint handle = mShaders[type];
	FGLDebug::LabelObject(GL_SHADER, handle, mShaderNames[type].GetChars());
	const char* text = mShaderSources[type].GetChars();
	const GLint length = GLint(mShaderSources[type].Len());
	glShaderSource(handle, 1, &text, &length);
	glCompileShader(handle);
	GLint status = 0;
	glGetShaderiv(handle, GL_COMPILE_STATUS, &status);
	if (status == 0)
	{
		I_FatalError("Compile Shader '%s':\n%s\n", mShaderNames[type].GetChars(), GetShaderInfoLog(handle).GetChars());
	}
	if (mProgram == 0)
	{
		mProgram = glCreateProgram();
	}
	glAttachShader(mProgram, handle);
}

void FShaderProgram::Link(const char* name)
{
	if (mProgram == 0)
	{
		mProgram = glCreateProgram();
	}
	const bool linked = LinkCachedProgram(mProgram, mShaderSources[Vertex], mShaderSources[Fragment]);
	if (!linked)
	{
		CompileShader(Vertex);
		CompileShader(Fragment);
		glLinkProgram(mProgram);
		GLint status = 0;
		glGetProgramiv(mProgram, GL_LINK_STATUS, &status);
		if (status == 0)
		{
			I_FatalError("Link Shader '%s':\n%s\n", name, GetProgramInfoLog(mProgram).GetChars());
		}
		SaveLinkedProgram(mProgram, mShaderSources[Vertex], mShaderSources[Fragment]);
	}
	FGLDebug::LabelObject(GL_PROGRAM, mProgram, name);
	if (!BindingsInSource())
	{
		glUseProgram(mProgram);
		ForgetActiveProgram();
		for (const FSamplerBinding& sampler : samplerstobind)
		{
			const GLint location = glGetUniformLocation(mProgram, sampler.name.GetChars());
			if (location != -1)
			{
				glUniform1i(location, sampler.binding);
			}
		}
	}
	samplerstobind.Reset();
}

void FShaderProgram::SetUniformBufferLocation(int index, const char* name)
{
	if (BindingsInSource())
	{
		return;
	}
	const GLuint block = glGetUniformBlockIndex(mProgram, name);
	if (block != GL_INVALID_INDEX)
	{
		glUniformBlockBinding(mProgram, block, GLuint(index));
	}
}

void FShaderProgram::Bind()
{
	glUseProgram(mProgram);
	ForgetActiveProgram();
}

FString FShaderProgram::GetShaderInfoLog(GLuint handle)
{
	static char buffer[10000];
	GLsizei length = 0;
	buffer[0] = 0;
	glGetShaderInfoLog(handle, sizeof(buffer), &length, buffer);
	return FString(buffer);
}

FString FShaderProgram::GetProgramInfoLog(GLuint handle)
{
	static char buffer[10000];
	GLsizei length = 0;
	buffer[0] = 0;
	glGetProgramInfoLog(handle, sizeof(buffer), &length, buffer);
	return FString(buffer);
}

FString FShaderProgram::PatchShader(ShaderType type, const FString& code, const char* defines, int maxGlslVersion)
{
	const float driverVersion = activeFrameBuffer != nullptr ? activeFrameBuffer->shaderLanguageVersion : gl.glslversion;
	const int shaderVersion = driverVersion >= 4.2f && maxGlslVersion < 420 ? 420 : maxGlslVersion;
	const int driverNumber = int(std::lround(double(driverVersion) * 10.0)) * 10;
	const int writtenVersion = shaderVersion < driverNumber ? shaderVersion : driverNumber;

	FString patched;
	patched.Format("#version %d\n", writtenVersion);
	if (defines != nullptr)
	{
		patched += defines;
	}
	patched += "precision highp int;\n";
	patched += "precision highp float;\n";
	patched += "#line 1\n";
	patched += RemoveLayoutLocationDecl(code, type == Vertex ? "out" : "in");
	if (shaderVersion < 420)
	{
		patched = RemoveSamplerBindings(patched, samplerstobind);
	}
	return patched;
}

std::vector<PPUniformField> ShadowMapUniforms::Desc()
{
	return {
		{"ShadowmapQuality", UniformType::Float, offsetof(ShadowMapUniforms, ShadowmapQuality)},
		{"NodesCount", UniformType::Int, offsetof(ShadowMapUniforms, NodesCount)},
		{"Padding0", UniformType::Float, offsetof(ShadowMapUniforms, Padding0)},
		{"Padding1", UniformType::Float, offsetof(ShadowMapUniforms, Padding1)},
	};
}

FShaderProgram* FPresentShaderBase::Build(const char* fragmentLump, const char* programName, const char* defines)
{
	const FString declaration = Uniforms.CreateDeclaration("Uniforms", ShaderUniformSet<PresentUniforms>::BindingPoint);
	const FString fragmentDefines = FString(defines) + declaration;
	// A compile or link failure throws: the half-built program goes with it.
	auto program = std::make_unique<FShaderProgram>();
	program->Compile(FShaderProgram::Vertex, "shaders/pp/screenquad.vp", declaration.GetChars(), 330);
	program->Compile(FShaderProgram::Fragment, fragmentLump, fragmentDefines.GetChars(), 330);
	program->Link(programName);
	program->SetUniformBufferLocation(ShaderUniformSet<PresentUniforms>::BindingPoint, "Uniforms");
	return program.release();
}

void FPresentShaderBase::InitUniforms()
{
	Uniforms.Init(PPPresentUniforms::Fields());
	Uniforms.CreateBuffer();
}

void FPresentShaderBase::Init(const char* fragmentLump, const char* programName)
{
	InitUniforms();
	delete mShader;
	mShader = Build(fragmentLump, programName, "");
}

void FPresentShader::Bind()
{
	if (mShader == nullptr)
	{
		Init("shaders/pp/present.fp", "shaders/pp/present");
	}
	if (!IsNeutralPresent(Uniforms.Values))
	{
		mShader->Bind();
		return;
	}
	if (mPlainShader == nullptr)
	{
		mPlainShader = Build("shaders/pp/present.fp", "shaders/pp/presentPlain", "#define PLAIN_COPY\n");
	}
	mPlainShader->Bind();
}

void FPresentShader::BindPicture(bool paletted)
{
	FShaderProgram*& program = paletted ? mPalettedShader : mPictureShader;
	if (program == nullptr)
	{
		InitUniforms();
		program = paletted ? Build("shaders/pp/present.fp", "shaders/pp/presentPaletted", "#define PICTURE\n#define PALETTED\n")
			: Build("shaders/pp/present.fp", "shaders/pp/presentPicture", "#define PICTURE\n");
	}
	program->Bind();
}

void FPresent3DCheckerShader::Bind()
{
	if (mShader == nullptr)
	{
		Init("shaders/pp/present_checker3d.fp", "shaders/pp/presentChecker3d");
	}
	mShader->Bind();
}

void FPresent3DColumnShader::Bind()
{
	if (mShader == nullptr)
	{
		Init("shaders/pp/present_column3d.fp", "shaders/pp/presentColumn3d");
	}
	mShader->Bind();
}

void FPresent3DRowShader::Bind()
{
	if (mShader == nullptr)
	{
		Init("shaders/pp/present_row3d.fp", "shaders/pp/presentRow3d");
	}
	mShader->Bind();
}

void FShadowMapShader::Bind()
{
	if (mShader == nullptr)
	{
		Uniforms.Init(ShadowMapUniforms::Desc());
		const FString declaration = Uniforms.CreateDeclaration("Uniforms", ShaderUniformSet<ShadowMapUniforms>::BindingPoint);
		mShader = new FShaderProgram();
		mShader->Compile(FShaderProgram::Vertex, "shaders/pp/screenquad.vp", "", 430);
		mShader->Compile(FShaderProgram::Fragment, "shaders/pp/shadowmap.fp", declaration.GetChars(), 430);
		mShader->Link("shaders/glsl/shadowmap");
		mShader->SetUniformBufferLocation(ShaderUniformSet<ShadowMapUniforms>::BindingPoint, "Uniforms");
		Uniforms.CreateBuffer();
	}
	mShader->Bind();
}

}
