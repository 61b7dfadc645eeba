// Script shapes: uploads only on change, shape commands, the checks of the
// geometry, the life of the GPU buffers and the natives of shapes and
// transforms called as scripts call them.

#include <gtest/gtest.h>

#include <cmath>

#include "objects/class_registry.h"
#include "draw2d/draw_parms.h"
#include "draw2d/drawer2d.h"
#include "draw2d/shape.h"
#include "draw2d/video.h"
#include "draw_test_support.h"
#include "recording_buffers.h"
#include "../scripting/natives/native_call.h"

using drawtest::Picture;
using drawtest::ScriptTags;

namespace
{
class Shapes : public nativetest::NativeWorld
{
protected:
	drawtest::RecordingFrameBuffer frame;
	F2DDrawer drawer{640, 480};
	std::unique_ptr<FGameTexture> picture = Picture(64, 64);

	void SetUp() override
	{
		nativetest::NativeWorld::SetUp();
		activeFrameBuffer = &frame;
	}
	void TearDown() override
	{
		drawer.Clear();
		nativetest::NativeWorld::TearDown();
		ReleasePendingShapeBuffers();
		activeFrameBuffer = nullptr;
	}

	DShape2D* Triangle()
	{
		DShape2D* shape = Create<DShape2D>();
		shape->PushVertex(0, 0);
		shape->PushVertex(10, 0);
		shape->PushVertex(0, 10);
		shape->PushCoord(0, 0);
		shape->PushCoord(1, 0);
		shape->PushCoord(0, 1);
		shape->PushTriangle(0, 1, 2);
		return shape;
	}
	void Draw(DShape2D* shape, double alpha = 1.0)
	{
		ScriptTags tags;
		tags.Tag(DrawTag_Opacity).Float(alpha).Tag(DrawTag_End);
		DrawShape(&drawer, picture.get(), shape, tags.List());
	}
	int Uploads() const { return frame.log.Count("vertices"); }
};
} // namespace

TEST_F(Shapes, DrawingAgainUnchangedUploadsNothing)
{
	DShape2D* shape = Triangle();
	Draw(shape);
	ASSERT_EQ(drawer.commands.Size(), 1u);
	const RenderCommand& first = drawer.commands[0];
	EXPECT_EQ(first.shapeBuffers, shape->shapeBuffers);
	EXPECT_EQ(first.shapeIndexCount, 3);
	EXPECT_EQ(first.vertexCount, 3);
	EXPECT_EQ(first.shapeBufferIndex, 0);
	EXPECT_EQ(first.shapeCommandNumber, 0);
	EXPECT_EQ(first.flags & RenderCommand::Flag_Wrap, RenderCommand::Flag_Wrap);
	EXPECT_EQ(frame.log.events, (std::vector<std::string>{"format 1 3 24 [0,1,0] [1,2,12] [2,4,20]",
		"vertices 72 usage 1", "indices 12 usage 1"}));
	EXPECT_EQ(shape->minX, 0);
	EXPECT_EQ(shape->maxY, 10);

	// The same shape twice in a row makes two commands.
	Draw(shape);
	ASSERT_EQ(drawer.commands.Size(), 2u);
	EXPECT_EQ(drawer.commands[1].shapeCommandNumber, 1);
	EXPECT_EQ(drawer.commands[1].shapeBufferIndex, 0);

	// The matrix travels in the command.
	DShape2DTransform* transform = Create<DShape2DTransform>();
	transform->Translate(5, 6);
	shape->SetTransform(transform);
	Draw(shape);
	EXPECT_EQ(drawer.commands[2].transformMatrix.m[0][2], 5);
	EXPECT_EQ(drawer.commands[2].shapeCommandNumber, 2);
	EXPECT_EQ(Uploads(), 1);

	// New geometry uploads again.
	shape->PushVertex(10, 10);
	shape->PushCoord(1, 1);
	shape->PushTriangle(1, 3, 2);
	Draw(shape);
	EXPECT_EQ(Uploads(), 2);
	EXPECT_EQ(drawer.commands[3].shapeBufferIndex, 1);
	EXPECT_EQ(drawer.commands[3].shapeIndexCount, 6);
}

