// The row functions behind FBitmap's copies. Each (colour type, operation)
// pair is its own function, and no per-pixel loop branches on either: a row
// is read, in runs of a few hundred pixels, into plain colours by a loop made
// for its colour type and blend mode (decided once per run), and those are
// combined into the destination by a loop made for the operation. Two
// stages keep the loops to one per colour type and blend mode plus one per
// operation, where one loop per combination of all three had made this file
// the costliest of the engine to compile.

#include <algorithm>
#include <cstddef>
#include <utility>

#include "textures/bitmap.h"
#include "textures/special_colormaps.h"

const uint8_t IceRamp[16][3] = {
	{10, 8, 18}, {15, 15, 26}, {20, 16, 36}, {30, 26, 46}, {40, 36, 57}, {50, 46, 67}, {59, 57, 78}, {69, 67, 88},
	{79, 77, 99}, {89, 87, 109}, {99, 97, 120}, {109, 107, 130}, {118, 118, 141}, {128, 128, 151},
	{138, 138, 162}, {148, 148, 172},
};

namespace
{

inline int Luminance(int r, int g, int b)
{
	return (r * 77 + g * 143 + b * 36) >> 8;
}

// JPEG's conversion, computed in double precision in a fixed order so that
// every platform gets the same bytes.
inline int LimitByte(double value)
{
	const int truncated = int(value);
	return std::clamp(truncated, 0, 255);
}

inline void YCbCrToRGB(int y, int cb, int cr, int& r, int& g, int& b)
{
	r = LimitByte(y + 1.402 * (cr - 128));
	g = LimitByte((y + (cb - 128) * -0.34414) + (cr - 128) * -0.71414);
	b = LimitByte(y + 1.772 * (cb - 128));
}

// One source pixel of colour type T: its colours, alpha and gray level.
template<int T>
struct SourcePixel
{
	int r, g, b, a, gray;

