// Whole-member reads through the decompressor streams against the same
// library decoding the same data in one call. The streams refill their input
// in 4096-byte pieces; these figures show what that costs.

#include "filesystem/decompress.h"

#include <benchmark/benchmark.h>

#include <bzlib.h>
#include <cstring>
#include <fstream>
#include <lzma.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

using namespace FileSys;
using Bytes = std::vector<uint8_t>;

namespace
{

struct Corpus
{
	Bytes original;
	Bytes deflated;
	Bytes lzmaMember; // ZIP framing: version, properties size, properties, data
	Bytes xz;
	Bytes bzip2;
	Bytes output;
};

Bytes LoadWad()
{
	std::ifstream in(std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad", std::ios::binary);
	if (!in) throw std::runtime_error("freedoom2.wad not found");
	return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Deflate(const Bytes& data)
{
	z_stream stream{};
	deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
	Bytes out(deflateBound(&stream, uLong(data.size())));
	stream.next_in = const_cast<Bytef*>(data.data());
	stream.avail_in = uInt(data.size());
	stream.next_out = out.data();
	stream.avail_out = uInt(out.size());
	deflate(&stream, Z_FINISH);
	out.resize(stream.total_out);
	deflateEnd(&stream);
	return out;
}

lzma_options_lzma LzmaOptions()
{
	lzma_options_lzma options;
	lzma_lzma_preset(&options, 1);
	return options;
}

Bytes LzmaMember(const Bytes& data)
{
	lzma_options_lzma options = LzmaOptions();
	lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
	Bytes out = { 9, 20, 5, 0, 0, 0, 0, 0, 0 };
	lzma_properties_encode(&filters[0], out.data() + 4);
	out.resize(9 + data.size() + data.size() / 2 + 4096);
	size_t written = 0;
	lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data() + 9, &written, out.size() - 9);
	out.resize(9 + written);
	return out;
}

Bytes Xz(const Bytes& data)
{
	Bytes out(lzma_stream_buffer_bound(data.size()));
	size_t written = 0;
	lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, data.data(), data.size(), out.data(), &written, out.size());
	out.resize(written);
	return out;
}

Bytes Bzip2(const Bytes& data)
{
	Bytes out(data.size() + data.size() / 100 + 600);
	unsigned length = unsigned(out.size());
	BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length,
		const_cast<char*>(reinterpret_cast<const char*>(data.data())), unsigned(data.size()), 9, 0, 0);
	out.resize(length);
	return out;
}

Corpus& GetCorpus()
{
	static Corpus corpus = [] {
		Corpus c;
		c.original = LoadWad();
		c.deflated = Deflate(c.original);
		c.lzmaMember = LzmaMember(c.original);
		c.xz = Xz(c.original);
		c.bzip2 = Bzip2(c.original);
		c.output.assign(c.original.size(), 0);
		return c;
	}();
	return corpus;
}

void ReadMember(benchmark::State& state, const Bytes& compressed, int method)
{
	Corpus& corpus = GetCorpus();
	const int64_t size = int64_t(corpus.original.size());
	for (auto _ : state)
	{
		FileReader source;
		source.OpenMemory(compressed.data(), int64_t(compressed.size()));
		FileReader reader;
		if (!OpenDecompressor(reader, source, size, method, DecompressThrows)) state.SkipWithError("open failed");
		if (reader.Read(corpus.output.data(), size) != size) state.SkipWithError("short read");
		benchmark::DoNotOptimize(corpus.output.data());
	}
	if (std::memcmp(corpus.output.data(), corpus.original.data(), corpus.original.size()) != 0) state.SkipWithError("wrong bytes");
	state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void CheckAndCount(benchmark::State& state, bool ok)
{
	Corpus& corpus = GetCorpus();
	if (!ok || std::memcmp(corpus.output.data(), corpus.original.data(), corpus.original.size()) != 0) state.SkipWithError("library decode failed");
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.original.size()));
}

void BM_StreamDeflate(benchmark::State& state) { ReadMember(state, GetCorpus().deflated, MethodDeflate); }
void BM_StreamLzma(benchmark::State& state) { ReadMember(state, GetCorpus().lzmaMember, MethodLzma); }
void BM_StreamXz(benchmark::State& state) { ReadMember(state, GetCorpus().xz, MethodXz); }
void BM_StreamBzip2(benchmark::State& state) { ReadMember(state, GetCorpus().bzip2, MethodBzip2); }

void BM_OneCallDeflate(benchmark::State& state)
{
	Corpus& c = GetCorpus();
	bool ok = true;
	for (auto _ : state)
	{
		z_stream stream{};
		inflateInit2(&stream, -15);
		stream.next_in = c.deflated.data();
		stream.avail_in = uInt(c.deflated.size());
		stream.next_out = c.output.data();
		stream.avail_out = uInt(c.output.size());
		ok = inflate(&stream, Z_FINISH) == Z_STREAM_END;
		inflateEnd(&stream);
	}
	CheckAndCount(state, ok);
}

void BM_OneCallLzma(benchmark::State& state)
{
	Corpus& c = GetCorpus();
	bool ok = true;
	for (auto _ : state)
	{
		lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, nullptr }, { LZMA_VLI_UNKNOWN, nullptr } };
		lzma_properties_decode(&filters[0], nullptr, c.lzmaMember.data() + 4, 5);
		size_t inPos = 9, outPos = 0;
		lzma_ret result = lzma_raw_buffer_decode(filters, nullptr, c.lzmaMember.data(), &inPos, c.lzmaMember.size(), c.output.data(), &outPos, c.output.size());
		free(filters[0].options);
		ok = (result == LZMA_OK || result == LZMA_STREAM_END || result == LZMA_BUF_ERROR) && outPos == c.output.size();
	}
	CheckAndCount(state, ok);
}

void BM_OneCallXz(benchmark::State& state)
{
	Corpus& c = GetCorpus();
	bool ok = true;
	for (auto _ : state)
	{
		uint64_t memoryLimit = UINT64_MAX;
		size_t inPos = 0, outPos = 0;
		ok = lzma_stream_buffer_decode(&memoryLimit, 0, nullptr, c.xz.data(), &inPos, c.xz.size(), c.output.data(), &outPos, c.output.size()) == LZMA_OK;
	}
	CheckAndCount(state, ok);
}

void BM_OneCallBzip2(benchmark::State& state)
{
	Corpus& c = GetCorpus();
	bool ok = true;
	for (auto _ : state)
	{
		unsigned length = unsigned(c.output.size());
		ok = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(c.output.data()), &length,
			reinterpret_cast<char*>(c.bzip2.data()), unsigned(c.bzip2.size()), 0, 0) == BZ_OK;
	}
	CheckAndCount(state, ok);
}

}

BENCHMARK(BM_StreamDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCallDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamLzma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCallLzma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamXz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCallXz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamBzip2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCallBzip2)->Unit(benchmark::kMillisecond);
