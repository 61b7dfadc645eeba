// The light, bone and viewpoint buffers: light lists and their
// shortening, pipelining, the growth of the viewpoint buffer, the binding
// cache and the storage-buffer form of the Vulkan device.

#include <gtest/gtest.h>

#include "draw2d/bone_buffer.h"
#include "render/scene/light_buffer.h"
#include "render/scene/recording_backend.h"
#include "render/scene/viewpoint_buffer.h"

using scenetest::ActiveDevice;
using scenetest::RecordingBuffer;
using scenetest::RecordingFrameBuffer;
using scenetest::RecordingRenderState;

namespace
{

void FillLights(FDynLightData& data, int first, int second, int third)
{
	const int counts[3] = {first, second, third};
	for (int list = 0; list < 3; list++)
	{
		data.arrays[list].Clear();
		for (int i = 0; i < counts[list] * 4; i++)
		{
			data.arrays[list].Push(float(list * 10000 + i));
		}
	}
}

} // namespace

TEST(LightBuffer, ListsAreUploadedBehindTheirHeader)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FLightBuffer lights(1);
	EXPECT_FALSE(lights.storageBuffer);
	EXPECT_EQ(lights.blockAlign, 16u);
	EXPECT_EQ(lights.blockSize, 4096u);

	FDynLightData data;
	FillLights(data, 0, 0, 0);
	EXPECT_EQ(lights.UploadLights(data), -1);
	EXPECT_EQ(lights.nextIndex.load(), 0u);

	FillLights(data, 2, 1, 0);
	EXPECT_EQ(lights.UploadLights(data), 0);
	EXPECT_EQ(lights.UploadLights(data), 4);
	auto* buffer = dynamic_cast<RecordingBuffer*>(lights.currentBuffer);
	EXPECT_EQ(buffer->bindingPoint, 1);
	const float header[4] = {0, 2, 3, 3};
	for (int i = 0; i < 4; i++)
	{
		EXPECT_EQ(buffer->At<float>(size_t(16 + i)), header[i]) << i;
	}
	EXPECT_EQ(buffer->At<float>(16 + 4), 0.f);
	EXPECT_EQ(buffer->At<float>(16 + 12), 10000.f);

	size_t offset = 0, size = 0;
	EXPECT_EQ(lights.GetBinding(40, &offset, &size), 8);
	EXPECT_EQ(offset, 512u);
	EXPECT_EQ(size, 65536u);
}

TEST(LightBuffer, AListLongerThanABlockLosesItsLastLights)
{
	RecordingFrameBuffer device;
	device.maxUniformBlockSize = 16384;
	device.uniformBufferAlignment = 256;
	ActiveDevice active(&device);
	FLightBuffer lights(1);
	EXPECT_EQ(lights.maxUpload, 1008);

	FDynLightData data;
	FillLights(data, 1000, 8, 2);
	EXPECT_EQ(lights.UploadLights(data), 0);
	EXPECT_EQ(lights.nextIndex.load(), 1008u);
	auto* buffer = dynamic_cast<RecordingBuffer*>(lights.currentBuffer);
	EXPECT_EQ(buffer->At<float>(1), 1000.f);
	EXPECT_EQ(buffer->At<float>(2), 1007.f);
	EXPECT_EQ(buffer->At<float>(3), 1007.f);
}

TEST(LightBuffer, PipelinedBuffersStartOnTheSecond)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FLightBuffer lights(2);
	EXPECT_EQ(lights.currentBuffer, lights.pipelineBuffers[1]);
	lights.Clear();
	EXPECT_EQ(lights.currentBuffer, lights.pipelineBuffers[0]);
}

