#pragma once
// The programs the scene and 2D drawing use and the manager that selects
// them per draw. A program keeps the locations of its per-draw uniforms and
// the values it last received, so unchanged values are not sent again.
// This form builds no programs yet: every selection answers null, which the
// render state turns into "no draw".

#include "render/opengl/entry_points.h"
#include "render/scene/render_state.h"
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

class FShader
{
public:
	explicit FShader(const char* name) : mName(name) {}
	~FShader();
	FShader(const FShader&) = delete;
	FShader& operator=(const FShader&) = delete;

	// Makes this program the active one; glUseProgram only when it is not.
	bool Bind();
	// Looks up every per-draw uniform of the linked program.
	void FindUniformLocations();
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
	CachedUniform<float> muInterpolationFactor;
	CachedUniform<float> muTimer;
	CachedUniform<float> muAlphaThreshold;
	CachedUniform<TVector2<float>> muSpecularMaterial;

	GLint glowbottomcolor_index = -1;
	GLint glowtopcolor_index = -1;
	GLint glowbottomplane_index = -1;
	GLint glowtopplane_index = -1;
	GLint gradientbottomplane_index = -1;
	GLint gradienttopplane_index = -1;
	GLint splitbottomplane_index = -1;
	GLint splittopplane_index = -1;
	GLint detailparms_index = -1;
	GLint modelmatrix_index = -1;
	GLint normalmodelmatrix_index = -1;
	GLint texturematrix_index = -1;

	// What the program last drew with, so that features switched off are
	// sent once more in their off state.
	bool currentglowstate = false;
	bool currentgradientstate = false;
	bool currentsplitstate = false;
	bool currentModelMatrixState = true;
	bool currentTextureMatrixState = true;
};

class FShaderManager
{
public:
	FShaderManager() = default;
	virtual ~FShaderManager();
	FShaderManager(const FShaderManager&) = delete;
	FShaderManager& operator=(const FShaderManager&) = delete;

	// The material program of the index; null while there is none.
	virtual FShader* Get(unsigned materialShader, bool alphaTest, EPassType pass);
	// The effect program, made active; null while there is none.
	virtual FShader* BindEffect(int effect, EPassType pass);
	void SetActiveShader(FShader* shader);
	FShader* GetActiveShader() const { return mActiveShader; }
	// True once nothing is left to compile.
	bool CompileNextShader() { return true; }

private:
	FShader* mActiveShader = nullptr;
};

}
