#pragma once
// The projected form of a wall the drawers read: its ends in view space and
// on screen, its perspective texture-mapping planes and its light across
// the columns. The wall set-up that fills them belongs with the wall
// projection; the drawers only read these fields.

#include <cstdint>

#include "utility/vectors.h"

struct FDynamicColormap;

namespace swrenderer
{

struct FWallCoords
{
	// View x and depth of the wall's two ends.
	TVector2<float> leftView = { 0, 0 };
	TVector2<float> rightView = { 0, 0 };
	// Depth at the centres of columns screenLeft and screenRight.
	float depthLeft = 0;
	float depthRight = 0;
	// First and one-past-last screen column.
	int16_t screenLeft = 0;
	int16_t screenRight = 0;
	// Position along the line (0 at its first vertex) at the same centres.
	float texLeft = 0;
	float texRight = 0;
};

// u/z, v/z and 1/z as planes over the screen; u and v are fractions of the
// texture's width and height.
struct ProjectedWallTexcoords
{
	float uOverZ = 0;
	float uOverZStepX = 0;
	float uOverZStepY = 0;
	float vOverZ = 0;
	float vOverZStepX = 0;
	float vOverZStepY = 0;
	float invZ = 0;
	float invZStepX = 0;
	float invZStepY = 0;
	float originX = 0;
};

struct ProjectedWallLight
{
	int32_t lightLevel = 0;
	bool foggy = false;
	FDynamicColormap* baseColormap = nullptr;
	// 1 marks the light of a sprite, whose visibility fields are unused.
	int32_t spriteLight = 0;
	int16_t x = 0;
	float lightLeft = 0;
	float lightStep = 0;
};

}
