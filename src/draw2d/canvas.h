#pragma once
// Canvas textures as the 2D drawing sees them: a drawer whose commands end up
// on a texture instead of the screen.

#include "utility/fstring.h"
#include "draw2d/drawer2d.h"

// The drawing surface of a canvas texture. Every canvas joins the list
// GetTextureCanvas searches while it exists.
class FCanvas : public F2DDrawer
{
public:
	FCanvas(const char* textureName, int width, int height);
	~FCanvas() override;
	FCanvas(const FCanvas&) = delete;
	FCanvas& operator=(const FCanvas&) = delete;

	const FString& GetTextureName() const { return textureName; }

private:
	FString textureName;
};

// The canvas of the canvas texture of that name (case-blind), or null; null
// for a null name.
FCanvas* GetTextureCanvas(const char* textureName);
