#pragma once
// A texture whose image moving sine waves distort (the warping liquids of
// type 1 and 2), made again whenever the frame time changes.

#include <cstdint>

#include "render/software/software_texture.h"

class FWarpTexture : public FSoftwareTexture
{
public:
	FWarpTexture(FGameTexture* texture, int warpType);

	// True when the frame time moved on since the style's pixels were made.
	bool CheckModified(int style) override;
	uint32_t* GetPixelsBgraLocked() override;
	uint8_t* GetPixelsLocked(int style) override;

	// Wave steps for a 128 × 128 texture, scaled for sizes that are not a
	// power of two.
	void SetupMultipliers(int width, int height);
	// The smallest power of two not below the value.
	static int NextPo2(int value);
	// The mip levels of the warped BGRA pixels: a plain 2 × 2 box, no gamma
	// and no sharpening, as they are made every frame.
	void GenerateBgraMipmapsFast();

	int GetWidthOffsetMultiplier() const { return widthOffsetMultiplier; }
	int GetHeightOffsetMultiplier() const { return heightOffsetMultiplier; }

	// The warp of a column-major image (one element type each).
	static void Warp(uint8_t* destination, const uint8_t* source, int width, int height, int xMultiplier,
		int yMultiplier, uint64_t time, int warpType, float speed);
	static void Warp(uint32_t* destination, const uint32_t* source, int width, int height, int xMultiplier,
		int yMultiplier, uint64_t time, int warpType, float speed);

private:
	TArray<uint8_t> warpedPixels[2];
	TArray<uint32_t> warpedPixelsBgra;
	int32_t warpType;
	// The frame times the styles (0, 1, 2 = BGRA) were made for.
	uint64_t genTime[3] = { ~uint64_t(0), ~uint64_t(0), ~uint64_t(0) };
	int32_t widthOffsetMultiplier = 128;
	int32_t heightOffsetMultiplier = 128;
};