TEST(DataBuffers, TheVulkanDeviceGetsStorageBuffers)
{
	RecordingFrameBuffer device;
	device.vulkan = true;
	ActiveDevice active(&device);
	FLightBuffer lights(1);
	BoneBuffer bones(1);

	for (IDataBuffer* made : {lights.currentBuffer, bones.currentBuffer})
	{
		EXPECT_TRUE(dynamic_cast<RecordingBuffer*>(made)->storage);
	}
	EXPECT_EQ(dynamic_cast<RecordingBuffer*>(bones.currentBuffer)->bindingPoint, 7);
	size_t offset = 99, size = 0;
	EXPECT_EQ(lights.GetBinding(5000, &offset, &size), 5000);
	EXPECT_EQ(offset, 0u);
	EXPECT_EQ(bones.GetBinding(77, &offset, &size), 77);
	EXPECT_EQ(offset, 0u);
}

TEST(BoneBuffer, PosesAreCopiedAndEmptyOnesRefused)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	BoneBuffer bones(1);
	EXPECT_EQ(bones.blockAlign, 4u);

	TArray<VSMatrix> pose;
	EXPECT_EQ(bones.UploadBones(pose), -1);
	VSMatrix matrix;
	matrix.scale(2, 3, 4);
	pose.Push(matrix);
	pose.Push(matrix);
	EXPECT_EQ(bones.UploadBones(pose), 0);
	EXPECT_EQ(bones.UploadBones(pose), 2);
	EXPECT_EQ(dynamic_cast<RecordingBuffer*>(bones.currentBuffer)->At<float>(16 * 3 + 5), 3.f);
}

TEST(ViewpointBuffer, The101stViewDoublesEveryPipelineBufferFirst)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	HWViewpointBuffer viewpoints(2);
	RecordingRenderState state;
	EXPECT_EQ(viewpoints.blockAlign, 256);

	HWViewpointUniforms block;
	for (int i = 0; i < 100; i++)
	{
		viewpoints.SetViewpoint(state, &block);
	}
	EXPECT_EQ(device.log.Count("Resize"), 0);
	device.log.events.clear();
	EXPECT_EQ(viewpoints.SetViewpoint(state, &block), 100);

	ASSERT_GE(device.log.events.size(), 3u);
	for (int i = 0; i < 2; i++)
	{
		EXPECT_EQ(device.log.events[size_t(i)].operation, "Resize");
		EXPECT_EQ(device.log.events[size_t(i)].first, 200u * 256u);
	}
	EXPECT_EQ(device.log.events[2].operation, "Map");
	EXPECT_EQ(viewpoints.capacity, 200);
}

TEST(ViewpointBuffer, BlocksAreBoundOnceAndCarryTheirClipPlane)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	HWViewpointBuffer viewpoints(1);
	RecordingRenderState state;

	HWViewpointUniforms block;
	block.uClipLine.X = 5;
	EXPECT_EQ(viewpoints.SetViewpoint(state, &block), 0);
	EXPECT_TRUE(state.Called("EnableClipDistance 0 1"));
	viewpoints.Set2D(state, 320, 200);
	EXPECT_TRUE(state.Called("EnableClipDistance 0 0"));
	EXPECT_EQ(device.log.Count("BindRange"), 2);

	viewpoints.Bind(state, 1);
	EXPECT_EQ(device.log.Count("BindRange"), 2);
	viewpoints.Bind(state, 0);
	EXPECT_EQ(device.log.Count("BindRange"), 3);

	auto* buffer = dynamic_cast<RecordingBuffer*>(viewpoints.currentBuffer);
	const auto& twoD = *reinterpret_cast<const HWViewpointUniforms*>(buffer->bytes.data() + 256);
	// Columns of the orthographic projection onto 320 x 200, y down.
	EXPECT_FLOAT_EQ(twoD.ProjectionMatrix[0], 2.f / 320.f);
	EXPECT_FLOAT_EQ(twoD.ProjectionMatrix[5], -2.f / 200.f);
	EXPECT_EQ(twoD.uClipLine.X, -10000000.f);
	EXPECT_EQ(twoD.uShadowmapFilter, 1);

	// A frame that uploaded nothing does not move on.
	viewpoints.Clear();
	EXPECT_EQ(viewpoints.uploadIndex, 0);
	EXPECT_EQ(viewpoints.lastBoundIndex, -1);
}
