#pragma once
// The status-bar tests' world: the class registry with the engine's natives,
// a 2D drawer whose drawn quads are read back from its vertex list, textures
// made for one test and a font of fixed metrics.

#include <gtest/gtest.h>

#include <vector>

#include "../scripting/natives/native_call.h"
#include "../scripting/natives/sbar_test_support.h"
#include "../support/drawn_quads.h"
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
using testsupport::DrawnQuad;
using testsupport::DrawnQuads;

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
