#pragma once
// The model file formats: frame-animated DMD, MD2, MD3 and the two-file
// _d.3d/_a.3d pair, static OBJ text, skeletal IQM, and voxels drawn as
// meshes. Every loader checks each section it will read against the file
// and each index against its array before trusting them: model files come
// from mods.

#include <cstdint>
#include <cstring>

#include "models/model.h"
#include "utility/tarray.h"

class FScanner;
struct FVoxel;

namespace modelfile
{
// The most vertices one model buffer may hold; larger counts only come
// from files whose counts lie.
constexpr int64_t MaxVertices = int64_t(1) << 24;

inline uint16_t Read16(const uint8_t* p)
{
	return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Read32(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t ReadInt(const uint8_t* p)
{
	return int32_t(Read32(p));
}
inline float ReadFloat(const uint8_t* p)
{
	const uint32_t bits = Read32(p);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}
// count records of size bytes at offset lie within length bytes.
inline bool Fits(int64_t offset, int64_t count, int64_t size, int64_t length)
{
	return offset >= 0 && count >= 0 && offset <= length && (size == 0 || count <= (length - offset) / size);
}
// Prints the message every format gives for a file it refuses as damaged.
void ReportCorrupt(int lump);
}

// DMD (chunked, "DMDM") and MD2 ("IDP2"): every frame a full vertex set.
class FDMDModel : public FModel
{
public:
	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	int FindFrame(const char* name, bool nodefault = false) override;
	void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) override;
	void BuildVertexBuffer(FModelRenderer* renderer) override;
	void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) override;
	// Reads the lump again for the geometry; false when it no longer holds
	// what Load accepted.
	virtual bool LoadGeometry();
	void UnloadGeometry();

	int NumFrames() const { return info.numFrames; }
	int FrameVertexIndex(int frame) const { return frames[frame].vindex; }

protected:
	struct DMDHeader
	{
		char magic[4];
		int version;
		int flags;
	};
	struct DMDInfo
	{
		int skinWidth, skinHeight, frameSize, numSkins, numVertices, numTexCoords, numFrames, numLODs;
		int offsetSkins, offsetTexCoords, offsetFrames, offsetLODs, offsetEnd;
	};
	struct DMDLodInfo
	{
		int numTriangles, numGlCommands, offsetTriangles, offsetGlCommands;
	};
	struct DMDTriangle
	{
		int16_t vertexIndices[3];
		int16_t textureIndices[3];
	};
	struct DMDFrameName
	{
		// 16 characters, not always zero-terminated.
		char name[16];
		int vindex;
	};
	struct FTexCoord
	{
		int16_t s, t;
	};
	struct ModelFrameVertexData
	{
		TArray<float> vertices;
		TArray<float> normals;
	};
	static constexpr int MaxLODs = 4;

	// The size of a frame's packed vertex.
	virtual int VertexSize() const { return 5; }
	// Checks every section and index the geometry reads; with store, fills
	// the geometry arrays too.
	bool ReadGeometry(const uint8_t* data, int64_t length, bool store);
	void ReadSkinsAndFrames(const char* path, const uint8_t* data);
	// Checks the sections, then reads the skins and frame names.
	bool AcceptChecked(const char* path, int lumpnum, const uint8_t* data, int length);
	virtual void ReadNormal(const uint8_t* packed, float* normal) const;

	int lumpNum = -1;
	DMDHeader header = {};
	DMDInfo info = {};
	TArray<FTextureID> skins;
	TArray<DMDFrameName> frames;
	TArray<FTexCoord> texCoords;
	TArray<ModelFrameVertexData> frameData;
	DMDLodInfo lodInfo[MaxLODs] = {};
	TArray<DMDTriangle> lodTriangles[MaxLODs];
};

class FMD2Model : public FDMDModel
{
public:
	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	bool LoadGeometry() override;

protected:
	int VertexSize() const override { return 4; }
	void ReadNormal(const uint8_t* packed, float* normal) const override;
};

// The MD2 format's 162 precomputed vertex normals, (x, y, z).
extern const float MD2Normals[162][3];

// MD3 ("IDP3"): surfaces of their own, each with every frame's vertices.
class FMD3Model : public FModel
{
public:
	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	int FindFrame(const char* name, bool nodefault = false) override;
	void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) override;
	void BuildVertexBuffer(FModelRenderer* renderer) override;
	void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) override;
	bool LoadGeometry();

	struct MD3Frame
	{
		char Name[16];
		TVector3<float> Origin;
	};
	struct MD3Triangle
	{
		uint32_t VertIndex[3];
	};
	struct MD3TexCoord
	{
		float s, t;
	};
	struct MD3Vertex
	{
		float x, y, z, nx, ny, nz;
	};
	struct MD3Surface
	{
		uint32_t numVertices = 0;
		uint32_t numTriangles = 0;
		uint32_t numSkins = 0;
		TArray<FTextureID> Skins;
		TArray<MD3Triangle> Tris;
		TArray<MD3TexCoord> Texcoords;
		TArray<MD3Vertex> Vertices;
		int vindex = -1;
		int iindex = -1;

		void UnloadGeometry()
		{
			Tris.Reset();
			Vertices.Reset();
			Texcoords.Reset();
		}
	};

	const TArray<MD3Surface>& GetSurfaces() const { return Surfaces; }
	const TArray<MD3Frame>& GetFrames() const { return Frames; }

