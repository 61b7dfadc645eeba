// Texture uploads on the Vulkan render device: a level start's worth of
// 256 x 256 BGRA pictures (400, 100 MiB of texels) each uploaded with its
// mipmap chain made by blits, until the GPU has run them all; the rate in
// MB/s of texels, and the waits the uploads made on their own when the
// pending staging memory passed its limit (counter "uploadWaits", per
// round). Runs like frame_bench (xvfb-run, VK_ICD_FILENAMES for lavapipe).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_device.h"
#include "render/vulkan/command_buffers.h"
#include "render/vulkan/hardware_texture.h"

namespace
{

constexpr int PictureSize = 256;
constexpr int PictureCount = 400;

void LevelStartUploads(benchmark::State& state)
{
	VulkanRenderDevice* device = Device();
	if (device == nullptr)
	{
		state.SkipWithError("no Vulkan window or device (an X server and a Vulkan driver are needed)");
		return;
	}
	VkCommandBufferManager* commands = device->GetCommands();
	std::vector<uint8_t> pixels(size_t(PictureSize) * PictureSize * 4);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = uint8_t(i * 7);

	int64_t uploadWaits = 0;
	for (auto _ : state)
	{
		std::vector<std::unique_ptr<VkHardwareTexture>> textures;
		textures.reserve(PictureCount);
		for (int i = 0; i < PictureCount; i++)
		{
			const size_t pendingBefore = commands->TransferDeleteList()->TotalBytes;
			textures.push_back(std::make_unique<VkHardwareTexture>(device));
			textures.back()->CreateTexture(pixels.data(), PictureSize, PictureSize, 0, true, "bench");
			// The list only shrinks when the uploads so far were run.
			if (commands->TransferDeleteList()->TotalBytes < pendingBefore)
				uploadWaits++;
		}
		commands->WaitForCommands(false, false);
		state.PauseTiming();
		textures.clear();
		commands->WaitForCommands(false, false);
		state.ResumeTiming();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(PictureCount) * PictureSize * PictureSize * 4);
	state.counters["uploadWaits"] = benchmark::Counter(double(uploadWaits) / double(state.iterations()));
}
BENCHMARK(LevelStartUploads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
