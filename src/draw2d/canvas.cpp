#include "draw2d/canvas.h"

#include "utility/tarray.h"

namespace
{
TArray<FCanvas*> AllCanvases;
}

FCanvas::FCanvas(const char* textureName, int width, int height) : F2DDrawer(width, height), textureName(textureName)
{
	AllCanvases.Push(this);
}

FCanvas::~FCanvas()
{
	const unsigned index = AllCanvases.Find(this);
	if (index < AllCanvases.Size())
	{
		AllCanvases.Delete(index);
	}
}

FCanvas* GetTextureCanvas(const char* textureName)
{
	if (textureName == nullptr)
	{
		return nullptr;
	}
	for (FCanvas* canvas : AllCanvases)
	{
		if (canvas->GetTextureName().CompareNoCase(textureName) == 0)
		{
			return canvas;
		}
	}
	return nullptr;
}
