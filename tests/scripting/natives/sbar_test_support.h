#pragma once
// Shared pieces of the status-bar and font native tests: natives by their
// registered names, a font of fixed metrics with a few glyphs, and textures
// made for one test.

#include <memory>
#include <string>

#include "native_call.h"
#include "textures/textures.h"
#include "draw2d/font.h"
#include "scripting/vm/natives.h"

namespace sbartest
{

// The abort of a native method called without an object.
inline const std::string NullSelf = "VM execution aborted: tried to read from address zero. In function parameter \"self\"";

using nativetest::Native;

// A texture of the given display size, top offset and vertical scale.
inline FTextureID AddTexture(const char* name, int width, int height, int topOffset = 0, float scaleY = 1)
{
	auto texture = std::make_unique<FGameTexture>(std::make_unique<FTexture>(width, height), name,
		ETextureType::MiscPatch);
	texture->SetOffsets(0, int16_t(topOffset));
	texture->SetScale(1, scaleY);
	texture->SetDisplaySize(float(width), float(height) / scaleY);
	return TexMan.AddGameTexture(std::move(texture));
}

// Every character is 8 pixels wide except the smiley (13), which the font
// has no glyph for; the font is 10 pixels high.
class FixedFont : public FFont
{
public:
	static constexpr int Smiley = 0x263A;

	explicit FixedFont(const char* name = "SbarTestFont") : FFont(name, 10, 8, 3) {}

	int GetCharWidth(int code) const override { return code == Smiley ? 13 : 8; }
};

}
