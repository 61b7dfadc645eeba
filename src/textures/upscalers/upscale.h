#pragma once
// The upscaling front end. This build has no upscaling filters: textures keep
// their own size and the upscale marks stay as they were set.

class FGameTexture;

// Re-evaluates bit 0 of the texture's upscale mark; a mark set by hand
// (bit 1) keeps bit 0.
void calcShouldUpscale(FGameTexture* texture);

// Bits of the upscale uses the settings enable (1 textures, 2 sprites, 4
// fonts, 8 skins); the 2D renderer and the scene test it before asking for
// an upscaled material. Without filters no use is enabled.
extern int upscalemask;
void UpdateUpscaleMask();
