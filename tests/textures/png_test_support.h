#pragma once
// Hand-built PNG files for the PNG container and image source tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

namespace pngtest
{

inline void PutBE32(std::vector<uint8_t>& out, uint32_t value)
{
	out.push_back(uint8_t(value >> 24));
	out.push_back(uint8_t(value >> 16));
	out.push_back(uint8_t(value >> 8));
	out.push_back(uint8_t(value));
}

inline void AddChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
	PutBE32(out, uint32_t(data.size()));
	size_t typeAt = out.size();
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), data.begin(), data.end());
	PutBE32(out, uint32_t(crc32(0L, out.data() + typeAt, uInt(data.size() + 4))));
}

inline std::vector<uint8_t> Signature()
{
	return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

inline std::vector<uint8_t> IHDR(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType,
	uint8_t interlace = 0, uint8_t compression = 0, uint8_t filter = 0)
{
	std::vector<uint8_t> data;
	PutBE32(data, width);
	PutBE32(data, height);
	data.push_back(depth);
	data.push_back(colorType);
	data.push_back(compression);
	data.push_back(filter);
	data.push_back(interlace);
	return data;
}

inline std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw)
{
	uLongf size = compressBound(uLong(raw.size()));
	std::vector<uint8_t> out(size);
	compress2(out.data(), &size, raw.data(), uLong(raw.size()), 6);
	out.resize(size);
	return out;
}

inline int Channels(int colorType)
{
	switch (colorType)
	{
	case 2: return 3;
	case 4: return 2;
	case 6: return 4;
	default: return 1;
	}
}

inline uint8_t PaethPredict(int a, int b, int c)
{
	int p = a + b - c;
	int pa = p > a ? p - a : a - p;
	int pb = p > b ? p - b : b - p;
	int pc = p > c ? p - c : c - p;
	if (pa <= pb && pa <= pc) return uint8_t(a);
	if (pb <= pc) return uint8_t(b);
	return uint8_t(c);
}

// Filters one packed row; filters outside 0..4 are stored unfiltered.
inline std::vector<uint8_t> FilterRow(int filter, const std::vector<uint8_t>& row, const std::vector<uint8_t>& prior,
	size_t step)
{
	std::vector<uint8_t> out(row.size());
	for (size_t i = 0; i < row.size(); ++i)
	{
		int a = i >= step ? row[i - step] : 0;
		int b = prior[i];
		int c = i >= step ? prior[i - step] : 0;
		int predicted = 0;
		switch (filter)
		{
		case 1: predicted = a; break;
		case 2: predicted = b; break;
		case 3: predicted = (a + b) / 2; break;
		case 4: predicted = PaethPredict(a, b, c); break;
		default: break;
		}
		out[i] = uint8_t(row[i] - predicted);
	}
	return out;
}

// Samples (one per channel, values below 2^depth) to a filtered, compressed
// image data stream; interlaced pictures are split into the Adam7 passes.
// Row r of each pass uses filter filters[r % filters.size()].
inline std::vector<uint8_t> EncodeImage(const std::vector<uint8_t>& samples, int width, int height, int depth,
	int colorType, bool interlaced, const std::vector<int>& filters)
{
	static const int startX[7] = {0, 4, 0, 2, 0, 1, 0}, startY[7] = {0, 0, 4, 0, 2, 0, 1};
	static const int stepX[7] = {8, 8, 4, 4, 2, 2, 1}, stepY[7] = {8, 8, 8, 4, 4, 2, 2};
	const int channels = Channels(colorType);
	const size_t step = depth < 8 ? 1 : size_t(channels);
	std::vector<uint8_t> raw;
	int passes = interlaced ? 7 : 1;
	for (int pass = 0; pass < passes; ++pass)
	{
		int x0 = interlaced ? startX[pass] : 0, y0 = interlaced ? startY[pass] : 0;
		int dx = interlaced ? stepX[pass] : 1, dy = interlaced ? stepY[pass] : 1;
		if (x0 >= width || y0 >= height) continue;
		int passWidth = (width - x0 + dx - 1) / dx;
		size_t rowBytes = (size_t(passWidth) * channels * depth + 7) / 8;
		std::vector<uint8_t> prior(rowBytes, 0);
		int rowIndex = 0;
		for (int y = y0; y < height; y += dy, ++rowIndex)
		{
			std::vector<uint8_t> row(rowBytes, 0);
			size_t bit = 0;
			for (int x = x0; x < width; x += dx)
			{
				for (int c = 0; c < channels; ++c)
				{
					uint8_t value = samples[(size_t(y) * width + x) * channels + c];
					if (depth == 8)
					{
						row[bit / 8] = value;
					}
					else
					{
						row[bit / 8] |= uint8_t(value << (8 - depth - bit % 8));
					}
					bit += size_t(depth);
				}
			}
			int filter = filters[size_t(rowIndex) % filters.size()];
			raw.push_back(uint8_t(filter));
			std::vector<uint8_t> filtered = FilterRow(filter, row, prior, step);
			raw.insert(raw.end(), filtered.begin(), filtered.end());
			prior = row;
		}
	}
	return Compress(raw);
}

struct Extra
{
	std::string Type;
	std::vector<uint8_t> Data;
};

// A whole file: IHDR, the extra chunks, the stream split into IDAT chunks of
// at most idatSize bytes, IEND.
inline std::vector<uint8_t> BuildPNG(const std::vector<uint8_t>& ihdr, const std::vector<Extra>& extras,
	const std::vector<uint8_t>& stream, size_t idatSize = 1 << 20)
{
	std::vector<uint8_t> file = Signature();
	AddChunk(file, "IHDR", ihdr);
	for (const Extra& extra : extras)
	{
		AddChunk(file, extra.Type.c_str(), extra.Data);
	}
	for (size_t at = 0; at < stream.size(); at += idatSize)
	{
		size_t n = std::min(idatSize, stream.size() - at);
		AddChunk(file, "IDAT", std::vector<uint8_t>(stream.begin() + long(at), stream.begin() + long(at + n)));
	}
	AddChunk(file, "IEND", {});
	return file;
}

}
