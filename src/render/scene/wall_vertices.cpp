// A wall's triangle fan in the frame's part of the flat vertex buffer, with
// extra vertices where neighbouring planes meet its edges so that its
// outline shares every edge with the geometry around it (no cracks).
#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/wall.h"

namespace
{

void SetCorner(FFlatVertex*& ptr, float x, float z, float y, const texcoord& tc, const texcoord& lightmap, float index)
{
	ptr->Set(x, z, y, tc.u, tc.v);
	ptr->lightmapU = lightmap.u;
	ptr->lightmapV = lightmap.v;
	ptr->lightmapIndex = index;
	ptr++;
}

unsigned ExtraSegs(const seg_t* seg)
{
	const unsigned segs = seg != nullptr && seg->sidedef != nullptr ? seg->sidedef->segs.Size() : 0;
	return segs > 1 ? segs - 1 : 0;
}

} // namespace

void HWWall::MakeVertices(bool nosplit)
{
	if (vertexCount != 0) return;
	if (activeFrameBuffer == nullptr || activeFrameBuffer->flatVertices == nullptr) return;
	const bool split = gl_seamless && !nosplit && seg != nullptr && seg->sidedef != nullptr && !IsPolyobjectSide()
		&& !(flags & HWF_NOSPLIT);
	const unsigned count = split ? unsigned(CountVertices()) : 4;
	auto [memory, first] = activeFrameBuffer->flatVertices->AllocVertices(count);
	if (memory == nullptr) return;
	FFlatVertex* ptr = memory;
	vertexIndex = first;
	const int written = CreateVertices(ptr, split);
	vertexCount = unsigned(written) <= count ? unsigned(written) : count;
}

int HWWall::CreateVertices(FFlatVertex*& ptr, bool split)
{
	FFlatVertex* start = ptr;
	const bool moreSegs = ExtraSegs(seg) > 0;
	SetCorner(ptr, glseg.x1, zBottom[0], glseg.y1, texCoords[LowerLeft], lightmapCoords[LowerLeft], lightmapIndex);
	if (split && glseg.fracLeft == 0) SplitLeftEdge(ptr);
	SetCorner(ptr, glseg.x1, zTop[0], glseg.y1, texCoords[UpperLeft], lightmapCoords[UpperLeft], lightmapIndex);
	if (split && !(flags & HWF_NOSPLITUPPER) && moreSegs) SplitUpperEdge(ptr);
	SetCorner(ptr, glseg.x2, zTop[1], glseg.y2, texCoords[UpperRight], lightmapCoords[UpperRight], lightmapIndex);
	if (split && glseg.fracRight == 1) SplitRightEdge(ptr);
	SetCorner(ptr, glseg.x2, zBottom[1], glseg.y2, texCoords[LowerRight], lightmapCoords[LowerRight], lightmapIndex);
	if (split && !(flags & HWF_NOSPLITLOWER) && moreSegs) SplitLowerEdge(ptr);
	return int(ptr - start);
}

int HWWall::CountVertices()
{
	unsigned count = 4;
	if (glseg.fracLeft == 0) CountLeftEdge(count);
	if (glseg.fracRight == 1) CountRightEdge(count);
	if (!(flags & HWF_NOSPLITUPPER)) count += ExtraSegs(seg);
	if (!(flags & HWF_NOSPLITLOWER)) count += ExtraSegs(seg);
	return int(count);
}

namespace
{

struct EdgeFactors
{
	float u, v, lu, lv;
};

// Per height unit from the lower corner to the upper one.
EdgeFactors VerticalFactors(const texcoord& upper, const texcoord& lower, const texcoord& lightUpper,
	const texcoord& lightLower, float height)
{
	if (height == 0) return {0, 0, 0, 0};
	return {(upper.u - lower.u) / height, (upper.v - lower.v) / height, (lightUpper.u - lightLower.u) / height,
		(lightUpper.v - lightLower.v) / height};
}

void SetEdgeVertex(FFlatVertex*& ptr, float x, float z, float y, const texcoord& tc, const texcoord& lightmap,
	const EdgeFactors& factors, float step, float index)
{
	ptr->Set(x, z, y, tc.u + step * factors.u, tc.v + step * factors.v);
	ptr->lightmapU = lightmap.u + step * factors.lu;
	ptr->lightmapV = lightmap.v + step * factors.lv;
	ptr->lightmapIndex = index;
	ptr++;
}

} // namespace

