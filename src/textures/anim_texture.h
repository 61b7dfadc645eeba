#pragma once
// Movie frames as textures: AnimTexture holds one decoded frame as BGRA
// pixels, AnimTextures fills the two frame textures in turn so that the one
// on screen is never the one being written.

#include <cstdint>

#include "textures/textures.h"
#include "utility/tarray.h"

// What AnimTexture::SetFrame is given.
enum AnimFrameFormat
{
	// width × height palette indices, with a palette of 256 red, green, blue
	// triples.
	AnimFrame_Paletted = 0,
	// width × height red, green, blue triples.
	AnimFrame_RGB = 1,
	// width × height (Y, U, V, unused) quadruples.
	AnimFrame_PackedYUV = 2,
	// One decoded libvpx image (vpx_image_t).
	AnimFrame_VpxImage = 3,
};

class AnimTexture : public FTexture
{
public:
	AnimTexture() : FTexture(0, 0) {}

	// Sizes are kept in the texture's 16-bit fields and the pixel store is
	// sized from them, so the frame and the store always agree.
	void SetFrameSize(int format, int width, int height);
	void SetFrame(const uint8_t* palette, const void* data);
	// Wraps the frame store without owning it; valid until the next
	// SetFrameSize.
	FBitmap GetBgraBitmap(const PalEntry* remap, int* trans = nullptr) override;
	// The frame's pixels matched to the palette, row by row as the frame is
	// stored; with alphatex as grey levels.
	TArray<uint8_t> Get8BitPixels(bool alphatex) override;
	// Whether some pixel of the current frame is not fully opaque.
	bool DetermineTranslucency() override;

	int GetFrameFormat() const { return FrameFormat; }
	const TArray<uint8_t>& GetFramePixels() const { return FramePixels; }

private:
	TArray<uint8_t> FramePixels;
	int FrameFormat = AnimFrame_Paletted;
};

class AnimTextures
{
public:
	AnimTextures();
	~AnimTextures();
	AnimTextures(const AnimTextures&) = delete;
	AnimTextures& operator=(const AnimTextures&) = delete;

	void SetSize(int format, int width, int height);
	void SetFrame(const uint8_t* palette, const void* data);
	// The texture holding the frame to show.
	FGameTexture* GetFrame() const { return FrameTextures[ActiveFrame]; }
	void Clean();

private:
	int ActiveFrame = 1;
	FGameTexture* FrameTextures[2] = {};
};

// Video range YUV to a BGRA pixel, in single precision so that every
// platform gets the same bytes.
void YUVToBGRA(int y, int u, int v, uint8_t* out);
