#pragma once
// The level as one triangle list, as the backend's ray queries consume it:
// the scene front end fills the arrays when a level is loaded.

#include <cstdint>

#include "utility/tarray.h"
#include "utility/vectors.h"

namespace hwrenderer
{

class LevelMesh
{
public:
	virtual ~LevelMesh() = default;

	TArray<TVector3<float>> Vertices;
	// Each vertex's position within its surface (0, 1, 2, ...).
	TArray<int> UVIndices;
	// Three vertex indices per triangle.
	TArray<uint32_t> Elements;
	// The surface each triangle belongs to.
	TArray<int> TriangleSurfaces;
};

} // namespace hwrenderer
