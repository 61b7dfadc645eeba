// What the renderers take from a loaded level: the light-map texels reach
// the device, which releases the level's copy.
#include <gtest/gtest.h>

#include "render/scene/level_render_data.h"
#include "support/fake_frame_buffer.h"

namespace
{

// Keeps what it was given and empties the array as an uploading device does.
class LightmapDevice : public testsupport::FakeFrameBuffer
{
public:
	LightmapDevice() : FakeFrameBuffer(640, 400) {}
	void InitLightmap(int size, int count, TArray<uint16_t>& data) override
	{
		calls++;
		receivedSize = size;
		receivedCount = count;
		received = data.Size() > 0 ? data[data.Size() - 1] : 0;
		receivedHalves = data.Size();
		data.Reset();
	}
	int calls = 0;
	int receivedSize = -1;
	int receivedCount = -1;
	unsigned receivedHalves = 0;
	uint16_t received = 0;
};

}

TEST(LevelRenderData, LightmapTexelsGoToTheDevice)
{
	DFrameBuffer* const saved = activeFrameBuffer;
	LightmapDevice device;
	activeFrameBuffer = &device;
	TArray<uint16_t> texels;
	texels.Resize(2 * 2 * 2 * 3);
	texels[texels.Size() - 1] = 77;
	InitLightmap(2, 2, texels);
	EXPECT_EQ(device.calls, 1);
	EXPECT_EQ(device.receivedSize, 2);
	EXPECT_EQ(device.receivedCount, 2);
	EXPECT_EQ(device.receivedHalves, 24u);
	EXPECT_EQ(device.received, 77);
	EXPECT_EQ(texels.Size(), 0u) << "the level's copy is released";

	// A size past an int reaches the device as 0, which it refuses.
	texels.Resize(6);
	InitLightmap(0x80000000u, 1, texels);
	EXPECT_EQ(device.receivedSize, 0);

	// No device yet: the texels stay with the level.
	activeFrameBuffer = nullptr;
	texels.Resize(6);
	InitLightmap(1, 2, texels);
	EXPECT_EQ(texels.Size(), 6u);
	EXPECT_EQ(device.calls, 2);
	activeFrameBuffer = saved;
}
