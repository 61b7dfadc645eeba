// The script interface of the screen and of canvases, called with argument
// arrays and register types as the VM passes them: the in-frame check, the
// results of the query functions, the canvases of canvas textures and the
// style numbers of Dim.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "draw2d/canvas.h"
#include "draw2d/drawer2d.h"
#include "draw2d/video.h"
#include "draw_test_support.h"
#include "../scripting/natives/native_call.h"
#include "scripting/vm/natives.h"
#include "textures/palette.h"
#include "textures/textures.h"

namespace
{

const NativeFunctionRecord* Record(const char* className, const char* functionName)
{
	for (const NativeFunctionRecord& record : NativeFunctionTable)
	{
		if (strcmp(record.ClassName, className) == 0 && strcmp(record.FunctionName, functionName) == 0)
		{
			return &record;
		}
	}
	return nullptr;
}

// Arguments of one native call: values, their register types (0 int,
// 1 float, 2 string, 3 pointer) and, for a variadic native, the type array
// as the last argument.
struct NativeCall
{
	std::vector<VMValue> values;
	std::vector<uint8_t> types;

	NativeCall& Int(int value)
	{
		values.emplace_back(value);
		types.push_back(0);
		return *this;
	}
	NativeCall& Float(double value)
	{
		values.emplace_back(value);
		types.push_back(1);
		return *this;
	}
	NativeCall& Pointer(void* value)
	{
		values.emplace_back(value);
		types.push_back(3);
		return *this;
	}

	// Runs the native; with variadic set the type array follows the values.
	int Run(const char* className, const char* name, bool variadic, std::vector<VMReturn> results = {})
	{
		const NativeFunctionRecord* record = Record(className, name);
		EXPECT_NE(record, nullptr) << className << "." << name;
		if (record == nullptr)
		{
			return -1;
		}
		std::vector<VMValue> arguments = values;
		if (variadic)
		{
			arguments.emplace_back(static_cast<void*>(types.data()));
		}
		return record->Entry(arguments.data(), int(arguments.size()), results.empty() ? nullptr : results.data(),
			int(results.size()));
	}
};

class ScreenNatives : public nativetest::NativeWorld
{
protected:
	void SetUp() override
	{
		nativetest::NativeWorld::SetUp();
		savedDrawer = drawer2D;
		drawer2D = &drawer;
		TexMan.DeleteAll();
		TexMan.AddGameTexture(std::make_unique<FGameTexture>("-", TexUse_Null));
		picture = TexMan.AddGameTexture(drawtest::Picture(32, 32));
		wall = TexMan.AddGameTexture(drawtest::Picture(64, 64, 0, 0, TexUse_Wall));
		TexMan.AddGameTexture(std::make_unique<FGameTexture>(new FImageTexture(nullptr), "STARTAN3", TexUse_Wall));
		canvasTexture = new FCanvasTexture(128, 64);
		TexMan.AddGameTexture(std::make_unique<FGameTexture>(canvasTexture, "CAMERA", TexUse_Wall));
	}

	void TearDown() override
	{
		drawer.Clear();
		drawer2D = savedDrawer;
		TexMan.DeleteAll();
		nativetest::NativeWorld::TearDown();
	}

	F2DDrawer drawer{640, 400};
	F2DDrawer* savedDrawer = nullptr;
	FTextureID picture;
	FTextureID wall;
	FCanvasTexture* canvasTexture = nullptr;
};

}

TEST_F(ScreenNatives, DrawingOutsideAFrameAborts)
{
	drawer.inFrame = false;
	NativeCall draw;
	draw.Int(picture.GetIndex()).Int(0).Float(10).Float(10);
	const std::string outside = "Attempt to draw to screen outside a draw function";
	EXPECT_NE(drawtest::AbortMessage([&] { draw.Run("_Screen", "DrawTexture", true); }).find(outside),
		std::string::npos);
	NativeCall line;
	line.Float(0).Float(0).Float(10).Float(10).Int(0xffffff).Int(255);
	EXPECT_NE(drawtest::AbortMessage([&] { line.Run("_Screen", "DrawLine", false); }).find(outside),
		std::string::npos);
	EXPECT_TRUE(drawer.commands.Size() == 0);

	// These work on the drawer's state at any time.
	NativeCall clip;
	clip.Int(1).Int(2).Int(30).Int(40);
	EXPECT_EQ(drawtest::AbortMessage([&] { clip.Run("_Screen", "SetClipRect", false); }), "");
	EXPECT_EQ(drawer.clipWidth, 30);
	NativeCall none;
	EXPECT_EQ(drawtest::AbortMessage([&] { none.Run("_Screen", "ClearScreen", false); }), "");

	drawer.drawOffset = F2DPoint{3, 4};
	NativeCall offset;
	offset.Float(7).Float(8);
	double previous[2] = {0, 0};
	EXPECT_EQ(offset.Run("_Screen", "SetOffset", false, {VMReturn(previous)}), 1);
	EXPECT_EQ(previous[0], 3);
	EXPECT_EQ(previous[1], 4);
	EXPECT_EQ(drawer.drawOffset.X, 7);

	int rect[4] = {-9, -9, -9, -9};
	EXPECT_EQ(none.Run("_Screen", "GetClipRect", false, {VMReturn(&rect[0]), VMReturn(&rect[1])}), 2);
	EXPECT_EQ(rect[0], 1);
	EXPECT_EQ(rect[1], 2);
	EXPECT_EQ(rect[2], -9) << "only the results asked for are written";
}

