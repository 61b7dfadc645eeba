#pragma once
// Precomputed lighting of a map: lightmap textures, the wall and plane
// surfaces that use them, and light probes sorted into a grid of 32-unit
// cells for lighting sprites and models.

#include <cstdint>

#include "utility/tarray.h"

struct side_t;
struct subsector_t;
struct sector_t;

enum ELightmapSurfaceType : uint32_t
{
	ST_NONE = 0,
	ST_MIDDLESIDE = 1,
	ST_UPPERSIDE = 2,
	ST_LOWERSIDE = 3,
	ST_CEILING = 4,
	ST_FLOOR = 5,
};

struct LightmapSurface
{
	uint32_t Type = ST_NONE;
	side_t* Side = nullptr;
	subsector_t* Subsector = nullptr;
	sector_t* ControlSector = nullptr;
	uint32_t LightmapNum = 0;
	float* TexCoords = nullptr;
};

struct LightProbe
{
	float X = 0, Y = 0, Z = 0;
	float Red = 0, Green = 0, Blue = 0;
};

struct LightProbeCell
{
	LightProbe* FirstProbe = nullptr;
	int NumProbes = 0;
};

// The probe grid's cell size in map units.
constexpr int LightProbeCellSize = 32;

struct FLevelLightmaps
{
	uint32_t LMTextureCount = 0;
	uint32_t LMTextureSize = 0;
	TArray<uint16_t> LMTextureData;
	TArray<LightmapSurface> LMSurfaces;
	TArray<float> LMTexCoords;
	TArray<LightProbe> LightProbes;
	int LPMinX = 0;
	int LPMinY = 0;
	int LPWidth = 0;
	int LPHeight = 0;
	TArray<LightProbeCell> LPCells;

	void Clear()
	{
		LMTextureCount = LMTextureSize = 0;
		LMTextureData.Reset();
		LMSurfaces.Reset();
		LMTexCoords.Reset();
		LightProbes.Reset();
		LPMinX = LPMinY = LPWidth = LPHeight = 0;
		LPCells.Reset();
	}
};

