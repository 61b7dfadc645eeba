#pragma once
// The xBRZ scaler: enlarges a 32-bit image by a factor from 2 to 6, finding
// edges between areas of colour and blending the enlarged pixels along
// them. It works on a band of source rows at a time, always into the layout
// of the whole enlarged image, so the bands of one image may run on several
// threads at once.

#include <cstddef>
#include <cstdint>

#include "textures/upscalers/xbrz_config.h"

namespace xbrz
{

// Enlarges the source rows [rowBegin, rowEnd) of a width × height image by
// factor into target, an image of factor · width × factor · height pixels,
// writing exactly the target rows of those source rows. The band is clamped
// to the image first (a negative rowBegin is 0, a rowEnd past the image is
// the height); an empty band or a width below 1 writes nothing.
//
// Factor 1 copies the band's rows to the same rows of the target, as a
// memory move, whatever the format. Factors 2 to 6 run the format's scaler;
// source and target must not overlap. Any other factor, any other format,
// or a band whose target region would reach 2^31 pixels writes nothing.
//
// Reads the source up to two rows and columns beyond the band, never beyond
// the image. Allocates nothing; the buffered formats build the process-wide
// distance table on their first distance, and an allocation failure there
// propagates as std::bad_alloc.
void scale(size_t factor, const uint32_t* source, uint32_t* target, int width, int height, ColorFormat format,
	const ScalerCfg& config, int rowBegin, int rowEnd);

// Whether two pixels count as equal in the format: their distance strictly
// below tolerance. The band routines apply the same rule. Any other format
// gives false.
bool equalColorTest(uint32_t p, uint32_t q, ColorFormat format, double luminanceWeight, double tolerance);

} // namespace xbrz
