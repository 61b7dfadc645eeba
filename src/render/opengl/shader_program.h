#pragma once
// The small programs of the post-processing side: a vertex and a fragment
// shader from lumps or text, patched to the driver's shading language,
// linked (or taken from the binary cache), with the uniform block each
// declares. The present shaders copy the finished picture to the screen
// (plain, and the three interleaved stereo kinds); the shadow-map shader
// builds the shadow map.

#include <vector>

#include "draw2d/buffers.h"
#include "draw2d/frame_buffer.h"
#include "render/opengl/entry_points.h"
#include "render/postprocess/final_passes.h"
#include "render/postprocess/uniform_block.h"
#include "render/postprocess/shader_patcher.h"
#include "render/scene/present_grading.h"
#include "utility/fstring.h"
#include "utility/tarray.h"

namespace OpenGLRenderer
{

class FShaderProgram : public PPShaderBackend
{
public:
	enum ShaderType
	{
		Vertex = 0,
		Fragment = 1,
		NumShaderTypes = 2,
	};

	FShaderProgram() = default;
	~FShaderProgram() override;

	// From a lump found in any resource file; a missing lump is fatal.
	void Compile(ShaderType type, const char* lumpName, const char* defines, int maxGlslVersion);
	void Compile(ShaderType type, const char* name, const FString& code, const char* defines, int maxGlslVersion);
	// Links, or loads the cached binary; a compile or link failure is fatal.
	void Link(const char* name);
	// Only below shading language 4.2, where the block cannot carry its
	// binding in the source.
	void SetUniformBufferLocation(int index, const char* name);
	void Bind();

	GLuint Handle() const { return mProgram; }
	const FString& Source(ShaderType type) const { return mShaderSources[type]; }
	// The version line, defines and the source, binding qualifiers taken out
	// where the version cannot have them (their units are then set by name
	// after linking).
	FString PatchShader(ShaderType type, const FString& code, const char* defines, int maxGlslVersion);

	IDataBuffer* Uniforms = nullptr;

private:
	void CreateShader(ShaderType type);
	void CompileShader(ShaderType type);
	FString GetShaderInfoLog(GLuint handle);
	FString GetProgramInfoLog(GLuint handle);

	GLuint mProgram = 0;
	GLuint mShaders[NumShaderTypes] = {};
	FString mShaderSources[NumShaderTypes];
	FString mShaderNames[NumShaderTypes];
	TArray<FSamplerBinding> samplerstobind;
};

// The uniform block of one post-processing shader: its values laid out as
// the block, the buffer they are uploaded into on binding point 2, and the
// block's field list.
template <class Record>
class ShaderUniformSet
{
public:
	ShaderUniformSet() = default;
	~ShaderUniformSet() { delete mBuffer; }
	ShaderUniformSet(const ShaderUniformSet&) = delete;
	ShaderUniformSet& operator=(const ShaderUniformSet&) = delete;

	void Init(std::vector<PPUniformField> fields) { mFields = std::move(fields); }
	FString CreateDeclaration(const char* name, int bindingPoint) const
	{
		return BuildUniformBlockDeclaration(name, mFields, bindingPoint);
	}
	// The buffer, made on first use by the frame buffer.
	void CreateBuffer()
	{
		if (mBuffer == nullptr && activeFrameBuffer != nullptr)
		{
			mBuffer = activeFrameBuffer->CreateDataBuffer(BindingPoint, false, false);
		}
	}
	// Uploads the values and binds the buffer to its binding point.
	void SetData();
	IDataBuffer* Buffer() const { return mBuffer; }

	static constexpr int BindingPoint = 2;
	Record Values{};

private:
	IDataBuffer* mBuffer = nullptr;
	std::vector<PPUniformField> mFields;
};

// The present shaders' block, laid out as the post-processing framework
// lays it out for both hardware back ends.
using PresentUniforms = PPPresentUniforms;
static_assert(sizeof(PresentUniforms) == 48, "the present block is 48 bytes");

struct ShadowMapUniforms
{
	float ShadowmapQuality;
	int NodesCount;
	float Padding0;
	float Padding1;

	static std::vector<PPUniformField> Desc();
};
static_assert(sizeof(ShadowMapUniforms) == 16, "the shadow-map block is 16 bytes");

class FPresentShaderBase
{
public:
	FPresentShaderBase() = default;
	virtual ~FPresentShaderBase() { delete mShader; }
	FPresentShaderBase(const FPresentShaderBase&) = delete;
	FPresentShaderBase& operator=(const FPresentShaderBase&) = delete;

	virtual void Bind() = 0;

	ShaderUniformSet<PresentUniforms> Uniforms;
	FShaderProgram* mShader = nullptr;

protected:
	virtual void Init(const char* fragmentLump, const char* programName);
	// The block's layout and its buffer (made once), for every program.
	void InitUniforms();
	// One program of the fragment lump with the defines, on the block's
	// binding point.
	FShaderProgram* Build(const char* fragmentLump, const char* programName, const char* defines);
};

class FPresentShader : public FPresentShaderBase
{
public:
	~FPresentShader() override
	{
		delete mPlainShader;
		delete mPictureShader;
		delete mPalettedShader;
	}
	// Binds the plain copy, made without the grade and the dither, while
	// Uniforms.Values are neutral (the usual case, and a whole-screen pass
	// less work per pixel on a software device); else the graded program.
	void Bind() override;
	// The copy of the software renderer's picture, rows top down and of the
	// letterbox's size, into the letterbox; an 8-bit one through the
	// palette in texture unit 2.
	void BindPicture(bool paletted);

	FShaderProgram* mPlainShader = nullptr;
	FShaderProgram* mPictureShader = nullptr;
	FShaderProgram* mPalettedShader = nullptr;
};

class FPresent3DCheckerShader : public FPresentShaderBase
{
public:
	void Bind() override;
};

class FPresent3DColumnShader : public FPresentShaderBase
{
public:
	void Bind() override;
};

class FPresent3DRowShader : public FPresentShaderBase
{
public:
	void Bind() override;
};

class FShadowMapShader
{
public:
	FShadowMapShader() = default;
	~FShadowMapShader() { delete mShader; }
	FShadowMapShader(const FShadowMapShader&) = delete;
	FShadowMapShader& operator=(const FShadowMapShader&) = delete;

	void Bind();

	ShaderUniformSet<ShadowMapUniforms> Uniforms;
	FShaderProgram* mShader = nullptr;
};

}
