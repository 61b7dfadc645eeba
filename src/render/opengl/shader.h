#pragma once
// The programs that draw the scene and the 2D layer, and the manager that
// builds each when a draw first asks for it and selects them per draw. Each
// program is assembled from the engine archive's shader lumps behind a
// fixed uniform interface; a program keeps the locations of its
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

// All programs of one pass, each built the first time a draw asks for it:
// a frame draws a handful of the set, and on a CPU device each program the
// driver takes costs milliseconds even from a cached binary.
class FShaderCollection
{
public:
	explicit FShaderCollection(EPassType passType) : mPassType(passType) {}
	~FShaderCollection() { Clean(); }
	FShaderCollection(const FShaderCollection&) = delete;
	FShaderCollection& operator=(const FShaderCollection&) = delete;

	FShader* Compile(const char* name, const char* materialLump, const char* lightLump, const char* defines,
		bool usediscard, EPassType passType);
	FShader* BindEffect(int effect);
	// The index of the material program of that name (built-in or user
	// shader); -1 when there is none. Builds nothing.
	int Find(const char* name);
	void Clean();

	// The built-in materials and then the user shaders.
	unsigned MaterialCount() const;
	unsigned NoAlphaTestCount() const { return NoAlphaTestMaterials; }
	// The program of the index, built now if it is not yet; null past the
	// end. A program that does not build ends the run with its name.
	FShader* Material(unsigned index);
	bool MaterialBuilt(unsigned index) const { return index < mMaterialShaders.Size() && mMaterialShaders[index] != nullptr; }
	FShader* NoAlphaTest(unsigned index);
	FShader* Effect(unsigned index);
	// The material, no-alpha-test and effect programs built so far.
	unsigned BuiltCount() const;
	// The built-in material program without the skipped parts, built the
	// first time a draw asks for it; null when it did not build (the full
	// program serves instead).
	FShader* Reduced(unsigned materialShader, bool usediscard, unsigned skips);
	unsigned ReducedCount() const { return unsigned(mReducedShaders.size()); }

	// Only the first six built-in materials have programs without the alpha
	// test.
	static constexpr unsigned NoAlphaTestMaterials = 6;

private:
	// Keyed by material, discard and skips; a null entry failed to build.
	std::unordered_map<unsigned, FShader*> mReducedShaders;
	// Null where not built yet; the material slots grow to MaterialCount.
	TArray<FShader*> mMaterialShaders;
	FShader* mMaterialShadersNAT[NoAlphaTestMaterials] = {};
	FShader* mEffectShaders[MAX_EFFECTS] = {};
	EPassType mPassType;
};

class FShaderManager
{
public:
	FShaderManager();
	virtual ~FShaderManager();
	FShaderManager(const FShaderManager&) = delete;
	FShaderManager& operator=(const FShaderManager&) = delete;

	// Builds one user shader's program (a mod's, which may not build);
	// true once those of both passes exist. The built-in programs wait for
	// the draws that ask for them.
	bool CompileNextShader();
	// The material program of the index, built on first use; null when
	// there is none.
	virtual FShader* Get(unsigned materialShader, bool alphaTest, EPassType pass);
	// The same without the parts the draw skips (EShaderSkips) where the
	// material is a built-in one; else as Get.
	virtual FShader* GetReduced(unsigned materialShader, bool alphaTest, EPassType pass, unsigned skips);
	// The effect program, made active; null for an index outside the table.
	virtual FShader* BindEffect(int effect, EPassType pass);
	void SetActiveShader(FShader* shader);
	FShader* GetActiveShader() const { return mActiveShader; }
	// Some program was made current behind the manager's back.
	void ForgetActiveShader() { mActiveShader = nullptr; }
	FShaderCollection* Collection(unsigned pass) const { return pass < mPassShaders.Size() ? mPassShaders[pass] : nullptr; }

private:
	FShader* mActiveShader = nullptr;
	TArray<FShaderCollection*> mPassShaders;
};

}