TEST_F(Shapes, ColourChangesUploadIntoANewPair)
{
	DShape2D* shape = Triangle();
	Draw(shape, 1.0);
	Draw(shape, 0.5);
	EXPECT_EQ(Uploads(), 2);
	ASSERT_EQ(shape->shapeBuffers->buffers.Size(), 2u);
	EXPECT_EQ(drawer.commands[0].shapeBufferIndex, 0);
	EXPECT_EQ(drawer.commands[1].shapeBufferIndex, 1);
	auto* uploaded = static_cast<drawtest::RecordingVertexBuffer*>(shape->shapeBuffers->buffers[1].vertexBuffer);
	EXPECT_EQ(uploaded->contents[23], 127) << "the alpha of the first vertex";
}

TEST_F(Shapes, BadGeometryAbortsTheScript)
{
	DShape2D* shape = Create<DShape2D>();
	shape->PushVertex(0, 0);
	shape->PushVertex(1, 0);
	shape->PushCoord(0, 0);
	shape->PushCoord(0, 0);
	shape->PushCoord(0, 0);
	EXPECT_EQ(drawtest::AbortMessage([&] { Draw(shape); }),
		"VM execution aborted: Mismatch in vertex/coord count: 2 != 3");

	DShape2D* triangle = Triangle();
	triangle->PushTriangle(0, 1, 3);
	EXPECT_EQ(drawtest::AbortMessage([&] { Draw(triangle); }),
		"VM execution aborted: array access out of bounds. Triangle 1 index 2: 3, max: 2\n");
	EXPECT_EQ(drawer.commands.Size(), 0u);
	EXPECT_TRUE(triangle->shapeBuffers->needsUpload);

	triangle->Clear(DShape2D::ClearIndices);
	triangle->PushTriangle(-1, 1, 2);
	EXPECT_EQ(drawtest::AbortMessage([&] { Draw(triangle); }),
		"VM execution aborted: array access out of bounds. Triangle 0 index 0 is negative: -1\n");

	EXPECT_EQ(drawtest::AbortMessage([&] { Draw(nullptr); }), "VM execution aborted: shape is null");
	EXPECT_EQ(drawer.commands.Size(), 0u);
	EXPECT_EQ(drawer.drawOffset.X, 0);
}

TEST_F(Shapes, FillAndRefusedDraws)
{
	DShape2D* shape = Triangle();
	ScriptTags tags;
	tags.Tag(DrawTag_OriginCenter).Int(1).Tag(DrawTag_End);
	DrawShapeFill(&drawer, PalEntry(0xff00ff00u), 0.5, shape, tags.List());
	ASSERT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.commands[0].texture, nullptr);
	EXPECT_EQ(drawer.commands[0].drawMode, RenderCommand::DrawMode_Stencil);

	auto nothing = Picture(8, 8, 0, 0, TexUse_Null);
	ScriptTags empty;
	DrawShape(&drawer, nothing.get(), shape, empty.List());
	EXPECT_EQ(drawer.commands.Size(), 1u);

	// Points beyond the limits switch the scissor on.
	shape->PushVertex(-50, 0);
	shape->PushCoord(0, 0);
	Draw(shape);
	EXPECT_EQ(drawer.commands.Last().flags & RenderCommand::Flag_Scissor, RenderCommand::Flag_Scissor);
	EXPECT_EQ(drawer.commands.Last().scissor[2], 640);
}

TEST_F(Shapes, BuffersOutliveADestroyedShapeUntilTheFrameIsDone)
{
	DShape2D* shape = Triangle();
	Draw(shape);
	EXPECT_EQ(frame.log.live, 2);
	shape->Destroy();
	EXPECT_EQ(shape->shapeBuffers, nullptr);
	EXPECT_EQ(pendingShapeBuffers.Size(), 1u);

	// The renderer has drawn the list and cleared it; the GPU may still be
	// reading the buffers until the frame is done.
	drawer.Clear();
	EXPECT_EQ(frame.log.live, 2);
	EXPECT_EQ(frame.log.Count("delete"), 0);

	// Pairs handed to the frame buffer's queue also wait for the frame.
	frame.QueueBufferRelease(frame.CreateVertexBuffer(), frame.CreateIndexBuffer());
	drawer.Clear();
	EXPECT_EQ(frame.log.live, 4);

	drawer.OnFrameDone();
	EXPECT_EQ(pendingShapeBuffers.Size(), 0u);
	EXPECT_EQ(frame.QueuedBufferCount(), 0u);
	EXPECT_EQ(frame.log.live, 0);
	EXPECT_EQ(frame.log.events.back(), "delete vertices") << "indices first, then vertices";
}

