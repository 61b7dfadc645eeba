#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "utility/md5.h"

namespace
{

std::vector<uint8_t> ReadFile(const char* path)
{
	std::vector<uint8_t> data;
	FILE* file = fopen(path, "rb");
	if (file == nullptr)
	{
		return data;
	}
	uint8_t buffer[65536];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
	{
		data.insert(data.end(), buffer, buffer + got);
	}
	fclose(file);
	return data;
}

// The whole file in 8192-byte chunks, the way files are checksummed.
void BM_MD5Freedoom2(benchmark::State& state)
{
	static const std::vector<uint8_t> wad = ReadFile(VELMOR_FREEDOOM_DIR "/freedoom2.wad");
	if (wad.empty())
	{
		state.SkipWithError("freedoom2.wad not found");
		return;
	}
	for (auto _ : state)
	{
		MD5Context context;
		context.Init();
		for (size_t position = 0; position < wad.size(); position += 8192)
		{
			size_t length = std::min<size_t>(8192, wad.size() - position);
			context.Update(wad.data() + position, uint32_t(length));
		}
		uint8_t digest[16];
		context.Final(digest);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(wad.size()));
}
BENCHMARK(BM_MD5Freedoom2)->Unit(benchmark::kMillisecond);

}
