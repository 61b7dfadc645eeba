#pragma once
// The status-bar tests' world: the class registry with the engine's natives,
// a 2D drawer whose drawn quads are read back from its vertex list, textures
// made for one test and a font of fixed metrics.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../scripting/natives/native_call.h"
#include "../scripting/natives/sbar_test_support.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "hud/status_bar.h"
#include "textures/textures.h"

namespace hudtest
{

using nativetest::AbortOf;
using nativetest::Call;
using nativetest::Native;
using sbartest::AddTexture;
using sbartest::FixedFont;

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

// The fixed-metrics font with one glyph picture for every character but the
// smiley; made after the texture table was emptied.
class GlyphFont : public FixedFont
{
public:
	GlyphFont() : glyph(TexMan.GetGameTexture(AddTexture("FONTGLYPH", 8, 10))) {}

	FGameTexture* GetChar(int code, int, int* width) const override
	{
		if (width != nullptr)
		{
			*width = GetCharWidth(code);
		}
		return code == Smiley ? nullptr : glyph;
	}

	FGameTexture* glyph;
};

// The registry and natives, the screen drawer replaced by one of the given
// size with its drawing pass open.
class HUDWorld : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		NativeWorld::SetUp();
		TexMan.DeleteAll();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		drawer.Begin();
	}

	void TearDown() override
	{
		drawer.End();
		drawer2D = savedDrawer;
		StatusBar = nullptr;
		TexMan.DeleteAll();
		NativeWorld::TearDown();
	}

	std::vector<DrawnQuad> Quads() const { return DrawnQuads(drawer); }

	void Resize(int width, int height)
	{
		drawer.Clear();
		drawer.SetSize(width, height);
	}

	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
};

}
