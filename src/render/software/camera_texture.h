#pragma once
// The software side of a camera texture: an 8-bit and a 32-bit canvas the
// renderer draws a camera's view into, copied after each such view into the
// texture's column-major pixels. Every one is found by its canvas texture.

#include <memory>

#include "draw2d/software_canvas.h"
#include "render/software/software_texture.h"

class FSWCanvasTexture : public FSoftwareTexture
{
public:
	explicit FSWCanvasTexture(FGameTexture* texture);
	~FSWCanvasTexture() override;

	void Unload() override;
	bool HasMipmaps() const override { return false; }
	// Both mark the camera texture as in use, so that its view is drawn.
	uint32_t* GetPixelsBgraLocked() override;
	uint8_t* GetPixelsLocked(int style) override;

	// Made on first use; until a view is drawn the pixels are black over
	// white (0 and 255, or 0 and 0xFFFFFFFF) in two halves.
	void MakeTexture();
	void MakeTextureBgra();

	using FSoftwareTexture::UpdatePixels;
	// Copies the canvas just drawn into the pixels (in true colour the 8-bit
	// set follows through the colour cube) and clears the camera texture's
	// update requests.
	void UpdatePixels(bool truecolor);

	DCanvas* GetCanvas() const { return canvas.get(); }
	DCanvas* GetCanvasBgra() const { return canvasBgra.get(); }

private:
	FCanvasTexture* CanvasSource() const;

	std::unique_ptr<DCanvas> canvas;
	std::unique_ptr<DCanvas> canvasBgra;
};

// The software texture of a camera texture, null while none was made.
FSWCanvasTexture* GetSWCamTex(FCanvasTexture* texture);
