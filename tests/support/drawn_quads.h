#pragma once
// The textured quads a 2D drawer holds, read back from its vertex list: for
// the status-bar tests and the probe's view of a cutscene's frame.

#include <algorithm>
#include <vector>

#include "draw2d/drawer2d.h"
#include "textures/textures.h"

namespace testsupport
{

// One textured quad as the drawer holds it: its bounding box in real pixels
// and its first vertex's colour.
struct DrawnQuad
{
	FGameTexture* texture = nullptr;
	double left = 0, top = 0, right = 0, bottom = 0;
	PalEntry color = 0;

	double Width() const { return right - left; }
	double Height() const { return bottom - top; }
};

// In drawing order; a command holds the quads of one picture that follow
// each other, four corners each.
inline std::vector<DrawnQuad> DrawnQuads(const F2DDrawer& drawer)
{
	std::vector<DrawnQuad> quads;
	for (const RenderCommand& command : drawer.commands)
	{
		if (command.kind != RenderCommand::Draw || command.texture == nullptr)
		{
			continue;
		}
		for (int first = command.firstVertex; first + 4 <= command.firstVertex + command.vertexCount; first += 4)
		{
			DrawnQuad quad;
			quad.texture = command.texture;
			quad.left = quad.top = 1e30;
			quad.right = quad.bottom = -1e30;
			for (int i = first; i < first + 4; i++)
			{
				const F2DVertex& vertex = drawer.vertices[unsigned(i)];
				quad.left = std::min(quad.left, double(vertex.x));
				quad.right = std::max(quad.right, double(vertex.x));
				quad.top = std::min(quad.top, double(vertex.y));
				quad.bottom = std::max(quad.bottom, double(vertex.y));
			}
			quad.color = drawer.vertices[unsigned(first)].color;
			quads.push_back(quad);
		}
	}
	return quads;
}

} // namespace testsupport
