#include "textures/upscalers/upscale.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "console/cvars.h"
#include "textures/textures.h"
#include "textures/upscalers/distance_table.h"
#include "textures/upscalers/hq2x.h"
#include "textures/upscalers/hq3x.h"
#include "textures/upscalers/hq4x.h"
#include "textures/upscalers/simple_scalers.h"
#include "textures/upscalers/xbrz.h"
#include "textures/upscalers/xbrz_bands.h"
#include "textures/upscalers/yuv_table.h"
#include "utility/printf.h"

int activeUpscaleKinds = 0;
bool olderXbrzFallbackNoted = false;

namespace
{

constexpr int LargestInputSize = 1024;

bool IsXbrzMode(int mode)
{
	return mode == 4 || mode == 5;
}

// The Scale2x family and hqNx have no kernel beyond 4.
void LimitMultiplierToMode()
{
	if (gl_texture_hqresizemult >= 5 && gl_texture_hqresizemode >= 1 && gl_texture_hqresizemode <= 3)
	{
		gl_texture_hqresizemult = 4;
	}
}

void FlushAndUpdate()
{
	TexMan.FlushAll();
	UpdateUpscaleMask();
}

// The options are read at the start of every xBRZ run, so dropping the
// textures is all it takes for them to apply, in both colour formats.
void XbrzOptionChanged(FBaseCVar& option)
{
	if (gl_texture_hqresizemult == 0 || !IsXbrzMode(gl_texture_hqresizemode))
	{
		return;
	}
	TexMan.FlushAll();
	// The buffered distance is built once at a fixed weight. Mode 5 runs as
	// mode 4, so this holds for both.
	if (&option == xbrz_luminanceweight.get() && xbrz_colorformat == 0)
	{
		Printf("xbrz_luminanceweight has no effect while xbrz_colorformat is 0.\n");
	}
}

} // namespace

// Each clamp assigns the variable, so its own callback runs in turn, nested
// inside this one: a clamped mode flushes twice.
CUSTOM_CVAR(Int, gl_texture_hqresizemode, 0, Archived | GlobalSection | NoInitialCallback)
{
	if (self < 0 || self > 6)
	{
		self = 0;
	}
	NoteUpscaleModeFallback();
	LimitMultiplierToMode();
	FlushAndUpdate();
}

CUSTOM_CVAR(Int, gl_texture_hqresizemult, 1, Archived | GlobalSection | NoInitialCallback)
{
	if (self < 1 || self > 6)
	{
		self = 1;
	}
	LimitMultiplierToMode();
	FlushAndUpdate();
}

// Textures of more source pixels than this squared are not upscaled. The
// scalers address their images with 32-bit offsets; the limit keeps the
// enlarged images of what renderers send far below that. A negative size
// would square to a large limit: it means none.
CUSTOM_CVAR(Int, gl_texture_hqresize_maxinputsize, 512, Archived | GlobalSection | NoInitialCallback)
{
	if (self > LargestInputSize)
	{
		self = LargestInputSize;
	}
	else if (self < 0)
	{
		self = 0;
	}
	TexMan.FlushAll();
}

CUSTOM_CVAR(Int, gl_texture_hqresize_targets, 15, Archived | GlobalSection | NoInitialCallback)
{
	FlushAndUpdate();
}

FLAGCVAR(gl_texture_hqresize_textures, gl_texture_hqresize_targets, 1)
FLAGCVAR(gl_texture_hqresize_sprites, gl_texture_hqresize_targets, 2)
FLAGCVAR(gl_texture_hqresize_fonts, gl_texture_hqresize_targets, 4)
FLAGCVAR(gl_texture_hqresize_skins, gl_texture_hqresize_targets, 8)

CVAR(Bool, gl_texture_hqresize_multithread, true, Archived | GlobalSection)

CUSTOM_CVAR(Int, gl_texture_hqresize_mt_width, 16, Archived | GlobalSection)
{
	if (self != ClampBandThreshold(self))
	{
		self = ClampBandThreshold(self);
	}
}

CUSTOM_CVAR(Int, gl_texture_hqresize_mt_height, 4, Archived | GlobalSection)
{
	if (self != ClampBandThreshold(self))
	{
		self = ClampBandThreshold(self);
	}
}

CVAR(Int, xbrz_colorformat, 0, Archived | GlobalSection)

