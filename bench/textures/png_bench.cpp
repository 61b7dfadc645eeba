// The PNG container against plain zlib: decoding a 2048 × 2048 RGBA picture
// (level 6) and writing a 1920 × 1080 BGRA screenshot (level 5).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "filesystem/files.h"
#include "textures/png_file.h"

namespace
{

void PutBE32(std::vector<uint8_t>& out, uint32_t value)
{
	for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void AddChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length)
{
	PutBE32(out, uint32_t(length));
	size_t typeAt = out.size();
	out.insert(out.end(), type, type + 4);
	out.insert(out.end(), data, data + length);
	PutBE32(out, uint32_t(crc32(0L, out.data() + typeAt, uInt(length + 4))));
}

constexpr int DecodeSide = 2048;

// Rows of a smooth picture with some noise, each with the Sub filter.
std::vector<uint8_t> FilteredRows()
{
	const size_t rowBytes = size_t(DecodeSide) * 4;
	std::vector<uint8_t> raw;
	raw.reserve((rowBytes + 1) * DecodeSide);
	uint32_t seed = 1;
	for (int y = 0; y < DecodeSide; ++y)
	{
		raw.push_back(1);
		for (size_t i = 0; i < rowBytes; ++i)
		{
			seed = seed * 1103515245u + 12345u;
			raw.push_back(uint8_t(i < 4 ? y : ((seed >> 16) & 3)));
		}
	}
	return raw;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw, int level)
{
	uLongf size = compressBound(uLong(raw.size()));
	std::vector<uint8_t> out(size);
	compress2(out.data(), &size, raw.data(), uLong(raw.size()), level);
	out.resize(size);
	return out;
}

struct DecodeData
{
	std::vector<uint8_t> Stream = Deflated(FilteredRows(), 6);
	std::vector<uint8_t> File;
	DecodeData()
	{
		const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
		File.assign(signature, signature + 8);
		std::vector<uint8_t> header;
		PutBE32(header, DecodeSide);
		PutBE32(header, DecodeSide);
		header.insert(header.end(), {8, 6, 0, 0, 0});
		AddChunk(File, "IHDR", header.data(), header.size());
		for (size_t at = 0; at < Stream.size(); at += 32768)
		{
			AddChunk(File, "IDAT", Stream.data() + at, std::min<size_t>(32768, Stream.size() - at));
		}
		AddChunk(File, "IEND", nullptr, 0);
	}
};

const DecodeData& Decode()
{
	static const DecodeData data;
	return data;
}

void BM_ReadIDAT(benchmark::State& state)
{
	const DecodeData& data = Decode();
	std::vector<uint8_t> pixels(size_t(DecodeSide) * DecodeSide * 4);
	for (auto _ : state)
	{
		FileSys::FileReader reader;
		reader.OpenMemory(data.File.data(), int64_t(data.File.size()));
		PNGHandle* png = M_VerifyPNG(reader);
		unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
		bool ok = M_ReadIDAT(png->File, pixels.data(), DecodeSide, DecodeSide, DecodeSide * 4, 8, 6, 0, length);
		benchmark::DoNotOptimize(ok);
		M_FreePNG(png);
	}
}
BENCHMARK(BM_ReadIDAT)->Unit(benchmark::kMillisecond);

// The floor: zlib's inflate of the same stream plus one Sub unfilter pass.
void BM_InflateAndUnfilter(benchmark::State& state)
{
	const DecodeData& data = Decode();
	const size_t rowBytes = size_t(DecodeSide) * 4;
	std::vector<uint8_t> raw((rowBytes + 1) * DecodeSide);
	for (auto _ : state)
	{
		uLongf size = uLongf(raw.size());
		uncompress(raw.data(), &size, data.Stream.data(), uLong(data.Stream.size()));
		for (int y = 0; y < DecodeSide; ++y)
		{
			uint8_t* row = raw.data() + size_t(y) * (rowBytes + 1) + 1;
			for (size_t i = 4; i < rowBytes; ++i) row[i] = uint8_t(row[i] + row[i - 4]);
		}
		benchmark::DoNotOptimize(raw.data());
	}
}
BENCHMARK(BM_InflateAndUnfilter)->Unit(benchmark::kMillisecond);

constexpr int ShotWidth = 1920, ShotHeight = 1080;

std::vector<uint8_t> Screenshot()
{
	std::vector<uint8_t> bgra(size_t(ShotWidth) * ShotHeight * 4);
	for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = uint8_t((i / 4 % 256) ^ (i % 7));
	return bgra;
}

void BM_SaveBitmap(benchmark::State& state)
{
	const std::vector<uint8_t> bgra = Screenshot();
	png_level = 5;
	for (auto _ : state)
	{
		FileSys::BufferWriter writer;
		bool ok = M_SaveBitmap(bgra.data(), SST_BGRA, ShotWidth, ShotHeight, ShotWidth * 4, &writer);
		benchmark::DoNotOptimize(ok);
	}
}
BENCHMARK(BM_SaveBitmap)->Unit(benchmark::kMillisecond);

// The floor: zlib's deflate of the same rows, already in RGB with filter bytes.
void BM_DeflateRows(benchmark::State& state)
{
	const std::vector<uint8_t> bgra = Screenshot();
	std::vector<uint8_t> rows;
	rows.reserve(size_t(ShotWidth * 3 + 1) * ShotHeight);
	for (int y = 0; y < ShotHeight; ++y)
	{
		rows.push_back(0);
		for (int x = 0; x < ShotWidth; ++x)
		{
			const uint8_t* pixel = &bgra[(size_t(y) * ShotWidth + x) * 4];
			rows.insert(rows.end(), {pixel[2], pixel[1], pixel[0]});
		}
	}
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(Deflated(rows, 5));
	}
}
BENCHMARK(BM_DeflateRows)->Unit(benchmark::kMillisecond);

}
