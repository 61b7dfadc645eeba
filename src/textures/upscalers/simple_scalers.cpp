#include "textures/upscalers/simple_scalers.h"

#include <cstring>
#include <memory>

#include "textures/upscalers/upscale.h"

namespace
{

// The three source rows of a pixel's neighbourhood, the edge rows repeated
// beyond the image.
struct RowWindow
{
	const uint32_t* above;
	const uint32_t* row;
	const uint32_t* below;
};

RowWindow WindowAt(const uint32_t* source, int width, int height, int y)
{
	const auto rowAt = [source, width](int r) { return source + size_t(r) * size_t(width); };
	return {rowAt(y > 0 ? y - 1 : 0), rowAt(y), rowAt(y < height - 1 ? y + 1 : y)};
}

void Scale2xRow(const RowWindow& window, int width, uint32_t* top, uint32_t* bottom)
{
	const int last = width - 1;
	for (int x = 0; x < width; x++)
	{
		const uint32_t p2 = window.above[x];
		const uint32_t p4 = window.row[x > 0 ? x - 1 : 0];
		const uint32_t p5 = window.row[x];
		const uint32_t p6 = window.row[x < last ? x + 1 : last];
		const uint32_t p8 = window.below[x];
		// Equal opposite neighbours put the pixel inside a line or an area:
		// none of its corners is rounded.
		const bool corners = p4 != p6 && p2 != p8;
		top[2 * x] = corners && p2 == p4 ? p2 : p5;
		top[2 * x + 1] = corners && p2 == p6 ? p2 : p5;
		bottom[2 * x] = corners && p4 == p8 ? p8 : p5;
		bottom[2 * x + 1] = corners && p6 == p8 ? p8 : p5;
	}
}

void Scale3xRow(const RowWindow& window, int width, uint32_t* top, uint32_t* middle, uint32_t* bottom)
{
	const int last = width - 1;
	for (int x = 0; x < width; x++)
	{
		const int left = x > 0 ? x - 1 : 0;
		const int right = x < last ? x + 1 : last;
		const uint32_t p1 = window.above[left], p2 = window.above[x], p3 = window.above[right];
		const uint32_t p4 = window.row[left], p5 = window.row[x], p6 = window.row[right];
		const uint32_t p7 = window.below[left], p8 = window.below[x], p9 = window.below[right];
		uint32_t* t = top + 3 * x;
		uint32_t* m = middle + 3 * x;
		uint32_t* b = bottom + 3 * x;
		if (p4 == p6 || p2 == p8)
		{
			t[0] = t[1] = t[2] = m[0] = m[1] = m[2] = b[0] = b[1] = b[2] = p5;
			continue;
		}
		t[0] = p4 == p2 ? p2 : p5;
		t[1] = (p4 == p2 && p5 != p3) || (p2 == p6 && p5 != p1) ? p2 : p5;
		t[2] = p2 == p6 ? p2 : p5;
		m[0] = (p4 == p2 && p5 != p7) || (p4 == p8 && p5 != p1) ? p4 : p5;
		m[1] = p5;
		m[2] = (p2 == p6 && p5 != p9) || (p8 == p6 && p5 != p3) ? p6 : p5;
		b[0] = p4 == p8 ? p8 : p5;
		b[1] = (p4 == p8 && p5 != p9) || (p8 == p6 && p5 != p7) ? p8 : p5;
		b[2] = p8 == p6 ? p8 : p5;
	}
}

// The first output row of a block row, each pixel Factor times; fixed
// factors let the compiler unroll the inner loop.
template<int Factor>
void ReplicateRow(const uint32_t* row, uint32_t* output, int width)
{
	for (int i = 0; i < width; i++, output += Factor)
	{
		const uint32_t color = row[i];
		for (int k = 0; k < Factor; k++)
		{
			output[k] = color;
		}
	}
}

void ReplicateRow(const uint32_t* row, uint32_t* output, int width, int factor)
{
	switch (factor)
	{
	case 2: ReplicateRow<2>(row, output, width); return;
	case 3: ReplicateRow<3>(row, output, width); return;
	case 4: ReplicateRow<4>(row, output, width); return;
	case 5: ReplicateRow<5>(row, output, width); return;
	case 6: ReplicateRow<6>(row, output, width); return;
	default: break;
	}
	for (int i = 0; i < width; i++, output += factor)
	{
		for (int k = 0; k < factor; k++)
		{
			output[k] = row[i];
		}
	}
}

} // namespace

void edgeScale2x(const uint32_t* source, uint32_t* output, int width, int height)
{
	if (width < 1 || height < 1)
	{
		return;
	}
	const size_t outputWidth = 2 * size_t(width);
	for (int y = 0; y < height; y++)
	{
		uint32_t* top = output + size_t(y) * 2 * outputWidth;
		Scale2xRow(WindowAt(source, width, height, y), width, top, top + outputWidth);
	}
}

void edgeScale3x(const uint32_t* source, uint32_t* output, int width, int height)
{
	if (width < 1 || height < 1)
	{
		return;
	}
	const size_t outputWidth = 3 * size_t(width);
	for (int y = 0; y < height; y++)
	{
		uint32_t* top = output + size_t(y) * 3 * outputWidth;
		Scale3xRow(WindowAt(source, width, height, y), width, top, top + outputWidth, top + 2 * outputWidth);
	}
}

void edgeScale4x(const uint32_t* source, uint32_t* output, int width, int height)
{
	if (width < 1 || height < 1)
	{
		return;
	}
	std::unique_ptr<uint8_t[]> middle(NewEnlargedPixels(width, height, 2));
	auto* middlePixels = reinterpret_cast<uint32_t*>(middle.get());
	edgeScale2x(source, middlePixels, width, height);
	edgeScale2x(middlePixels, output, 2 * width, 2 * height);
}

uint8_t* runSimpleScaler(SimpleScalerKernel kernel, int factor, const uint32_t* source, int width, int height,
	int& enlargedWidth, int& enlargedHeight)
{
	std::unique_ptr<uint8_t[]> output(NewEnlargedPixels(width, height, factor));
	kernel(source, reinterpret_cast<uint32_t*>(output.get()), width, height);
	enlargedWidth = factor * width;
	enlargedHeight = factor * height;
	return output.release();
}

void replicatePixels(const uint32_t* source, uint32_t* output, int width, int height, int factor)
{
	if (factor < 1 || width < 1 || height < 1)
	{
		return;
	}
	const size_t outputWidth = size_t(width) * size_t(factor);
	for (int y = 0; y < height; y++)
	{
		uint32_t* first = output + size_t(y) * size_t(factor) * outputWidth;
		ReplicateRow(source + size_t(y) * size_t(width), first, width, factor);
		for (int k = 1; k < factor; k++)
		{
			memcpy(first + size_t(k) * outputWidth, first, outputWidth * sizeof(uint32_t));
		}
	}
}