CUSTOM_CVAR(Float, xbrz_luminanceweight, 1.0f, Archived | GlobalSection | NoInitialCallback)
{
	XbrzOptionChanged(self);
}

CUSTOM_CVAR(Float, xbrz_equalcolortolerance, 30.0f, Archived | GlobalSection | NoInitialCallback)
{
	XbrzOptionChanged(self);
}

CUSTOM_CVAR(Float, xbrz_centerdirectionbias, 4.0f, Archived | GlobalSection | NoInitialCallback)
{
	XbrzOptionChanged(self);
}

CUSTOM_CVAR(Float, xbrz_dominantdirectionthreshold, 3.6f, Archived | GlobalSection | NoInitialCallback)
{
	XbrzOptionChanged(self);
}

CUSTOM_CVAR(Float, xbrz_steepdirectionthreshold, 2.2f, Archived | GlobalSection | NoInitialCallback)
{
	XbrzOptionChanged(self);
}

namespace
{

// How a mode fills a new array of the image enlarged by factor from the
// buffer's pixels.
using ModeScaler = uint8_t* (*)(const uint32_t* source, int width, int height, int factor);

uint8_t* ScaleEdges(const uint32_t* source, int width, int height, int factor)
{
	const SimpleScalerKernel kernel = factor == 2 ? edgeScale2x : factor == 3 ? edgeScale3x : edgeScale4x;
	int enlargedWidth = 0;
	int enlargedHeight = 0;
	return runSimpleScaler(kernel, factor, source, width, height, enlargedWidth, enlargedHeight);
}

uint8_t* ReplicatePixels(const uint32_t* source, int width, int height, int factor)
{
	uint8_t* enlarged = NewEnlargedPixels(width, height, factor);
	replicatePixels(source, reinterpret_cast<uint32_t*>(enlarged), width, height, factor);
	return enlarged;
}

// The buffered format's distance table is built here, on the calling
// thread, before any band starts: a failed build reaches the caller as the
// enlarged array's own allocation failure would, and no band waits for it.
uint8_t* ScaleXbrz(const uint32_t* source, int width, int height, int factor)
{
	if (XbrzColorFormat() == xbrz::ColorFormat::Alpha)
	{
		xbrz::DistanceTable::Require();
	}
	return RunXbrzScaler<xbrz::ScalerCfg>(xbrz::scale, source, width, height, factor);
}

// The colour table is built on the first hqNx request, under a one-time
// guard, before the target is allocated. Factors 2 to 4.
uint8_t* ScaleHqx(const uint32_t* source, int width, int height, int factor)
{
	using HqxScaler = void (*)(const uint32_t* source, uint32_t* target, int width, int height);
	const HqxScaler scale = factor == 2 ? hq2x_32 : factor == 3 ? hq3x_32 : hq4x_32;
	RequireYuvTable();
	uint8_t* enlarged = NewEnlargedPixels(width, height, factor);
	scale(source, reinterpret_cast<uint32_t*>(enlarged), width, height);
	return enlarged;
}

// By mode; a mode without a scaler leaves buffers as they are. Mode 3 never
// scales. Mode 5, the older xBRZ, runs as mode 4.
ModeScaler ScalerFor(int mode)
{
	switch (mode)
	{
	case 1:
		return ScaleEdges;
	case 2:
		return ScaleHqx;
	case 4:
	case 5:
		return ScaleXbrz;
	case 6:
		return ReplicatePixels;
	default:
		return nullptr;
	}
}

// What the record names: the scaler that ran.
int RecordedMode(int mode)
{
	return mode == 5 ? 4 : mode;
}

// The scalers address the enlarged image with 32-bit offsets, and the buffer
// keeps its size in ints.
bool EnlargedImageFits(int width, int height, int factor)
{
	if (width < 0 || height < 0)
	{
		return false;
	}
	const int64_t enlargedWidth = int64_t(width) * factor;
	const int64_t enlargedHeight = int64_t(height) * factor;
	return enlargedWidth <= INT_MAX && enlargedHeight <= INT_MAX &&
		uint64_t(enlargedWidth) * uint64_t(enlargedHeight) < (uint64_t(1) << 31);
}

} // namespace

