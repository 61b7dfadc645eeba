#pragma once
// The upscaling front end. When a renderer asks for an upscaled buffer,
// FTexture::CreateUpsampledTextureBuffer (textures/textures.h) replaces the
// buffer's 32-bit pixels by an image two to six times as wide and as high and
// records the scaler and the factor in the buffer's content key. The front
// end also decides which textures may be enlarged at all (by size, scale and
// kind), keeps the kinds of texture use the renderers ask upscaled buffers
// for, and flushes every texture when one of its settings changes.
//
// gl_texture_hqresizemode picks the scaler: 0 off, 1 the Scale2x family,
// 2 hqNx, 3 none, 4 xBRZ, 5 the older xBRZ, 6 pixel replication;
// gl_texture_hqresizemult the factor (EffectiveUpscaleFactor). The older
// xBRZ, which old configurations still select, runs as xBRZ (mode 4) and is
// recorded as mode 4. Upscaling is off by default.

#include <cstdint>

#include "console/cvars.h"

class FGameTexture;

// Bits of the content key the front end writes: the scaler mode (1-6) and
// the factor (2-6). A buffer that was not enlarged keeps them 0.
constexpr int UpscaleModeShift = 49;
constexpr int UpscaleFactorShift = 53;
constexpr uint64_t UpscaleRecordMask = uint64_t(0xFF) << UpscaleModeShift;

// The kinds of texture use whose buffers are upscaled (1 textures,
// 2 sprites, 4 fonts, 8 skins: the bits of gl_texture_hqresize_targets);
// 0 while upscaling is off. A renderer asks for an upscaled buffer when the
// kind of its use is here and bit 0 of the texture's may-upscale mark is set.
extern int activeUpscaleKinds;
// Recomputes activeUpscaleKinds from the settings: at start-up before any
// texture is loaded, and after a change of the mode, factor or targets.
void UpdateUpscaleMask();

// Recomputes the texture's may-upscale mark: bit 0 may upscale, bit 1 the
// mark is held and stays as it is. Textures larger than
// gl_texture_hqresize_maxinputsize squared, render targets and textures
// scaled down by 2 or more are not upscaled. A texture without pixels never is.
void calcShouldUpscale(FGameTexture* texture);

// The factor a buffer is enlarged by in the given mode: 1 when upscaling is
// off, a setting is out of range or the mode is 3; at most 4 for the
// Scale2x family and hqNx; the multiplier for the xBRZ modes and pixel
// replication. Renderers that size sprites by the factor use it with the
// texture's mark.
int EffectiveUpscaleFactor(int mode, int multiplier);

// Says once per process that mode 5 (the older xBRZ) runs as mode 4, when
// mode 5 is set: from the mode's callback, and at start-up for a stored 5.
void NoteUpscaleModeFallback();
// Whether it has been said; tests clear it to hear it again.
extern bool olderXbrzFallbackNoted;

// At start-up: the configuration is read before change callbacks run, so
// a stored gl_texture_hqresize_maxinputsize above 1024 is only limited here.
void ClampUpscaleInputSize();

// An uninitialised array for an image of width × height enlarged by factor:
// its byte count, computed without overflow, made with new[] as texture
// buffers hold their pixels. A size that cannot exist fails as an allocation
// does, with std::bad_alloc (std::bad_array_new_length).
uint8_t* NewEnlargedPixels(int width, int height, int factor);

EXTERN_CVAR(Int, gl_texture_hqresizemode)
EXTERN_CVAR(Int, gl_texture_hqresizemult)
EXTERN_CVAR(Int, gl_texture_hqresize_maxinputsize)
EXTERN_CVAR(Int, gl_texture_hqresize_targets)
EXTERN_CVAR(Flag, gl_texture_hqresize_sprites)
EXTERN_CVAR(Bool, gl_texture_hqresize_multithread)
EXTERN_CVAR(Int, gl_texture_hqresize_mt_width)
EXTERN_CVAR(Int, gl_texture_hqresize_mt_height)
EXTERN_CVAR(Int, xbrz_colorformat)
EXTERN_CVAR(Float, xbrz_luminanceweight)
EXTERN_CVAR(Float, xbrz_equalcolortolerance)
EXTERN_CVAR(Float, xbrz_centerdirectionbias)
EXTERN_CVAR(Float, xbrz_dominantdirectionthreshold)
EXTERN_CVAR(Float, xbrz_steepdirectionthreshold)