TEST_F(ScreenNatives, VariadicCallWithoutTagsDrawsWithDefaults)
{
	drawer.inFrame = true;
	NativeCall draw;
	draw.Int(picture.GetIndex()).Int(0).Float(10).Float(20);
	EXPECT_EQ(drawtest::AbortMessage([&] { draw.Run("_Screen", "DrawTexture", true); }), "");
	EXPECT_EQ(drawer.commands.Size(), 1u);
	EXPECT_EQ(drawer.vertices[0].x, 10);
	EXPECT_EQ(drawer.vertices[0].y, 20);
}

TEST_F(ScreenNatives, QueriesOfTheScreen)
{
	const PalEntry saved = GPalette.GameColors[5];
	GPalette.GameColors[5] = PalEntry(255, 10, 20, 30);
	int color = -1;
	NativeCall five;
	five.Int(5);
	five.Run("_Screen", "PaletteColor", false, {VMReturn(&color)});
	EXPECT_EQ(uint32_t(color), uint32_t(PalEntry(255, 10, 20, 30).d));
	for (int index : {256, -1})
	{
		NativeCall outside;
		outside.Int(index);
		outside.Run("_Screen", "PaletteColor", false, {VMReturn(&color)});
		EXPECT_EQ(color, 0) << index;
	}
	GPalette.GameColors[5] = saved;

	int width = 0;
	NativeCall none;
	none.Run("_Screen", "GetWidth", false, {VMReturn(&width)});
	EXPECT_EQ(width, 640);
}

TEST_F(ScreenNatives, CanvasesOfCanvasTextures)
{
	FCanvas* canvas = GetTextureCanvas(FString("camera"));
	ASSERT_NE(canvas, nullptr);
	EXPECT_EQ(GetTextureCanvas(FString("CAMERA")), canvas);
	EXPECT_EQ(canvas->canvasTexture, canvasTexture);
	EXPECT_EQ(canvas->drawer.GetWidth(), 128);
	EXPECT_EQ(canvas->drawer.GetHeight(), 64);
	EXPECT_EQ(GetTextureCanvas(FString("PICTURE")), nullptr) << "an ordinary texture has no canvas";
	EXPECT_EQ(GetTextureCanvas(FString("STARTAN3")), nullptr) << "nor has a wall texture of an image";
	EXPECT_EQ(GetTextureCanvas(FString("NOSUCHTX")), nullptr);
	EXPECT_NE(canvasList.Find(canvas), canvasList.Size());

	// A canvas draws at any time and asks for a new picture even when
	// nothing was drawn.
	canvasTexture->needsUpdate = false;
	NativeCall draw;
	draw.Pointer(canvas).Int(12345).Int(0).Float(0).Float(0);
	EXPECT_EQ(drawtest::AbortMessage([&] { draw.Run("FCanvas", "DrawTexture", true); }), "");
	EXPECT_EQ(canvas->drawer.commands.Size(), 0u);
	EXPECT_TRUE(canvasTexture->needsUpdate);

	NativeCall nullCanvas;
	nullCanvas.Pointer(nullptr).Int(0).Int(0).Int(10).Int(10);
	EXPECT_NE(drawtest::AbortMessage([&] { nullCanvas.Run("FCanvas", "SetClipRect", false); }), "");
	canvas->drawer.Clear();
}

TEST_F(ScreenNatives, DimStyleNumbersOutsideTheTableTakeStyleZero)
{
	drawer.inFrame = true;
	// What the drawer holds after one Dim: command count and the style.
	auto dimWithStyle = [&](int style) {
		drawer.Clear();
		NativeCall dim;
		dim.Int(int(0xff000000)).Float(0.5).Int(0).Int(0).Int(100).Int(100).Int(style);
		dim.Run("_Screen", "Dim", false);
		return std::make_pair(drawer.commands.Size(), drawer.commands.Size() > 0 ? drawer.commands[0].renderStyle.AsDWORD : 0u);
	};
	const auto styleZero = dimWithStyle(0);
	EXPECT_EQ(dimWithStyle(40), styleZero);
	EXPECT_EQ(dimWithStyle(-1), styleZero);
	EXPECT_NE(dimWithStyle(1), styleZero) << "a style of the table draws differently";
}
