// Decoding one frame of 640 × 480 Smacker and Interplay MVE movies (target
// at most 5 ms), and one frame of a 1280 × 720 VP9 movie with one libvpx
// thread plus its conversion into the frame texture (target at most 25 ms).

#include <benchmark/benchmark.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/audio/movies/interplay_decoder.h"
#include "common/audio/movies/ivf_reader.h"
#include "common/audio/movies/smacker_decoder.h"
#include "support/mve_writer.h"
#include "support/smk_writer.h"
#include "support/tempdir.h"
#include "textures/anim_texture.h"

namespace
{

constexpr int MovieFrames = 24;

uint32_t Noise(uint32_t& seed)
{
	seed = seed * 1664525u + 1013904223u;
	return seed >> 8;
}

// Every block coded: one in five with four colours, the rest with two and a
// mask per row, as busy video is.
std::vector<uint8_t> BusyMve()
{
	testsupport::MveWriter writer;
	writer.Timer(0, 0).VideoBuffers(80, 60).EndChunk(InterplayDecoder::CHUNK_INIT_VIDEO);
	uint32_t seed = 1;
	std::vector<uint8_t> map(2400);
	for (size_t i = 0; i < map.size(); i++)
	{
		map[i] = uint8_t((i % 5 == 0 ? 9 : 7) | (7 << 4));
	}
	for (int frame = 0; frame < MovieFrames; frame++)
	{
		std::vector<uint8_t> video;
		for (int block = 0; block < 4800; block++)
		{
			const bool fourColours = (block / 2) % 5 == 0 && (block & 1) == 0;
			const uint8_t low = uint8_t(Noise(seed) & 0x7F), high = uint8_t(low + 1 + (Noise(seed) & 0x3F));
			video.push_back(low);
			video.push_back(high);
			if (fourColours)
			{
				video.push_back(low);
				video.push_back(high);
			}
			for (int i = 0; i < (fourColours ? 16 : 8); i++)
			{
				video.push_back(uint8_t(Noise(seed)));
			}
		}
		writer.Map(map).Video(video).Show().EndChunk(InterplayDecoder::CHUNK_VIDEO);
	}
	writer.EndChunk(InterplayDecoder::CHUNK_END);
	return writer.file;
}

// Runs of full blocks and two-colour blocks over 64-value trees.
std::vector<uint8_t> BusySmk()
{
	testsupport::SmkFile file;
	file.width = 640;
	file.height = 480;
	for (uint32_t i = 0; i < 64; i++)
	{
		file.treeValues[0].push_back(i * 997 % 0xFFF0);
		file.treeValues[1].push_back(i * 1021 % 0xFFF0);
		file.treeValues[2].push_back(i * 1031 % 0xFFF0);
	}
	const uint32_t fullRun = 1 | (3 << 2), monoRun = 0 | (3 << 2);
	file.treeValues[3] = { fullRun, monoRun };
	uint32_t seed = 7;
	for (int frame = 0; frame < MovieFrames; frame++)
	{
		testsupport::SmkFrame smkFrame;
		for (int run = 0; run < 19200 / 4; run++)
		{
			const bool full = run % 3 != 0;
			smkFrame.video.push_back({ 3, full ? fullRun : monoRun });
			for (int block = 0; block < 4; block++)
			{
				if (full)
				{
					for (int i = 0; i < 8; i++)
					{
						smkFrame.video.push_back({ 2, file.treeValues[2][Noise(seed) % 64] });
					}
				}
				else
				{
					smkFrame.video.push_back({ 1, file.treeValues[1][Noise(seed) % 64] });
					smkFrame.video.push_back({ 0, file.treeValues[0][Noise(seed) % 64] });
				}
			}
		}
		file.frames.push_back(smkFrame);
	}
	return testsupport::MakeSmk(file);
}

void MveFrame640x480(benchmark::State& state)
{
	const std::vector<uint8_t> file = BusyMve();
	std::unique_ptr<InterplayDecoder> decoder;
	auto open = [&] {
		decoder = std::make_unique<InterplayDecoder>(false);
		FileSys::FileReader reader;
		reader.OpenMemory(file.data(), int64_t(file.size()));
		decoder->Open(reader);
		decoder->RunFrame(0);
	};
	open();
	for (auto _ : state)
	{
		if (!decoder->RunFrame(0))
		{
			state.PauseTiming();
			open();
			state.ResumeTiming();
		}
	}
}
BENCHMARK(MveFrame640x480)->Unit(benchmark::kMillisecond);

void SmkFrame640x480(benchmark::State& state)
{
	const std::vector<uint8_t> file = BusySmk();
	SmackerHandle handle;
	auto open = [&] {
		Smacker_Close(handle);
		FileSys::FileReader reader;
		reader.OpenMemory(file.data(), int64_t(file.size()));
		handle = Smacker_Open(reader);
	};
	open();
	std::vector<uint8_t> pixels(640 * 480);
	for (auto _ : state)
	{
		if (Smacker_GetCurrentFrameNum(handle) >= Smacker_GetNumFrames(handle))
		{
			state.PauseTiming();
			open();
			state.ResumeTiming();
		}
		if (Smacker_GetNextFrame(handle) < 0)
		{
			state.SkipWithError("the movie did not decode");
			break;
		}
		Smacker_GetFrame(handle, pixels.data());
	}
	Smacker_Close(handle);
}
BENCHMARK(SmkFrame640x480)->Unit(benchmark::kMillisecond);

// 30 frames of moving noise and ramps, encoded once by Debian's vpxenc.
std::vector<uint8_t> Vp9Movie(const testsupport::TempDir& dir)
{
	std::vector<uint8_t> raw;
	raw.reserve(size_t(1280) * 720 * 3 / 2 * 30);
	uint32_t seed = 3;
	for (int frame = 0; frame < 30; frame++)
	{
		for (int y = 0; y < 720; y++)
		{
			for (int x = 0; x < 1280; x++)
			{
				raw.push_back(uint8_t((x + y + frame * 8) ^ (Noise(seed) & 15)));
			}
		}
		for (int i = 0; i < 640 * 360 * 2; i++)
		{
			raw.push_back(uint8_t(128 + ((i / 640 + frame) & 31)));
		}
	}
	const std::string input = dir.write("frames.yuv", raw).string();
	const std::string output = (dir.path() / "movie.ivf").string();
	const std::string command = "vpxenc --ivf --codec=vp9 --fps=30/1 --timebase=1/30 -w 1280 -h 720 --limit=30 "
								"--good --cpu-used=8 -q -o " + output + " " + input + " >/dev/null 2>&1";
	if (std::system(command.c_str()) != 0)
	{
		return {};
	}
	return testsupport::readFile(output);
}

void Vp9Frame1280x720(benchmark::State& state)
{
	testsupport::TempDir dir;
	const std::vector<uint8_t> file = Vp9Movie(dir);
	if (file.empty())
	{
		state.SkipWithError("vpxenc (vpx-tools) is needed to make the movie");
		return;
	}
	AnimTexture texture;
	texture.SetFrameSize(AnimFrame_VpxImage, 1280, 720);
	vpx_codec_ctx_t codec;
	vpx_codec_dec_cfg_t config = { 1, 1280, 720 };
	vpx_codec_dec_init(&codec, vpx_codec_vp9_dx(), &config, 0);
	FileSys::FileReader reader;
	IvfHeader header;
	std::vector<uint8_t> compressed;
	auto open = [&] {
		reader.OpenMemory(file.data(), int64_t(file.size()));
		ReadIvfHeader(reader, header);
	};
	open();
	for (auto _ : state)
	{
		if (!ReadIvfFrame(reader, compressed))
		{
			state.PauseTiming();
			open();
			ReadIvfFrame(reader, compressed);
			state.ResumeTiming();
		}
		vpx_codec_decode(&codec, compressed.data(), unsigned(compressed.size()), nullptr, 0);
		vpx_codec_iter_t iterator = nullptr;
		if (const vpx_image_t* image = vpx_codec_get_frame(&codec, &iterator))
		{
			texture.SetFrame(nullptr, image);
		}
	}
	vpx_codec_destroy(&codec);
}
BENCHMARK(Vp9Frame1280x720)->Unit(benchmark::kMillisecond);

}
