#pragma once
// Canvas textures as scripts draw into them: an object that owns a 2D
// drawer of its own, whose commands end up on the texture instead of the
// screen when the texture is next rendered.

#include "objects/object.h"
#include "utility/tarray.h"
#include "draw2d/drawer2d.h"

class FCanvasTexture;

class FCanvas : public DObject
{
	DECLARE_CLASS(FCanvas, DObject)
public:
	~FCanvas() override;

	F2DDrawer drawer;
	FCanvasTexture* canvasTexture = nullptr;
};

// Every canvas GetTextureCanvas made; canvases live until the process ends,
// so the collector marks them all as roots.
extern TArray<FCanvas*> canvasList;

// The canvas of the canvas texture of that name, made on first use; null when
// no such texture exists or it is no canvas texture.
FCanvas* GetTextureCanvas(const FString& textureName);