void FTexture::CreateUpsampledTextureBuffer(FTextureBuffer& texbuffer, bool /*hasAlpha*/, bool checkOnly)
{
	const int mode = gl_texture_hqresizemode;
	const int factor = EffectiveUpscaleFactor(mode, gl_texture_hqresizemult);
	const ModeScaler scaler = factor < 2 ? nullptr : ScalerFor(mode);
	if (scaler == nullptr)
	{
		return;
	}
	const int width = texbuffer.Width;
	const int height = texbuffer.Height;
	if (!EnlargedImageFits(width, height, factor))
	{
		return;
	}
	if (!checkOnly)
	{
		if (texbuffer.Pixels == nullptr)
		{
			return;
		}
		// Nothing of the buffer changes before the enlarged image exists: a
		// failed allocation leaves it whole for the caller.
		uint8_t* enlarged = scaler(reinterpret_cast<const uint32_t*>(texbuffer.Pixels), width, height, factor);
		if (texbuffer.OwnsPixels)
		{
			delete[] texbuffer.Pixels;
		}
		texbuffer.Pixels = enlarged;
		texbuffer.OwnsPixels = true;
	}
	texbuffer.Width = width * factor;
	texbuffer.Height = height * factor;
	texbuffer.ContentKey = (texbuffer.ContentKey & ~UpscaleRecordMask) |
		uint64_t(RecordedMode(mode)) << UpscaleModeShift | uint64_t(factor) << UpscaleFactorShift;
}

int EffectiveUpscaleFactor(int mode, int multiplier)
{
	if (mode < 1 || mode > 6 || mode == 3 || multiplier < 2 || multiplier > 6)
	{
		return 1;
	}
	if (mode <= 2 && multiplier > 4)
	{
		return 4;
	}
	return multiplier;
}

void calcShouldUpscale(FGameTexture* texture)
{
	if (texture == nullptr || (texture->GetUpscaleFlag() & 2) != 0)
	{
		return;
	}
	texture->SetUpscaleFlag(0);
	const FTexture* base = texture->GetTexture();
	if (base == nullptr)
	{
		return;
	}
	// In 64 bits: the setting may hold any int that the configuration file
	// gave it, and its square is compared; a negative one squares to a large
	// limit, so it counts as 0.
	const int64_t size = std::max(0, *gl_texture_hqresize_maxinputsize);
	const uint64_t texels = uint64_t(texture->GetTexelWidth()) * uint64_t(texture->GetTexelHeight());
	if (texels > uint64_t(size * size))
	{
		return;
	}
	if (base->isHardwareCanvas())
	{
		return;
	}
	// Textures shown at half size or less gain nothing from more texels; a
	// vertical scale of exactly 2 is still enlarged, a horizontal one is not.
	if (texture->GetScaleX() >= 2.0f || texture->GetScaleY() > 2.0f)
	{
		return;
	}
	texture->SetUpscaleFlag(1);
}

void UpdateUpscaleMask()
{
	activeUpscaleKinds =
		gl_texture_hqresizemode == 0 || gl_texture_hqresizemult == 1 ? 0 : int(gl_texture_hqresize_targets);
}

void NoteUpscaleModeFallback()
{
	if (gl_texture_hqresizemode != 5 || olderXbrzFallbackNoted)
	{
		return;
	}
	olderXbrzFallbackNoted = true;
	Printf("gl_texture_hqresizemode 5 (older xBRZ) is not available; using xBRZ (mode 4) instead.\n");
}

void ClampUpscaleInputSize()
{
	if (gl_texture_hqresize_maxinputsize > LargestInputSize)
	{
		gl_texture_hqresize_maxinputsize = LargestInputSize;
	}
	else if (gl_texture_hqresize_maxinputsize < 0)
	{
		gl_texture_hqresize_maxinputsize = 0;
	}
}

uint8_t* NewEnlargedPixels(int width, int height, int factor)
{
	if (width < 0 || height < 0 || factor < 1)
	{
		throw std::bad_array_new_length();
	}
	const uint64_t enlargedWidth = uint64_t(width) * uint64_t(factor);
	const uint64_t enlargedHeight = uint64_t(height) * uint64_t(factor);
	if (enlargedWidth > INT_MAX || enlargedHeight > INT_MAX ||
		enlargedWidth * enlargedHeight > SIZE_MAX / sizeof(uint32_t))
	{
		throw std::bad_array_new_length();
	}
	return new uint8_t[enlargedWidth * enlargedHeight * sizeof(uint32_t)];
}