void HWWall::SplitLeftEdge(FFlatVertex*& ptr)
{
	vertex_t* vertex = vertexes[0];
	if (vertex == nullptr || vertex->numheights == 0) return;
	const EdgeFactors factors = VerticalFactors(texCoords[UpperLeft], texCoords[LowerLeft], lightmapCoords[UpperLeft],
		lightmapCoords[LowerLeft], zTop[0] - zBottom[0]);
	int i = 0;
	while (i < vertex->numheights && vertex->heightlist[unsigned(i)] <= zBottom[0]) i++;
	while (i < vertex->numheights && vertex->heightlist[unsigned(i)] < zTop[0])
	{
		const float h = vertex->heightlist[unsigned(i)];
		SetEdgeVertex(ptr, glseg.x1, h, glseg.y1, texCoords[UpperLeft], lightmapCoords[UpperLeft], factors, h - zTop[0],
			lightmapIndex);
		i++;
	}
}

void HWWall::SplitRightEdge(FFlatVertex*& ptr)
{
	vertex_t* vertex = vertexes[1];
	if (vertex == nullptr || vertex->numheights == 0) return;
	const EdgeFactors factors = VerticalFactors(texCoords[UpperRight], texCoords[LowerRight], lightmapCoords[UpperRight],
		lightmapCoords[LowerRight], zTop[1] - zBottom[1]);
	int i = vertex->numheights - 1;
	while (i >= 0 && vertex->heightlist[unsigned(i)] >= zTop[1]) i--;
	while (i >= 0 && vertex->heightlist[unsigned(i)] > zBottom[1])
	{
		const float h = vertex->heightlist[unsigned(i)];
		SetEdgeVertex(ptr, glseg.x2, h, glseg.y2, texCoords[UpperRight], lightmapCoords[UpperRight], factors, h - zTop[1],
			lightmapIndex);
		i--;
	}
}

void HWWall::SplitUpperEdge(FFlatVertex*& ptr)
{
	side_t* side = seg->sidedef;
	const float width = glseg.fracRight - glseg.fracLeft;
	if (width == 0) return;
	const EdgeFactors factors = {(texCoords[UpperRight].u - texCoords[UpperLeft].u) / width,
		(texCoords[UpperRight].v - texCoords[UpperLeft].v) / width,
		(lightmapCoords[UpperRight].u - lightmapCoords[UpperLeft].u) / width,
		(lightmapCoords[UpperRight].v - lightmapCoords[UpperLeft].v) / width};
	const float heightFactor = (zTop[1] - zTop[0]) / width;
	for (unsigned i = 0; i + 1 < side->segs.Size(); i++)
	{
		const seg_t* piece = side->segs[i];
		const float fraction = piece->sidefrac;
		if (fraction <= glseg.fracLeft) continue;
		if (fraction >= glseg.fracRight) return;
		const float step = fraction - glseg.fracLeft;
		SetEdgeVertex(ptr, float(piece->v2->fX()), zTop[0] + step * heightFactor, float(piece->v2->fY()),
			texCoords[UpperLeft], lightmapCoords[UpperLeft], factors, step, lightmapIndex);
	}
}

void HWWall::SplitLowerEdge(FFlatVertex*& ptr)
{
	side_t* side = seg->sidedef;
	const float width = glseg.fracRight - glseg.fracLeft;
	if (width == 0) return;
	const EdgeFactors factors = {(texCoords[LowerRight].u - texCoords[LowerLeft].u) / width,
		(texCoords[LowerRight].v - texCoords[LowerLeft].v) / width,
		(lightmapCoords[LowerRight].u - lightmapCoords[LowerLeft].u) / width,
		(lightmapCoords[LowerRight].v - lightmapCoords[LowerLeft].v) / width};
	const float heightFactor = (zBottom[1] - zBottom[0]) / width;
	for (int i = int(side->segs.Size()) - 2; i >= 0; i--)
	{
		const seg_t* piece = side->segs[unsigned(i)];
		const float fraction = piece->sidefrac;
		if (fraction >= glseg.fracRight) continue;
		if (fraction <= glseg.fracLeft) return;
		const float step = fraction - glseg.fracLeft;
		SetEdgeVertex(ptr, float(piece->v2->fX()), zBottom[0] + step * heightFactor, float(piece->v2->fY()),
			texCoords[LowerLeft], lightmapCoords[LowerLeft], factors, step, lightmapIndex);
	}
}

void HWWall::CountLeftEdge(unsigned int& count)
{
	vertex_t* vertex = vertexes[0];
	if (vertex == nullptr || vertex->numheights == 0) return;
	int i = 0;
	while (i < vertex->numheights && vertex->heightlist[unsigned(i)] <= zBottom[0]) i++;
	while (i < vertex->numheights && vertex->heightlist[unsigned(i)] < zTop[0])
	{
		count++;
		i++;
	}
}

void HWWall::CountRightEdge(unsigned int& count)
{
	vertex_t* vertex = vertexes[1];
	if (vertex == nullptr || vertex->numheights == 0) return;
	int i = vertex->numheights - 1;
	while (i >= 0 && vertex->heightlist[unsigned(i)] >= zTop[1]) i--;
	while (i >= 0 && vertex->heightlist[unsigned(i)] > zBottom[1])
	{
		count++;
		i--;
	}
}