TEST_F(Shapes, ShapeNativesAsScriptsCallThem)
{
	DShape2D* shape = Create<DShape2D>();
	VMFunction* pushVertex = nativetest::Native("DShape2D", "PushVertex");
	ASSERT_NE(pushVertex, nullptr);
	nativetest::Call(pushVertex, {VMValue(static_cast<DObject*>(shape)), VMValue(3.0), VMValue(4.0)});
	nativetest::Call(nativetest::Native("DShape2D", "PushCoord"), {VMValue(static_cast<DObject*>(shape)),
		VMValue(0.5), VMValue(0.25)});
	nativetest::Call(nativetest::Native("DShape2D", "PushTriangle"), {VMValue(static_cast<DObject*>(shape)),
		VMValue(0), VMValue(0), VMValue(0)});
	ASSERT_EQ(shape->points.Size(), 1u);
	EXPECT_EQ(shape->points[0].Y, 4);
	EXPECT_EQ(shape->texCoords[0].X, 0.5);
	EXPECT_EQ(shape->triangleIndices.Size(), 3u);

	shape->shapeBuffers->needsUpload = false;
	nativetest::Call(nativetest::Native("DShape2D", "Clear"), {VMValue(static_cast<DObject*>(shape)), VMValue(1 | 4)});
	EXPECT_EQ(shape->points.Size(), 0u);
	EXPECT_EQ(shape->texCoords.Size(), 1u);
	EXPECT_EQ(shape->triangleIndices.Size(), 0u);
	EXPECT_TRUE(shape->shapeBuffers->needsUpload);

	VMFunction* setTransform = nativetest::Native("DShape2D", "SetTransform");
	EXPECT_EQ(nativetest::AbortOf(setTransform, {VMValue(static_cast<DObject*>(shape)), VMValue(static_cast<DObject*>(nullptr))}),
		"VM execution aborted: tried to read from address zero. In function parameter transform");
	EXPECT_NE(nativetest::AbortOf(pushVertex, {VMValue(static_cast<DObject*>(nullptr)), VMValue(0.0), VMValue(0.0)}),
		"");
}

TEST_F(Shapes, TransformNatives)
{
	DShape2DTransform* transform = Create<DShape2DTransform>();
	const VMValue self(static_cast<DObject*>(transform));
	auto call = [&](const char* name, std::vector<VMValue> arguments) {
		arguments.insert(arguments.begin(), self);
		nativetest::Call(nativetest::Native("DShape2DTransform", name), arguments);
	};

	call("From2D", {VMValue(1.0), VMValue(2.0), VMValue(3.0), VMValue(4.0), VMValue(5.0), VMValue(6.0)});
	EXPECT_EQ(transform->transformMatrix.m[0][1], 2);
	EXPECT_EQ(transform->transformMatrix.m[1][2], 6);
	EXPECT_EQ(transform->transformMatrix.m[2][2], 1);

	call("Clear", {});
	call("Scale", {VMValue(2.0), VMValue(3.0)});
	call("Translate", {VMValue(10.0), VMValue(20.0)});
	double x = 0, y = 0;
	transform->transformMatrix.Transform(1, 1, x, y);
	EXPECT_EQ(x, 12);
	EXPECT_EQ(y, 23);

	const DMatrix3x3 before = transform->transformMatrix;
	call("Rotate", {VMValue(90.0)});
	transform->transformMatrix.Transform(1, 1, x, y);
	EXPECT_NEAR(x, -23, 1e-6) << "a quarter turn counter-clockwise";
	EXPECT_NEAR(y, 12, 1e-6);
	call("Rotate", {VMValue(-90.0)});
	for (int row = 0; row < 3; row++)
	{
		for (int column = 0; column < 3; column++)
		{
			EXPECT_NEAR(transform->transformMatrix.m[row][column], before.m[row][column], 1e-6);
		}
	}
}

TEST_F(Shapes, EngineTagListAndIgnoredOffset)
{
	DShape2D* shape = Triangle();
	drawer.drawOffset = {7.5, 2.5};
	DrawShape(&drawer, picture.get(), shape, DrawTag_IgnoreDrawerOffset, 1, DrawTag_TranslationRef, 4, DrawTag_End);
	ASSERT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.commands[0].transformMatrix.m[0][2], 0);
	EXPECT_EQ(drawer.commands[0].translation, 4);
	EXPECT_EQ(drawer.drawOffset.X, 7.5);

	DrawShape(&drawer, picture.get(), shape, DrawTag_End);
	EXPECT_EQ(drawer.commands[1].transformMatrix.m[0][2], 7.5);
	EXPECT_EQ(drawer.commands[1].translation, 0);
}
