// The 2D renderer on a recording backend: the state every pass sets, the
// colour swap of the first pass, texture sampling, scissors, canvases,
// shapes and the lifetime of the frame's buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "console/cvars.h"
#include "draw2d/drawer2d.h"
#include "draw2d/shape.h"
#include "render/scene/draw_2d.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/recording_backend.h"
#include "render/scene/viewpoint_buffer.h"
#include "textures/material.h"
#include "textures/textures.h"

using scenetest::ActiveDevice;
using scenetest::RecordingBuffer;
using scenetest::RecordingFrameBuffer;
using scenetest::RecordingRenderState;

namespace
{

// A device of 640 x 400 whose virtual screen fills its window, with the
// viewpoint and flat buffers the 2D renderer draws with.
class TwoDRenderer : public testing::Test
{
protected:
	TwoDRenderer() : active(&device)
	{
		device.screenViewport = {0, 0, 640, 400};
		device.gameScreenWidth = 640;
		device.gameScreenHeight = 400;
		viewpoints = std::make_unique<HWViewpointBuffer>(1);
		flats = std::make_unique<FFlatVertexBuffer>(640, 400, 1);
		device.viewpoints = viewpoints.get();
		device.flatVertices = flats.get();
		drawer.SetSize(640, 400);
		device.log.events.clear();
	}
	~TwoDRenderer() override
	{
		drawer.OnFrameDone();
		device.viewpoints = nullptr;
		device.flatVertices = nullptr;
		hw_2dmip = true;
	}

	// A quad of two triangles with the given colour.
	RenderCommand& AddQuad(PalEntry color, FGameTexture* texture = nullptr)
	{
		const int first = int(drawer.vertices.Size());
		for (int i = 0; i < 4; i++)
		{
			F2DVertex vertex;
			vertex.Set(float(i & 1) * 10, float(i >> 1) * 10, 0, 0, 0, color);
			drawer.vertices.Push(vertex);
		}
		drawer.AddIndices(first, 6, 0, 1, 2, 1, 3, 2);
		RenderCommand command;
		command.texture = texture;
		command.firstIndex = int(drawer.indices.Size()) - 6;
		command.indexCount = 6;
		command.vertexCount = 4;
		command.firstVertex = first;
		command.renderStyle = LegacyRenderStyles[STYLE_Translucent];
		drawer.commands.Push(command);
		return drawer.commands.Last();
	}

	RecordingFrameBuffer device;
	ActiveDevice active;
	std::unique_ptr<HWViewpointBuffer> viewpoints;
	std::unique_ptr<FFlatVertexBuffer> flats;
	F2DDrawer drawer;
	RecordingRenderState state;
};

} // namespace

// The stencil is left alone: only a list that masks with it clears it.
TEST_F(TwoDRenderer, AnEmptyListStillSetsViewportViewpointAndStencil)
{
	Draw2D(&drawer, state, 10, 20, 300, 200);
	const std::vector<std::string> expected = {"SetViewport 10 20 300 200", "EnableClipDistance 0 0", "EnableStencil 0",
		"SetStencil 0 0 0", "EnableDepthTest 0", "EnableMultisampling 0", "EnableLineSmooth 0"};
	EXPECT_EQ(state.calls, expected);
	EXPECT_EQ(device.log.Count("BindRange", viewpoints->currentBuffer), 1);
	EXPECT_EQ(state.draws.size(), 0u);
	EXPECT_EQ(device.QueuedBufferCount(), 0u);
}

// Each clear is a pass over the whole depth-stencil buffer on a software
// rasteriser: a list of draws alone has none; a list with a stencil command
// gets it cleared before its first draw.
TEST_F(TwoDRenderer, OnlyAListThatMasksWithTheStencilClearsIt)
{
	const auto clears = [this] { return std::count(state.calls.begin(), state.calls.end(), std::string("Clear 2")); };
	AddQuad(PalEntry(255, 10, 20, 30));
	Draw2D(&drawer, state);
	EXPECT_EQ(clears(), 0);

	drawer.AddEnableStencil(true);
	AddQuad(PalEntry(255, 10, 20, 30));
	drawer.AddEnableStencil(false);
	state.calls.clear();
	state.draws.clear();
	Draw2D(&drawer, state);
	EXPECT_EQ(clears(), 1);
	const auto clear = std::find(state.calls.begin(), state.calls.end(), std::string("Clear 2"));
	const auto enable = std::find(state.calls.begin(), state.calls.end(), std::string("EnableStencil 1"));
	EXPECT_LT(clear, enable) << "cleared before the list's own stencil commands";
	EXPECT_EQ(state.draws.size(), 2u);
}