private:
	// Checks every section and index; with store, fills the surfaces'
	// geometry too.
	bool ReadGeometry(const uint8_t* data, int64_t length, bool store);

	int lumpNum = -1;
	TArray<MD3Frame> Frames;
	TArray<MD3Surface> Surfaces;
};

// Wavefront OBJ text: one frame, surfaces by material.
class FOBJModel : public FModel
{
public:
	enum FaceElement
	{
		ElemVertex,
		ElemUV,
		ElemNormal
	};
	struct OBJFaceSide
	{
		int vertref;
		int normref;
		int uvref;
	};
	struct OBJFace
	{
		uint32_t sideCount = 0;
		uint32_t smoothGroup = 0;
		OBJFaceSide sides[4] = {};
	};
	struct OBJSurface
	{
		uint32_t numTris = 0;
		uint32_t numFaces = 0;
		uint32_t vbStart = 0;
		uint32_t faceStart = 0;
		TArray<OBJFace> tris;
		FTextureID skin;
	};
	struct OBJTriRef
	{
		uint32_t surf;
		uint32_t tri;
	};

	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	int FindFrame(const char* name, bool nodefault = false) override;
	void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) override;
	void BuildVertexBuffer(FModelRenderer* renderer) override;
	void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) override;

	const TArray<OBJSurface>& GetSurfaces() const { return surfaces; }
	const TArray<OBJFace>& GetFaces() const { return faces; }

private:
	bool ParseFaceSide(FScanner& sc, const FString& side, OBJFace& face, int sidx);
	int ResolveIndex(int origIndex, FaceElement el);
	void ConstructSurfaceTris(OBJSurface& surf);
	void TriangulateQuad(const OBJFace& quad, OBJFace* tris);
	void AddVertFaces();
	TVector3<float> CalculateNormalFlat(unsigned surfIdx, unsigned triIdx);
	TVector3<float> CalculateNormalFlat(OBJTriRef otr);
	TVector3<float> CalculateNormalSmooth(unsigned vidx, unsigned smoothGroup);
	void FinishSurface(OBJSurface& surface);

	const char* separator = "$";
	bool hasMissingNormals = false;
	bool hasSmoothGroups = false;
	TArray<TVector3<float>> verts;
	TArray<TVector3<float>> norms;
	TArray<TVector2<float>> uvs;
	TArray<OBJFace> faces;
	TArray<OBJSurface> surfaces;
	TArray<TArray<OBJTriRef>> verFaces;
};

// The two files of the first Unreal engine's vertex-animated models.
class FUE1Model : public FModel
{
public:
	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	int FindFrame(const char* name, bool nodefault = false) override;
	void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) override;
	void BuildVertexBuffer(FModelRenderer* renderer) override;
	void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) override;
	// False when a file is missing or does not hold what its header says.
	bool LoadGeometry();
	void UnloadGeometry();

	struct UE1Vertex
	{
		TVector3<float> Pos;
		TVector3<float> Normal;
		TArray<int> Polys;
		int NumPolys = 0;
	};
	struct UE1Poly
	{
		int V[3];
		TVector2<float> C[3];
		TArray<TVector3<float>> Normals;
	};
	struct UE1Group
	{
		TArray<int> P;
		int numPolys = 0;
		int texNum = 0;
		int type = 0;
	};
	// Component 0 (x), 1 (y) or 2 (z) of a packed animation vertex.
	static double unpackuvert(uint32_t n, int c);

	int dataLump = -1;
	int anivLump = -1;
	int numVerts = 0;
	int numFrames = 0;
	int numPolys = 0;
	int numGroups = 0;
	TArray<UE1Vertex> verts;
	TArray<UE1Poly> polys;
	TArray<UE1Group> groups;

private:
	int FrameSize() const;
};

