#pragma once
// The sky's geometry: the fog pyramid around the viewer, a dome for
// Doom-style sky textures and one for Build-style ones, and the sky-box
// cube. Computed once with the frame buffer and uploaded into one static
// buffer; the sky portal draws from it.

#include <cstdint>
#include <utility>

#include "utility/matrix.h"
#include "utility/palette_entry.h"
#include "utility/tarray.h"
#include "utility/vectors.h"

class FGameTexture;
class FRenderState;
class FSkyBox;
class IVertexBuffer;

struct FSkyVertex
{
	float x, y, z, u, v;
	float lightmapU, lightmapV, lightmapIndex;
	PalEntry color;

	void Set(float px, float py, float pz, float pu = 0, float pv = 0, PalEntry pcolor = PalEntry(0xffffffff))
	{
		x = px;
		y = py;
		z = pz;
		u = pu;
		v = pv;
		lightmapU = 0;
		lightmapV = 0;
		lightmapIndex = -1;
		color = pcolor;
	}
};
static_assert(sizeof(FSkyVertex) == 36, "sky vertices are read by the shaders as 36-byte records");

class FSkyVertexBuffer
{
public:
	enum
	{
		SKYHEMI_UPPER = 1,
		SKYHEMI_LOWER = 2,
		SKYHEMI_JUST_CAP = 4,
	};

	FSkyVertexBuffer();
	~FSkyVertexBuffer();
	FSkyVertexBuffer(const FSkyVertexBuffer&) = delete;
	FSkyVertexBuffer& operator=(const FSkyVertexBuffer&) = delete;

	void SetupMatrices(FGameTexture* texture, float xOffset, float yOffset, bool mirror, int mode,
		VSMatrix& modelMatrix, VSMatrix& textureMatrix, bool tiled, float xScale = 0, float yScale = 0);
	void RenderRow(FRenderState& state, int primitive, int row, const TArray<uint32_t>& rowStarts, bool apply = true);
	void DoRenderDome(FRenderState& state, FGameTexture* texture, int mode, bool buildStyle, PalEntry color);
	void RenderDome(FRenderState& state, FGameTexture* texture, float xOffset, float yOffset, bool mirror, int mode,
		bool tiled, float xScale = 0, float yScale = 0, PalEntry color = PalEntry(0xffffffff));
	void RenderBox(FRenderState& state, FSkyBox* box, float xOffset, bool secondRotation, float stretch,
		const TVector3<float>& firstRotation, const TVector3<float>& secondRotationVector, PalEntry color);

	IVertexBuffer* vertexBuffer = nullptr;
	TArray<FSkyVertex> vertices;
	TArray<uint32_t> doomRowStarts;
	TArray<uint32_t> buildRowStarts;
	int rows = 4;
	int columns = 128;
	int faceStart[7] = {};
	int sideStart = 0;

private:
	void CreateDome();
	void CreateSkyHemisphereDoom(int hemisphere);
	void CreateSkyHemisphereBuild(int hemisphere);
	void SkyVertexDoom(int row, int column, bool flip);
	void SkyVertexBuild(int row, int column, bool flip);
};

// The average colours of a sky texture's top and bottom 30 rows, which the
// dome's caps are filled with; computed once per texture.
std::pair<PalEntry, PalEntry>& R_GetSkyCapColor(FGameTexture* texture);
