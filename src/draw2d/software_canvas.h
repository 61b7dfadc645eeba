#pragma once
// The software renderer's pixel canvas: rows of palette indices or BGRA
// pixels. Wide canvases pad their rows so that consecutive rows do not map
// to the same cache sets.

#include <cstdint>

#include "utility/tarray.h"

class DCanvas
{
public:
	DCanvas(int width, int height, bool bgra);

	int GetWidth() const { return width; }
	int GetHeight() const { return height; }
	int GetPitch() const { return pitch; }
	bool IsBgra() const { return bgra; }
	uint8_t* GetPixels() { return pixels.Data(); }

private:
	TArray<uint8_t> pixels;
	int width;
	int height;
	int pitch;
	bool bgra;
};
