#pragma once
// Models drawn in place of sprites: the base every model format derives
// from, the vertex record all of them fill, and the process-wide model list
// whose index is a model's number everywhere else (MODELDEF, per-actor
// overrides, savegames).

#include <cstdint>
#include <variant>

#include "textures/palette.h"
#include "textures/textures.h"
#include "utility/fstring.h"
#include "utility/matrix.h"
#include "utility/name.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class FGameTexture;
class FModelRenderer;
struct FSpriteModelFrame;

// The per-surface skin overrides a MODELDEF record holds: surfaces beyond
// these draw with their own skins.
constexpr unsigned MD3_MAX_SURFACES = 32;

// One vertex of a model buffer, 44 bytes, laid out as the model shaders
// read it.
struct FModelVertex
{
	float x, y, z;
	float u, v;
	// x in bits 0-9, y in 10-19, z in 20-29: each component times 512,
	// truncated toward zero and clamped to -512..511.
	uint32_t packedNormal;
	float lu, lv, lindex;
	uint8_t boneselector[4];
	uint8_t boneweight[4];

	void Set(float px, float py, float pz, float pu, float pv)
	{
		x = px;
		y = py;
		z = pz;
		u = pu;
		v = pv;
		lu = 0;
		lv = 0;
		lindex = -1.0f;
	}
	void SetNormal(float nx, float ny, float nz) { packedNormal = PackNormal(nx, ny, nz); }
	static uint32_t PackNormal(float nx, float ny, float nz);
};
static_assert(sizeof(FModelVertex) == 44, "the shaders read 44-byte model vertices");

// What a model format fills: the vertices (and indices) of one GPU buffer.
class IModelVertexBuffer
{
public:
	virtual ~IModelVertexBuffer() = default;
	// Null when the backend gives no writable memory; the caller then fills
	// nothing.
	virtual FModelVertex* LockVertexBuffer(unsigned count) = 0;
	virtual void UnlockVertexBuffer() = 0;
	// Null for a buffer made without indices.
	virtual unsigned* LockIndexBuffer(unsigned count) = 0;
	virtual void UnlockIndexBuffer() = 0;
};

// One joint's transform of a skeletal frame. The default scales to zero.
struct TRS
{
	TVector3<float> translation = {0, 0, 0};
	FVector4 rotation = {0, 0, 0, 1};
	TVector3<float> scaling = {0, 0, 0};

	bool Equals(const TRS& other) const
	{
		return translation == other.translation && rotation == other.rotation && scaling == other.scaling;
	}
};

struct ModelAnimFrameInterp
{
	float inter = -1.0f;
	int frame1 = -1;
	int frame2 = -1;
};

struct ModelAnimFramePrecalculatedIQM
{
	TArray<TRS> precalcBones;
};

// The animation state a skeletal model blends from: nothing, two frames and
// a factor, or joint transforms already blended.
using ModelAnimFrame = std::variant<std::monostate, ModelAnimFrameInterp, ModelAnimFramePrecalculatedIQM>;

class FModel
{
public:
	// One buffer slot per model-renderer type.
	static constexpr int NumRendererTypes = 3;

	FModel() = default;
	virtual ~FModel();
	FModel(const FModel&) = delete;
	FModel& operator=(const FModel&) = delete;

	virtual bool Load(const char* path, int lumpnum, const char* buffer, int length) = 0;
	virtual int FindFrame(const char* name, bool nodefault = false) = 0;
	virtual int FindFirstFrame(FName) { return -1; }
	virtual int FindLastFrame(FName) { return -1; }
	virtual double FindFramerate(FName) { return -1.0; }
	// surfaceskinids: the MODELDEF record's MD3_MAX_SURFACES overrides, or
	// null; boneStartPosition -1 when the caller uploaded no bones.
	virtual void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) = 0;
	virtual void BuildVertexBuffer(FModelRenderer* renderer) = 0;
	// Sets bit value 2 in the hit-list byte (one per texture id) of every
	// texture the model draws with.
	virtual void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) = 0;
	virtual float getAspectFactor(float) { return 1.0f; }
	virtual const TArray<TRS>* AttachAnimationData() { return nullptr; }
	virtual ModelAnimFrame PrecalculateFrame(const ModelAnimFrame&, const ModelAnimFrameInterp&, float,
		const TArray<TRS>*)
	{
		return {};
	}
	virtual const TArray<VSMatrix>* CalculateBones(const ModelAnimFrame&, const ModelAnimFrameInterp&, float,
		const TArray<TRS>*)
	{
		return nullptr;
	}

	void DestroyVertexBuffer();
	IModelVertexBuffer* GetVertexBuffer(int type) const
	{
		return type >= 0 && type < NumRendererTypes ? vertexBuffers[type] : nullptr;
	}
	// Takes ownership; a buffer for a type without a slot is deleted.
	void SetVertexBuffer(int type, IModelVertexBuffer* buffer);

	bool multiSurface = false;
	FString fullName;
	FString path;
	FString fileName;
	FSpriteModelFrame* baseFrame = nullptr;

protected:
	// The slot of the renderer is already filled (or it has none): the
	// model has nothing to build.
	bool HasVertexBuffer(FModelRenderer* renderer) const;
	// The texture a skin id stands for now (animations followed); null for
	// an id that is invalid or names no texture.
	static FGameTexture* SkinTexture(FTextureID id);
	// Sets bit value 2 of the id's hit-list byte when the id names a texture.
	static void MarkSkin(uint8_t* hitlist, FTextureID id);

private:
	IModelVertexBuffer* vertexBuffers[NumRendererTypes] = {};
};

// Every loaded model, owned; index = model number.
extern TArray<FModel*> ModelList;

// The model number of folder + file name, loading it on first use; -1 when
// it is missing or no format accepts it. The flag is not consulted.
int FindModel(const char* path, const char* modelfile, bool silent = false);
// The path and file name that FindModel took for a loaded model; false for
// a number that names no loaded model.
bool ModelIdentity(int modelID, FString* path, FString* modelFile);
// The texture of a skin file; -1 when nothing is found. A missing file is
// looked for with each picture extension, the newest lump winning.
FTextureID LoadSkin(const char* path, const char* fn);
// Destroys every model's GPU buffers; each rebuilds its own on its next draw.
void FlushModels();
// Deletes every model (the model list is rebuilt with the definitions).
void ClearModelList();