TEST_F(TwoDRenderer, TheColoursOfALockedListAreSwappedOnce)
{
	AddQuad(PalEntry(255, 10, 20, 30));
	Draw2D(&drawer, state);
	EXPECT_EQ(drawer.vertices[0].color.r, 30);
	EXPECT_EQ(drawer.vertices[0].color.b, 10);
	EXPECT_FALSE(drawer.firstPass);
	Draw2D(&drawer, state);
	EXPECT_EQ(drawer.vertices[0].color.r, 30);

	ASSERT_EQ(state.draws.size(), 2u);
	EXPECT_EQ(state.draws[0].call, "DrawIndexed");
	EXPECT_EQ(state.draws[0].primitive, DT_Triangles);
	EXPECT_EQ(state.draws[0].count, 6);
	EXPECT_FALSE(state.draws[0].textured);
	// The frame's own buffers, and the flat buffer again afterwards.
	EXPECT_NE(state.draws[0].vertexBuffer, flats->currentBuffer);
	EXPECT_EQ(state.mVertexBuffer, flats->currentBuffer);
	EXPECT_EQ(state.mIndexBuffer, flats->indexBuffer);
	EXPECT_EQ(state.mRenderStyle, LegacyRenderStyles[STYLE_Translucent]);
	EXPECT_EQ(state.mTextureMode, TM_NORMAL);
}

TEST_F(TwoDRenderer, TexturesAreSampledAsTheCommandAndSettingsSay)
{
	auto texture = std::make_unique<FGameTexture>(new FTexture(64, 40), "PIC", TexUse_Graphic);
	auto nullTexture = std::make_unique<FGameTexture>(new FTexture(64, 40), "NULL", TexUse_Null);
	auto canvas = std::make_unique<FGameTexture>(new FCanvasTexture(64, 40), "CANVAS", TexUse_Graphic);

	AddQuad(PalEntry(255, 1, 2, 3), texture.get());
	RenderCommand& wrapped = AddQuad(PalEntry(255, 1, 2, 3), texture.get());
	wrapped.flags = RenderCommand::Flag_Wrap | RenderCommand::Flag_Burn;
	wrapped.translation = 5;
	AddQuad(PalEntry(255, 1, 2, 3), nullTexture.get());
	AddQuad(PalEntry(255, 1, 2, 3), canvas.get());
	hw_2dmip = false;
	Draw2D(&drawer, state);
	hw_2dmip = true;
	drawer.firstPass = true;
	Draw2D(&drawer, state);

	ASSERT_EQ(state.draws.size(), 8u);
	EXPECT_TRUE(state.draws[0].textured);
	EXPECT_EQ(state.draws[0].clampMode, CLAMP_XY_NOMIP);
	EXPECT_NE(state.draws[0].material, nullptr);
	EXPECT_EQ(state.draws[0].effect, EFF_NONE);
	EXPECT_EQ(state.draws[1].clampMode, CLAMP_NONE);
	EXPECT_EQ(state.draws[1].translation, 5);
	EXPECT_EQ(state.draws[1].effect, EFF_BURN);
	EXPECT_FALSE(state.draws[2].textured);
	EXPECT_TRUE(state.draws[3].textureMatrix);
	EXPECT_FALSE(state.draws[0].textureMatrix);
	// Canvas pictures lie upside down: v becomes 1 - v.
	EXPECT_EQ(state.draws[3].textureMatrixValue[5], -1.f);
	EXPECT_EQ(state.draws[3].textureMatrixValue[13], -1.f);
	EXPECT_EQ(state.draws[4].clampMode, CLAMP_XY);
	EXPECT_NE(texture->GetFlags() & GTex_UsedForDrawing, 0u);
}

