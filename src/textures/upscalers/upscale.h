#pragma once
// The upscaling front end. This build has no upscaling filters: textures keep
// their own size and the upscale marks stay as they were set.

class FGameTexture;

// Re-evaluates bit 0 of the texture's upscale mark; a mark set by hand
// (bit 1) keeps bit 0.
void calcShouldUpscale(FGameTexture* texture);
