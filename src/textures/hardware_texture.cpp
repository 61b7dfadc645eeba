#include "textures/hardware_texture.h"

#include <cmath>
#include <vector>

namespace
{

// The source range that destination index i covers when size shrinks by
// scale: a box around the sample centre, at least one texel wide.
void SourceRange(int i, int sourceSize, double scale, int& first, int& last)
{
	const int center = int(scale * i);
	const int half = int(scale * 0.5);
	first = int(center - scale * 0.5 + 1.0);
	first = first < 0 ? 0 : first > sourceSize - 1 ? sourceSize - 1 : first;
	last = center + half;
	if (last < first + 1) last = first + 1;
	last = last < 0 ? 0 : last > sourceSize - 1 ? sourceSize - 1 : last;
}

uint8_t RoundToByte(double value)
{
	const double rounded = std::nearbyint(value);
	return uint8_t(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

// Where destination index i of a level size wide samples the level above,
// sourceSize wide: the two texels either side of its centre and the 8-bit
// weight of the second. The centre is computed in single precision, as a
// blit's interpolated coordinate is, and rounded to 1/256 of a texel.
struct LinearTap
{
	int first, second, weight;
};

LinearTap TapFor(int i, int size, int sourceSize)
{
	const float coordinate = (float(i) + 0.5f) / float(size);
	const int fixed = int(std::lrint(coordinate * float(sourceSize * 256))) - 128;
	const int first = fixed >> 8;
	const auto clamp = [sourceSize](int index) { return index < 0 ? 0 : index > sourceSize - 1 ? sourceSize - 1 : index; };
	return {clamp(first), clamp(first + 1), fixed & 0xff};
}

int Blend(int a, int b, int weight)
{
	return a + ((weight * (b - a) + 128) >> 8);
}

} // namespace

void IHardwareTexture::NextMipmapLevel(int sourceWidth, int sourceHeight, int bytesPerTexel, const uint8_t* source,
	uint8_t* destination)
{
	const int width = sourceWidth > 1 ? sourceWidth / 2 : 1;
	const int height = sourceHeight > 1 ? sourceHeight / 2 : 1;
	const size_t bytes = size_t(bytesPerTexel);
	std::vector<LinearTap> columns(static_cast<size_t>(width));
	for (int x = 0; x < width; x++) columns[size_t(x)] = TapFor(x, width, sourceWidth);
	for (int y = 0; y < height; y++)
	{
		const LinearTap row = TapFor(y, height, sourceHeight);
		const uint8_t* top = source + size_t(row.first) * size_t(sourceWidth) * bytes;
		const uint8_t* bottom = source + size_t(row.second) * size_t(sourceWidth) * bytes;
		uint8_t* out = destination + size_t(y) * size_t(width) * bytes;
		for (const LinearTap& column : columns)
		{
			const size_t left = size_t(column.first) * bytes;
			const size_t right = size_t(column.second) * bytes;
			for (size_t b = 0; b < bytes; b++)
			{
				const int upper = Blend(top[left + b], top[right + b], column.weight);
				const int lower = Blend(bottom[left + b], bottom[right + b], column.weight);
				*out++ = uint8_t(Blend(upper, lower, row.weight));
			}
		}
	}
}

void IHardwareTexture::Resize(int sourceWidth, int sourceHeight, int width, int height, const uint8_t* source,
	uint8_t* destination)
{
	const double scaleX = double(sourceWidth) / width;
	const double scaleY = double(sourceHeight) / height;
	for (int y = 0; y < height; y++)
	{
		int top, bottom;
		SourceRange(y, sourceHeight, scaleY, top, bottom);
		for (int x = 0; x < width; x++)
		{
			int left, right;
			SourceRange(x, sourceWidth, scaleX, left, right);
			int alphaSum = 0, count = 0, opaque = 0;
			int colorSum[3] = {};
			for (int sy = top; sy <= bottom; sy++)
			{
				for (int sx = left; sx <= right; sx++)
				{
					const uint8_t* texel = source + (size_t(sy) * size_t(sourceWidth) + size_t(sx)) * 4;
					alphaSum += texel[3];
					count++;
					if (texel[3] != 0)
					{
						colorSum[0] += texel[0];
						colorSum[1] += texel[1];
						colorSum[2] += texel[2];
						opaque++;
					}
				}
			}
			uint8_t* out = destination + (size_t(y) * size_t(width) + size_t(x)) * 4;
			for (int c = 0; c < 3; c++)
			{
				out[c] = opaque > 0 ? RoundToByte(double(colorSum[c]) / opaque) : 0;
			}
			out[3] = RoundToByte(double(alphaSum) / count);
		}
	}
}

void IHardwareTexture::ResizeNearest(int sourceWidth, int sourceHeight, int width, int height, int bytesPerTexel,
	const uint8_t* source, uint8_t* destination)
{
	for (int y = 0; y < height; y++)
	{
		const int sy = int(int64_t(y) * sourceHeight / height);
		for (int x = 0; x < width; x++)
		{
			const int sx = int(int64_t(x) * sourceWidth / width);
			const uint8_t* texel = source + (size_t(sy) * size_t(sourceWidth) + size_t(sx)) * size_t(bytesPerTexel);
			uint8_t* out = destination + (size_t(y) * size_t(width) + size_t(x)) * size_t(bytesPerTexel);
			for (int b = 0; b < bytesPerTexel; b++)
			{
				out[b] = texel[b];
			}
		}
	}
}
