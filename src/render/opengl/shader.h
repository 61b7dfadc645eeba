#pragma once
// The programs that draw the scene and the 2D layer, and the manager that
// builds them one per call (so start-up can show progress) and selects them
// per draw. Each program is assembled from the engine archive's shader lumps
// behind a fixed uniform interface; a program keeps the locations of its
// per-draw uniforms and the values it last received, so unchanged values
// are not sent again.

#include <unordered_map>

#include "render/opengl/entry_points.h"
#include "render/postprocess/shader_tables.h"
#include "render/scene/render_state.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

namespace OpenGLRenderer
{

template <class T>
struct CachedUniform
{
	T value{};
	GLint location = -1;
};

// The declarations every material and effect program starts with, followed
// by the four noise defines.
const char* ShaderInterfaceText();


class FShader
{
public:
	explicit FShader(const char* name) : mName(name) {}
	~FShader();
	FShader(const FShader&) = delete;
	FShader& operator=(const FShader&) = delete;

	// Builds the program from the lumps; a material argument beginning with
	// "#" is shader text itself. Failures raise a recoverable error.
	bool Load(const char* name, const char* vertexLump, const char* fragmentLump, const char* materialLump,
		const char* lightLump, const char* defines);
	// Makes this program the active one; glUseProgram only when it is not.
	bool Bind();
	GLuint GetHandle() const { return hShader; }

	GLuint hShader = 0;
	GLuint hVertProg = 0;
	GLuint hFragProg = 0;
	FName mName;

	CachedUniform<float> muDesaturation;
	CachedUniform<int> muFogEnabled;
	CachedUniform<int> muTextureMode;
	CachedUniform<FVector4> muLightParms;
	CachedUniform<TVector2<float>> muClipSplit;
	CachedUniform<int> muLightIndex;
	CachedUniform<int> muBoneIndexBase;
	CachedUniform<FVector4> muFogColor;
	CachedUniform<FVector4> muDynLightColor;
	CachedUniform<FVector4> muObjectColor;
	CachedUniform<FVector4> muObjectColor2;
	CachedUniform<FVector4> muAddColor;
	CachedUniform<FVector4> muTextureBlendColor;
	CachedUniform<FVector4> muTextureModulateColor;
	CachedUniform<FVector4> muTextureAddColor;

	GLint glowbottomcolor_index = -1;
	GLint glowtopcolor_index = -1;
	GLint glowbottomplane_index = -1;
	GLint glowtopplane_index = -1;
	GLint gradientbottomplane_index = -1;
	GLint gradienttopplane_index = -1;
	GLint splitbottomplane_index = -1;
	GLint splittopplane_index = -1;
	GLint detailparms_index = -1;

	CachedUniform<float> muInterpolationFactor;
	CachedUniform<float> muAlphaThreshold;
	CachedUniform<TVector2<float>> muSpecularMaterial;
	CachedUniform<float> muTimer;

	GLint lights_index = -1;
	GLint modelmatrix_index = -1;
	GLint normalmodelmatrix_index = -1;
	GLint texturematrix_index = -1;

	// What the program last drew with, so that features switched off are
	// sent once more in their off state.
	int currentglowstate = 0;
	int currentgradientstate = 0;
	int currentsplitstate = 0;
	bool currentTextureMatrixState = true;
	bool currentModelMatrixState = true;

	// Every location of the record, each cached value back to zero.
	void FindUniformLocations();

private:
	void BindBlocksAndSamplers();
};

// All programs of one pass.
class FShaderCollection
{
public:
	explicit FShaderCollection(EPassType passType) : mPassType(passType) {}
	~FShaderCollection() { Clean(); }
	FShaderCollection(const FShaderCollection&) = delete;
	FShaderCollection& operator=(const FShaderCollection&) = delete;

	// Builds one program; true once the collection is complete.
	bool CompileNextShader();
	FShader* Compile(const char* name, const char* materialLump, const char* lightLump, const char* defines,
		bool usediscard, EPassType passType);
	FShader* BindEffect(int effect);
	int Find(const char* name);
	void Clean();

	bool Finished() const { return mCompileState == -1; }
	unsigned MaterialCount() const { return mMaterialShaders.Size(); }
	unsigned NoAlphaTestCount() const { return mMaterialShadersNAT.Size(); }
	FShader* Material(unsigned index) const { return index < mMaterialShaders.Size() ? mMaterialShaders[index] : nullptr; }
	FShader* NoAlphaTest(unsigned index) const
	{
		return index < mMaterialShadersNAT.Size() ? mMaterialShadersNAT[index] : nullptr;
	}
	FShader* Effect(unsigned index) const { return index < unsigned(MAX_EFFECTS) ? mEffectShaders[index] : nullptr; }
	// The built-in material program without the skipped parts, built the
	// first time a draw asks for it; null when it did not build (the full
	// program serves instead).
	FShader* Reduced(unsigned materialShader, bool usediscard, unsigned skips);
	unsigned ReducedCount() const { return unsigned(mReducedShaders.size()); }

private:
	// Keyed by material, discard and skips; a null entry failed to build.
	std::unordered_map<unsigned, FShader*> mReducedShaders;
	TArray<FShader*> mMaterialShaders;
	TArray<FShader*> mMaterialShadersNAT;
	FShader* mEffectShaders[MAX_EFFECTS] = {};
	int mCompileState = 0;
	int mCompileIndex = 0;
	EPassType mPassType;
};

class FShaderManager
{
public:
	FShaderManager();
	virtual ~FShaderManager();
	FShaderManager(const FShaderManager&) = delete;
	FShaderManager& operator=(const FShaderManager&) = delete;

	// Builds one program; true once every program of both passes exists.
	bool CompileNextShader();
	// The material program of the index; null while there is none.
	virtual FShader* Get(unsigned materialShader, bool alphaTest, EPassType pass);
	// The same without the parts the draw skips (EShaderSkips) where the
	// material is a built-in one; else as Get.
	FShader* GetReduced(unsigned materialShader, bool alphaTest, EPassType pass, unsigned skips);
	// The effect program, made active; null until every program is built.
	virtual FShader* BindEffect(int effect, EPassType pass);
	void SetActiveShader(FShader* shader);
	FShader* GetActiveShader() const { return mActiveShader; }
	// Some program was made current behind the manager's back.
	void ForgetActiveShader() { mActiveShader = nullptr; }
	bool Compiling() const { return mCompilePass >= 0; }
	FShaderCollection* Collection(unsigned pass) const { return pass < mPassShaders.Size() ? mPassShaders[pass] : nullptr; }

private:
	FShader* mActiveShader = nullptr;
	TArray<FShaderCollection*> mPassShaders;
	int mCompilePass = 0;
};

}
