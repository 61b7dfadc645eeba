#pragma once
// The level's floors and ceilings as triangles in the flat vertex buffer,
// built once at map load: one vertex block per sector plane with the
// heights baked in, index ranges per plane and per render section. A plane
// that moves gets only the heights of its block rewritten.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "utility/tarray.h"

class FFlatVertexBuffer;
struct FLevelLocals;
struct sector_t;
struct vertex_t;

// One sector's triangles: its vertices once each, and the indices into
// that list.
struct FlatVertexBuilder
{
	struct Key
	{
		vertex_t* vertex;
		int qualifier;
		bool operator==(const Key& other) const { return vertex == other.vertex && qualifier == other.qualifier; }
	};
	struct KeyHash
	{
		size_t operator()(const Key& key) const
		{
			return std::hash<const void*>()(key.vertex) ^ (size_t(unsigned(key.qualifier)) * 0x9E3779B97F4A7C15ull);
		}
	};

	TArray<Key> uniqueVertices;
	std::unordered_map<Key, unsigned, KeyHash> vertexMap;
	TArray<uint32_t> indices;

	// The vertex's position in uniqueVertices, added when new.
	unsigned UniqueIndex(vertex_t* vertex, int qualifier = -1);
};

// One builder per sector, in level order.
std::vector<FlatVertexBuilder> BuildVertices(TArray<sector_t>& sectors);
void CreateVBO(FFlatVertexBuffer* buffer, TArray<sector_t>& sectors);
void CheckUpdate(FFlatVertexBuffer* buffer, sector_t* sector);