TEST_F(TwoDRenderer, ScissorsAreClampedToTheWindow)
{
	RenderCommand& clipped = AddQuad(PalEntry(255, 1, 2, 3));
	clipped.flags = RenderCommand::Flag_Scissor;
	clipped.scissor[0] = -10;
	clipped.scissor[1] = 20;
	clipped.scissor[2] = 100;
	clipped.scissor[3] = 410;
	AddQuad(PalEntry(255, 1, 2, 3));
	Draw2D(&drawer, state);
	const auto scissorCall = std::find(state.calls.begin(), state.calls.end(), "SetScissor 0 0 100 380");
	ASSERT_NE(scissorCall, state.calls.end());
	// The next command and the end of the list switch it off.
	EXPECT_EQ(std::count(scissorCall, state.calls.end(), "SetScissor -1 -1 -1 -1"), 2);
}

TEST_F(TwoDRenderer, ColormapsTransformsAndTheOtherCommandKinds)
{
	RenderCommand& ramp = AddQuad(PalEntry(255, 1, 2, 3));
	ramp.colormapStart = PalEntry(255, 255, 0, 0);
	ramp.colormapEnd = PalEntry(255, 0, 0, 255);
	ramp.hasTransform = true;
	ramp.transformMatrix = DMatrix3x3();
	ramp.transformMatrix.m[0][2] = 7;
	ramp.transformMatrix.m[0][1] = 2;
	RenderCommand stencil;
	stencil.kind = RenderCommand::SetStencil;
	stencil.stencilOffset = 1;
	stencil.stencilOperation = 2;
	stencil.stencilFlags = 3;
	drawer.commands.Push(stencil);
	RenderCommand& lines = AddQuad(PalEntry(255, 1, 2, 3));
	lines.drawType = RenderCommand::DrawLines;
	Draw2D(&drawer, state);

	ASSERT_EQ(state.draws.size(), 2u);
	EXPECT_EQ(state.draws[0].textureMode, TM_FIXEDCOLORMAP);
	EXPECT_EQ(state.draws[0].objectColor, FVector4(1, 0, 0, 1));
	EXPECT_TRUE(state.draws[0].modelMatrix);
	EXPECT_EQ(state.draws[0].modelMatrixValue[12], 7.f);
	EXPECT_EQ(state.draws[0].modelMatrixValue[4], 2.f);
	EXPECT_TRUE(state.Called("SetStencil 1 2 3"));
	EXPECT_EQ(state.draws[1].call, "Draw");
	EXPECT_EQ(state.draws[1].primitive, DT_Lines);
	EXPECT_FALSE(state.draws[1].modelMatrix);
	EXPECT_EQ(state.draws[1].objectColor, FVector4(1, 1, 1, 1));
}

// Nothing the GPU may still read is deleted while the frame runs: the
// frame's lists and a finished shape's buffers wait for OnFrameDone.
TEST_F(TwoDRenderer, BuffersAreReleasedOnlyWhenTheFrameIsDone)
{
	auto* info = new DShape2DBufferInfo;
	info->buffers.Push(F2DVertexBuffer::Create());
	info->buffers.Push(F2DVertexBuffer::Create());
	info->bufferIndex = 1;
	info->lastCommand = 4;
	info->needsUpload = false;
	RenderCommand& shape = AddQuad(PalEntry(255, 1, 2, 3));
	// The command holds a counted reference of its own, as the drawer's
	// shape commands do.
	info->IncRef();
	shape.shapeBuffers = info;
	shape.shapeBufferIndex = 1;
	shape.shapeIndexCount = 9;
	shape.shapeCommandNumber = 4;
	IVertexBuffer* shapeVertices = info->buffers[1].vertexBuffer;
	device.log.events.clear();

	Draw2D(&drawer, state);

	ASSERT_EQ(state.draws.size(), 1u);
	EXPECT_EQ(state.draws[0].vertexBuffer, shapeVertices);
	EXPECT_EQ(state.draws[0].count, 9);
	EXPECT_EQ(info->buffers.Size(), 0u);
	EXPECT_EQ(info->bufferIndex, -1);
	EXPECT_EQ(info->lastCommand, -1);
	EXPECT_TRUE(info->needsUpload);
	EXPECT_EQ(device.log.Count("delete"), 0);
	// Two shape pairs and the frame's own pair.
	EXPECT_EQ(device.QueuedBufferCount(), 3u);

	drawer.OnFrameDone();
	EXPECT_EQ(device.log.Count("delete"), 6);
	EXPECT_EQ(device.QueuedBufferCount(), 0u);
	info->DecRef();
}
