// The sky's geometry: the layout of its vertices, the lift of the dome
// above the horizon and the faces a sky box is drawn with.

#include <gtest/gtest.h>

#include <cmath>

#include "render/scene/recording_backend.h"
#include "render/scene/sky_vertex_buffer.h"
#include "textures/textures.h"

using scenetest::ActiveDevice;
using scenetest::RecordingBuffer;
using scenetest::RecordingFrameBuffer;
using scenetest::RecordingRenderState;

TEST(SkyVertexBuffer, LayoutOfTheDomesAndTheBox)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FSkyVertexBuffer sky;

	EXPECT_EQ(sky.vertices.Size(), 4690u);
	const uint32_t doomRows[] = {12, 140, 398, 656, 914, 1172, 1300, 1558, 1816, 2074, 2332};
	ASSERT_EQ(sky.doomRowStarts.Size(), 11u);
	ASSERT_EQ(sky.buildRowStarts.Size(), 11u);
	for (unsigned i = 0; i < 11; i++)
	{
		EXPECT_EQ(sky.doomRowStarts[i], doomRows[i]) << i;
		EXPECT_EQ(sky.buildRowStarts[i], doomRows[i] + 2320) << i;
	}
	EXPECT_EQ(sky.sideStart, 4652);
	EXPECT_EQ(sky.faceStart[0], 4662);
	EXPECT_EQ(sky.faceStart[6], 4686);

	auto* buffer = dynamic_cast<RecordingBuffer*>(sky.vertexBuffer);
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(buffer->Size(), 4690u * 36u);
	EXPECT_EQ(buffer->usage, BufferUsage_Static);
	ASSERT_EQ(buffer->format.size(), 4u);
	EXPECT_EQ(buffer->format[2].location, 2);
	EXPECT_EQ(buffer->format[2].offset, 32);
}

TEST(SkyVertexBuffer, TheHorizonRowStaysAndTheOthersAreLifted)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FSkyVertexBuffer sky;

	// Upper hemisphere, first strip: rows 0 and 1 alternate; the fourth strip
	// pairs rows 3 and 4, where 4 is the horizon.
	const FSkyVertex& top = sky.vertices[sky.doomRowStarts[1]];
	EXPECT_NEAR(top.y, 10000.f * std::sin(60.f * 3.14159265f / 180.f) + 299.f, 0.5f);
	EXPECT_EQ(top.color.a, 0);
	const FSkyVertex& horizon = sky.vertices[sky.doomRowStarts[4] + 1];
	EXPECT_NEAR(horizon.y, -1.f, 1e-3f);
	EXPECT_EQ(horizon.color.a, 255);
	const FSkyVertex& aboveHorizon = sky.vertices[sky.doomRowStarts[4]];
	EXPECT_NEAR(aboveHorizon.y, 10000.f * std::sin(15.f * 3.14159265f / 180.f) + 299.f, 0.5f);
	// The cap's rim has no closing vertex; each strip closes its ring at u = -1.
	EXPECT_EQ(sky.doomRowStarts[1] - sky.doomRowStarts[0], 128u);
	EXPECT_EQ(sky.vertices[sky.doomRowStarts[2] - 1].u, -1.f);
	// The lower hemisphere mirrors the heights.
	EXPECT_NEAR(sky.vertices[sky.doomRowStarts[5]].y, -10000.f * std::sin(45.f * 3.14159265f / 180.f) + 299.f, 0.5f);
}

TEST(SkyVertexBuffer, ABoxOfThreeTexturesDrawsTheBandTopAndBottom)
{
	RecordingFrameBuffer device;
	ActiveDevice active(&device);
	FSkyVertexBuffer sky;
	RecordingRenderState state;
	FSkyBox box("SKYBOXTEST");

	sky.RenderBox(state, &box, 0, false, 1, TVector3<float>(0, 0, 1), TVector3<float>(0, 0, 1), PalEntry(0xffffffff));
	ASSERT_EQ(state.draws.size(), 3u);
	EXPECT_EQ(state.draws[0].first, sky.sideStart);
	EXPECT_EQ(state.draws[0].count, 10);
	EXPECT_EQ(state.draws[1].first, sky.faceStart[5]);
	EXPECT_EQ(state.draws[2].first, sky.faceStart[4]);
	for (const scenetest::DrawRecord& draw : state.draws)
	{
		EXPECT_EQ(draw.primitive, DT_TriangleStrip);
		EXPECT_TRUE(draw.modelMatrix);
	}
	EXPECT_FALSE(state.SwitchIsOn(RSW_ModelMatrix));

	state.draws.clear();
	box.FlipTopFace = true;
	sky.RenderBox(state, &box, 0, false, 1, TVector3<float>(0, 0, 1), TVector3<float>(0, 0, 1), PalEntry(0xffffffff));
	EXPECT_EQ(state.draws[1].first, sky.faceStart[6]);
}