// IQM version 2: a skinned mesh with named animations, blended on the CPU
// into one bone matrix per joint.
class IQMModel : public FModel
{
public:
	struct IQMMesh
	{
		FString Name;
		FString Material;
		uint32_t FirstVertex = 0;
		uint32_t NumVertices = 0;
		uint32_t FirstTriangle = 0;
		uint32_t NumTriangles = 0;
		FTextureID Skin;
	};
	struct IQMTriangle
	{
		uint32_t Vertex[3];
	};
	struct IQMAdjacency
	{
		uint32_t Triangle[3];
	};
	struct IQMJoint
	{
		FString Name;
		int32_t Parent = -1;
		TVector3<float> Translate = {0, 0, 0};
		FVector4 Quaternion;
		TVector3<float> Scale = {0, 0, 0};
	};
	struct IQMPose
	{
		int32_t Parent = -1;
		uint32_t ChannelMask = 0;
		float ChannelOffset[10] = {};
		float ChannelScale[10] = {};
	};
	struct IQMAnim
	{
		FString Name;
		uint32_t FirstFrame = 0;
		uint32_t NumFrames = 0;
		float Framerate = 0;
		bool Loop = false;
	};
	struct IQMBounds
	{
		float BBMins[3];
		float BBMaxs[3];
		float XYRadius;
		float Radius;
	};
	struct IQMVertexArray
	{
		uint32_t Type = 0;
		uint32_t Flags = 0;
		uint32_t Format = 0;
		uint32_t Size = 0;
		uint32_t Offset = 0;
	};

	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	int FindFrame(const char* name, bool nodefault = false) override;
	int FindFirstFrame(FName name) override;
	int FindLastFrame(FName name) override;
	double FindFramerate(FName name) override;
	void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) override;
	void BuildVertexBuffer(FModelRenderer* renderer) override;
	void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) override;
	const TArray<TRS>* AttachAnimationData() override { return &frameTransforms; }
	ModelAnimFrame PrecalculateFrame(const ModelAnimFrame& from, const ModelAnimFrameInterp& to, float inter,
		const TArray<TRS>* animationData) override;
	const TArray<VSMatrix>* CalculateBones(const ModelAnimFrame& from, const ModelAnimFrameInterp& to, float inter,
		const TArray<TRS>* animationData) override;

	// False when a vertex array has a format no loader reads: the model
	// then has no buffer and draws nothing.
	bool LoadGeometry();
	void UnloadGeometry() { Vertices.Reset(); }

	// lerp(a, b, t) of two joint transforms; rotations blend the short way.
	static TRS InterpolateBone(const TRS& from, const TRS& to, float t, float invt);

	const TArray<IQMMesh>& GetMeshes() const { return Meshes; }
	const TArray<IQMJoint>& GetJoints() const { return Joints; }
	const TArray<VSMatrix>& GetBindPose() const { return bindPose; }
	const TArray<FModelVertex>& GetVertices() const { return Vertices; }
	bool Unusable() const { return unusable; }

private:
	// The steps of Load, each reading one section (or a few) of the file;
	// false when the section is corrupt.
	class FileReader;
	struct LoadState;
	bool SectionsFit(const LoadState& load);
	bool ReadMeshes(LoadState& load, const char* path);
	bool ReadTriangles(LoadState& load);
	bool ReadJoints(LoadState& load);
	bool ReadPoses(LoadState& load);
	void ReadAnims(LoadState& load);
	void BuildBindPose();
	void ReadFrames(LoadState& load);
	void ReadBoundsAndVertexArrays(LoadState& load);
	bool VertexArraysFit(const LoadState& load) const;

	struct BlendInput;
	void GatherBlendInput(const ModelAnimFrame& from, const ModelAnimFrameInterp& to, float inter,
		const TArray<TRS>* animationData, BlendInput& input) const;
	TRS BlendJoint(const BlendInput& input, int joint) const;

	int lumpNum = -1;
	TMap<FName, int> animsByName;
	TArray<IQMMesh> Meshes;
	TArray<IQMTriangle> Triangles;
	TArray<IQMAdjacency> Adjacency;
	TArray<IQMJoint> Joints;
	TArray<IQMPose> Poses;
	TArray<IQMAnim> Anims;
	TArray<IQMBounds> Bounds;
	TArray<IQMVertexArray> VertexArrays;
	uint32_t NumVertices = 0;
	TArray<VSMatrix> boneMatrices;
	TArray<FModelVertex> Vertices;
	TArray<VSMatrix> bindPose;
	TArray<VSMatrix> inverseBindPose;
	TArray<TRS> frameTransforms;
	bool unusable = false;
};

// A voxel's first mip level drawn as a quad mesh with one texel per colour.
class FVoxelModel : public FModel
{
public:
	FVoxelModel(FVoxel* voxel, bool owned);
	~FVoxelModel() override;
	bool Load(const char* path, int lumpnum, const char* buffer, int length) override;
	void Initialize();
	void AddFace(int x1, int y1, int z1, int x2, int y2, int z2, int x3, int y3, int z3, int x4, int y4, int z4,
		uint8_t color);
	unsigned AddVertex(const FModelVertex& vert);
	void MakeSlabPolys(int x, int y, const uint8_t* slab);
	int FindFrame(const char* name, bool nodefault = false) override;
	void RenderFrame(FModelRenderer* renderer, FGameTexture* skin, int frame, int frame2, double inter,
		FTranslationID translation, const FTextureID* surfaceskinids, int boneStartPosition) override;
	void BuildVertexBuffer(FModelRenderer* renderer) override;
	void AddSkins(uint8_t* hitlist, const FTextureID* surfaceskinids) override;
	float getAspectFactor(float stretch) override { return stretch; }
	FTextureID GetPaletteTexture() const { return PaletteTexture; }

	FVoxel* Voxel;
	bool OwnsVoxel;
	unsigned NumIndices = 0;
	TArray<FModelVertex> VertexList;
	TArray<unsigned> IndexList;

private:
	struct VertexMap;

	FTextureID PaletteTexture;
	VertexMap* vertexMap = nullptr;
};
