#include "draw2d/canvas.h"

#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "textures/textures.h"

IMPLEMENT_CLASS(FCanvas, false, false)

TArray<FCanvas*> canvasList;

namespace
{

void MarkCanvases()
{
	for (FCanvas*& canvas : canvasList)
	{
		GC::Mark(canvas);
	}
}

// The root marker joins the collector when the first canvas is made.
struct InitTextureCanvasGC
{
	InitTextureCanvasGC() { GC::AddMarkerFunc(&MarkCanvases); }
};

} // namespace

// Only the collector's final pass (or a test world's) destroys a canvas;
// the list must not keep it.
FCanvas::~FCanvas()
{
	const unsigned index = canvasList.Find(this);
	if (index < canvasList.Size())
	{
		canvasList.Delete(index);
	}
}

FCanvas* GetTextureCanvas(const FString& textureName)
{
	const FTextureID id = TexMan.CheckForTexture(textureName.GetChars(), TexUse_Wall, TexLookup_AllowOverride);
	if (id.GetIndex() <= 0 || id.GetIndex() >= TexMan.NumTextures())
	{
		return nullptr;
	}
	FGameTexture* gameTexture = TexMan.GetGameTexture(id);
	if (gameTexture == nullptr || gameTexture->GetTexture() == nullptr ||
		!gameTexture->GetTexture()->isHardwareCanvas())
	{
		return nullptr;
	}
	auto* canvasTexture = static_cast<FCanvasTexture*>(gameTexture->GetTexture());
	if (canvasTexture->Canvas != nullptr)
	{
		return canvasTexture->Canvas;
	}
	static InitTextureCanvasGC initTextureCanvasGC;
	FCanvas* canvas = Create<FCanvas>();
	canvasTexture->Canvas = canvas;
	canvas->drawer.SetSize(gameTexture->GetTexelWidth(), gameTexture->GetTexelHeight());
	canvas->canvasTexture = canvasTexture;
	canvasList.Push(canvas);
	return canvas;
}