	SourcePixel(const uint8_t* p, uint8_t tr, uint8_t tg, uint8_t tb)
	{
		if constexpr (T == cRGB || T == cRGBT || T == cRGBA)
		{
			r = p[0];
			g = p[1];
			b = p[2];
			if constexpr (T == cRGB) a = 255;
			else if constexpr (T == cRGBT) a = (p[0] == tr && p[1] == tg && p[2] == tb) ? 0 : 255;
			else a = p[3];
		}
		else if constexpr (T == cIA)
		{
			r = g = b = p[0];
			a = p[1];
		}
		else if constexpr (T == cCMYK)
		{
			r = p[3] - (((256 - p[0]) * p[3]) >> 8);
			g = p[3] - (((256 - p[1]) * p[3]) >> 8);
			b = p[3] - (((256 - p[2]) * p[3]) >> 8);
			a = 255;
		}
		else if constexpr (T == cYCbCr)
		{
			YCbCrToRGB(p[0], p[1], p[2], r, g, b);
			a = 255;
		}
		else if constexpr (T == cYCCK)
		{
			YCbCrToRGB(p[0], p[1], p[2], r, g, b);
			const int k = p[3];
			r = k - ((r * k) >> 8);
			g = k - ((g * k) >> 8);
			b = k - ((b * k) >> 8);
			a = 255;
		}
		else if constexpr (T == cBGR || T == cBGRA || T == cPalEntry)
		{
			r = p[2];
			g = p[1];
			b = p[0];
			a = T == cBGR ? 255 : p[3];
		}
		else if constexpr (T == cI16)
		{
			r = g = b = p[1];
			a = 255;
		}
		else if constexpr (T == cRGB555)
		{
			const int v = p[0] | (p[1] << 8);
			r = (v & 0x1f) << 3;
			g = (v & 0x3e0) >> 2;
			b = (v & 0x7c00) >> 7;
			a = 255;
		}
		if constexpr (T == cIA || T == cI16) gray = r;
		else gray = Luminance(r, g, b);
	}
};

// One colour byte of the destination under operation O.
template<int O>
inline uint8_t CombineChannel(uint8_t d, int s, int a, const FCopyInfo* info)
{
	if constexpr (O == bCopy || O == bCopyNewAlpha || O == bOverwrite)
	{
		return uint8_t(s);
	}
	else if constexpr (O == bBlend)
	{
		return uint8_t((uint32_t(d) * uint32_t(info->InverseAlpha) + uint32_t(s) * uint32_t(info->Alpha)) >> 16);
	}
	else if constexpr (O == bAdd)
	{
		return uint8_t(std::min<uint32_t>(d + ((uint32_t(s) * uint32_t(info->Alpha)) >> 16), 255));
	}
	else if constexpr (O == bSubtract)
	{
		return uint8_t(std::max<int64_t>((int64_t(d) << 16) - int64_t(s) * info->Alpha, 0) >> 16);
	}
	else if constexpr (O == bReverseSubtract)
	{
		return uint8_t(std::max<int64_t>(int64_t(s) * info->Alpha - (int64_t(d) << 16), 0) >> 16);
	}
	else if constexpr (O == bModulate)
	{
		return uint8_t(d * s / 255);
	}
	else
	{
		static_assert(O == bCopyAlpha || O == bOverlay);
		return uint8_t((s * a + d * (255 - a)) / 255);
	}
}

template<int O>
inline void WritePixel(uint8_t* out, int r, int g, int b, int a, const FCopyInfo* info)
{
	out[0] = CombineChannel<O>(out[0], b, a, info);
	out[1] = CombineChannel<O>(out[1], g, a, info);
	out[2] = CombineChannel<O>(out[2], r, a, info);
	if constexpr (O == bCopyNewAlpha) out[3] = uint8_t((uint32_t(a) * uint32_t(info->Alpha)) >> 16);
	else if constexpr (O == bOverlay) out[3] = uint8_t(std::max<int>(a, out[3]));
	else out[3] = uint8_t(a);
}

// A source pixel after reading and blending; alpha 0 is not drawn unless the
// operation overwrites.
struct ReadPixel
{
	uint8_t r, g, b, a;
};

constexpr int CopyRunLength = 256;

template<int T, class Transform>
inline void ReadRun(ReadPixel* out, const uint8_t* src, int count, int step, uint8_t tr, uint8_t tg, uint8_t tb,
	Transform transform)
{
	for (int i = 0; i < count; i++, src += step)
	{
		SourcePixel<T> pixel(src, tr, tg, tb);
		transform(pixel);
		out[i] = { uint8_t(pixel.r), uint8_t(pixel.g), uint8_t(pixel.b), uint8_t(pixel.a) };
	}
}

// Reads count pixels of colour type T under the row's blend mode; false
// when the mode draws nothing.
template<int T>
bool ReadColors(ReadPixel* out, const uint8_t* src, int count, int step, const FCopyInfo* info, uint8_t tr,
	uint8_t tg, uint8_t tb)
{
	const int mode = info != nullptr ? info->BlendMode : PBM_None;
	if (mode == PBM_None)
	{
		ReadRun<T>(out, src, count, step, tr, tg, tb, [](SourcePixel<T>&) {});
	}
	else if (mode == PBM_IceRamp)
	{
		ReadRun<T>(out, src, count, step, tr, tg, tb, [](SourcePixel<T>& p) {
			const uint8_t* ice = IceRamp[(p.gray >> 4) & 15];
			p.r = ice[0];
			p.g = ice[1];
			p.b = ice[2];
		});
	}
	else if (mode < PBM_SpecialColormap && mode > 0)
	{
		const int level = mode - 1;
		ReadRun<T>(out, src, count, step, tr, tg, tb, [level](SourcePixel<T>& p) {
			p.r = (p.r * (31 - level) + p.gray * level) / 31;
			p.g = (p.g * (31 - level) + p.gray * level) / 31;
			p.b = (p.b * (31 - level) + p.gray * level) / 31;
		});
	}
	else if (mode >= PBM_SpecialColormap)
	{
		// The colormap set-up fills the special colormaps; a number beyond
		// them would read past the table, so such a row draws nothing.
		const unsigned number = unsigned(mode - PBM_SpecialColormap);
		if (number >= SpecialColormaps.Size())
		{
			return false;
		}
		const PalEntry* colors = SpecialColormaps[number].GrayscaleToColor;
		ReadRun<T>(out, src, count, step, tr, tg, tb, [colors](SourcePixel<T>& p) {
			const PalEntry color = colors[std::clamp(p.gray, 0, 255)];
			p.r = color.r;
			p.g = color.g;
			p.b = color.b;
		});
	}
	else if (mode == PBM_Modulate)
	{
		ReadRun<T>(out, src, count, step, tr, tg, tb, [info](SourcePixel<T>& p) {
			p.r = (p.r * info->BlendParam[0]) >> 16;
			p.g = (p.g * info->BlendParam[1]) >> 16;
			p.b = (p.b * info->BlendParam[2]) >> 16;
		});
	}
	else if (mode == PBM_Overlay)
	{
		ReadRun<T>(out, src, count, step, tr, tg, tb, [info](SourcePixel<T>& p) {
			p.r = (p.r * info->BlendParam[3] + info->BlendParam[0]) >> 16;
			p.g = (p.g * info->BlendParam[3] + info->BlendParam[1]) >> 16;
			p.b = (p.b * info->BlendParam[3] + info->BlendParam[2]) >> 16;
		});
	}
	else
	{
		// Other negative modes write nothing.
		return false;
	}
	return true;
}

template<int O>
void WriteRun(uint8_t* dest, const ReadPixel* pixels, int count, const FCopyInfo* info)
{
	for (int i = 0; i < count; i++, dest += 4)
	{
		const ReadPixel& pixel = pixels[i];
		if (pixel.a == 0 && O != bOverwrite)
		{
			continue;
		}
		WritePixel<O>(dest, pixel.r, pixel.g, pixel.b, pixel.a, info);
	}
}

template<int T, int D, int O>
void iCopyColors(uint8_t* dest, const uint8_t* src, int count, int step, const FCopyInfo* info, uint8_t tr, uint8_t tg,
	uint8_t tb)
{
	static_assert(D == cBGRA, "every bitmap is BGRA");
	ReadPixel run[CopyRunLength];
	while (count > 0)
	{
		const int length = std::min(count, CopyRunLength);
		if (!ReadColors<T>(run, src, length, step, info, tr, tg, tb))
		{
			return;
		}
		WriteRun<O>(dest, run, length, info);
		count -= length;
		src += ptrdiff_t(length) * step;
		dest += ptrdiff_t(length) * 4;
	}
}

template<int D, int O>
void iCopyPaletted(uint8_t* dest, const uint8_t* src, int srcwidth, int srcheight, int pitch, int step_x, int step_y,
	int /*rotate*/, const PalEntry* palette, const FCopyInfo* info)
{
	static_assert(D == cBGRA, "every bitmap is BGRA");
	for (int y = 0; y < srcheight; y++, src += step_y, dest += pitch)
	{
		const uint8_t* in = src;
		uint8_t* out = dest;
		for (int x = 0; x < srcwidth; x++, in += step_x, out += 4)
		{
			const PalEntry color = palette[*in];
			if (color.a == 0 && O != bOverwrite)
			{
				continue;
			}
			WritePixel<O>(out, color.r, color.g, color.b, color.a, info);
		}
	}
}

template<int O, int... T>
constexpr void FillOperationRow(CopyFunction* table, std::integer_sequence<int, T...>)
{
	((table[O * PixelColorTypeCount + T].Colors = &iCopyColors<T, cBGRA, O>), ...);
	table[CopyPalettedBase + O].Paletted = &iCopyPaletted<cBGRA, O>;
}

template<int... O>
constexpr void FillTable(CopyFunction* table, std::integer_sequence<int, O...>)
{
	(FillOperationRow<O>(table, std::make_integer_sequence<int, PixelColorTypeCount>()), ...);
}

}

constexpr FCopyFunctionTable::FCopyFunctionTable()
{
	FillTable(entries, std::make_integer_sequence<int, PixelCopyOpCount>());
}

constinit const FCopyFunctionTable CopyFunctionTable;
