// The software scene drawer on a recording device: the palette texture, the
// alternating frame textures, their recreation on size and colour-mode
// changes, the buffer the renderer copies its frame into, and the map
// failure. The front end's camera-texture and precache rules on fixture
// textures.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "draw2d/software_canvas.h"
#include "objects/class_registry.h"
#include "render/scene/renderer_setup.h"
#include "render/software/scene_drawer.h"
#include "render/software/software_renderer.h"
#include "render/software/software_texture.h"
#include "support/fake_frame_buffer.h"
#include "render/software/texture_fixture.h"
#include "textures/bitmap.h"
#include "textures/hardware_texture.h"
#include "textures/material.h"
#include "textures/palette.h"
#include "textures/sprite_frames.h"
#include "textures/textures.h"
#include "utility/engine_errors.h"
#include "world/sprites.h"
#include "world/states.h"
#include "world/viewpoint.h"
#include "draw2d/video.h"

namespace
{

// A hardware texture that keeps its buffer in memory and counts uploads.
class RecordingHardwareTexture : public IHardwareTexture
{
public:
	void AllocateBuffer(int width, int height, int bytesPerTexel) override
	{
		allocatedBytesPerTexel = bytesPerTexel;
		bufferpitch = width;
		buffer.assign(size_t(width) * size_t(height) * size_t(bytesPerTexel), 0);
	}
	uint8_t* MapBuffer() override { return failMap || buffer.empty() ? nullptr : buffer.data(); }
	unsigned CreateTexture(uint8_t* pixels, int, int, int, bool, const char* name) override
	{
		uploads++;
		lastUploadPixels = pixels;
		lastName = name;
		return 1;
	}

	static inline bool failMap = false;
	int allocatedBytesPerTexel = 0;
	std::vector<uint8_t> buffer;
	int uploads = 0;
	uint8_t* lastUploadPixels = reinterpret_cast<uint8_t*>(1);
	std::string lastName;
};

// Stands in for the software renderer: fills the canvas with a value and
// copies it into the video buffer as the scene does.
class RecordingRenderer : public FRenderer
{
public:
	void Init() override {}
	void SetClearColor(int) override {}
	void WriteSavePic(player_t*, FileSys::FileWriter*, int, int) override {}
	void SetColormap(FLevelLocals*) override {}
	void Precache(TArray<uint8_t>&, const TArray<PClass*>&) override {}
	void RenderView(player_t*, DCanvas* target, void* videoBuffer, int bufferPitch) override
	{
		canvases.push_back(target);
		pitches.push_back(bufferPitch);
		const int pixelSize = target->IsBgra() ? 4 : 1;
		for (int y = 0; y < target->GetHeight(); y++)
		{
			memset(static_cast<uint8_t*>(videoBuffer) + size_t(y) * size_t(bufferPitch) * pixelSize, 0x5A,
				size_t(target->GetWidth()) * pixelSize);
		}
	}
	std::vector<DCanvas*> canvases;
	std::vector<int> pitches;
};

class SceneDrawerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedHooks = TextureBackendHooks;
		TextureBackendHooks.CreateHardwareTexture = [](int) -> IHardwareTexture* {
			return new RecordingHardwareTexture();
		};
		savedScreen = activeFrameBuffer;
		activeFrameBuffer = &screen;
		screen.ForceSize(64, 40);
		savedRenderer = SWRenderer;
		SWRenderer = &renderer;
		savedMode = *vid_rendermode;
		vid_rendermode = 0;
	}
	void TearDown() override
	{
		TextureBackendHooks = savedHooks;
		activeFrameBuffer = savedScreen;
		SWRenderer = savedRenderer;
		vid_rendermode = savedMode;
	}

	static RecordingHardwareTexture* Hardware(FGameTexture* texture)
	{
		auto* wrapper = static_cast<FWrapperTexture*>(texture->GetTexture());
		return static_cast<RecordingHardwareTexture*>(wrapper->GetSystemTexture());
	}

	testsupport::FakeFrameBuffer screen{64, 40};
	RecordingRenderer renderer;
	TextureBackendCallbacks savedHooks;
	DFrameBuffer* savedScreen = nullptr;
	FRenderer* savedRenderer = nullptr;
	int savedMode = 4;
};

} // namespace

TEST_F(SceneDrawerTest, ThePaletteTextureIsMadeOnceAndHoldsTheGamePalette)
{
	SWSceneDrawer first;
	ASSERT_NE(first.PaletteTexture(), nullptr);
	EXPECT_EQ(first.PaletteTexture()->GetName(), FString("@@palette@@"));
	const int textures = TexMan.NumTextures();
	SWSceneDrawer second;
	EXPECT_EQ(second.PaletteTexture(), first.PaletteTexture());
	EXPECT_EQ(TexMan.NumTextures(), textures);

	const PalEntry saved = GPalette.GameColors[7];
	GPalette.GameColors[7] = PalEntry(0, 10, 20, 30);
	FSWPaletteTexture image;
	EXPECT_EQ(image.GetWidth(), 256);
	EXPECT_EQ(image.GetHeight(), 1);
	FBitmap bitmap(256, 1);
	EXPECT_EQ(image.CopyPixels(&bitmap, 0), 0);
	const auto* pixels = reinterpret_cast<const PalEntry*>(bitmap.GetPixels());
	EXPECT_EQ(uint32_t(pixels[7]), 0xFF0A141Eu);
	EXPECT_EQ(uint32_t(pixels[0]), uint32_t(GPalette.GameColors[0]) | 0xFF000000u);
	GPalette.GameColors[7] = saved;
}

TEST_F(SceneDrawerTest, FramesAlternateTexturesAndFollowSizeAndColourMode)
{
	SWSceneDrawer drawer;
	drawer.RenderView(nullptr);
	EXPECT_EQ(drawer.CurrentTexture(), 1);
	FGameTexture* texture1 = drawer.FrameTexture(1);
	ASSERT_NE(texture1, nullptr);
	EXPECT_EQ(texture1->GetTexelWidth(), 64);
	EXPECT_EQ(texture1->GetTexelHeight(), 40);
	RecordingHardwareTexture* hardware1 = Hardware(texture1);
	ASSERT_NE(hardware1, nullptr);
	EXPECT_EQ(hardware1->allocatedBytesPerTexel, 1);
	EXPECT_EQ(hardware1->uploads, 1);
	EXPECT_EQ(hardware1->lastUploadPixels, nullptr);
	EXPECT_EQ(hardware1->lastName, "swbuffer");
	// The renderer drew into the drawer's canvas and filled the mapped
	// buffer through the buffer's pitch.
	ASSERT_EQ(renderer.canvases.size(), 1u);
	EXPECT_EQ(renderer.canvases[0], drawer.Canvas());
	EXPECT_FALSE(drawer.Canvas()->IsBgra());
	EXPECT_EQ(renderer.pitches[0], 64);
	EXPECT_EQ(hardware1->buffer[64 * 40 - 1], 0x5A);
	// The palette is the material's second layer.
	FMaterial* material = FMaterial::ValidateTexture(texture1, 0, false);
	ASSERT_NE(material, nullptr);
	ASSERT_GE(material->NumLayers(), 2);
	EXPECT_EQ(material->GetLayerInfo(1).LayerTex, drawer.PaletteTexture()->GetTexture());

	drawer.RenderView(nullptr);
	EXPECT_EQ(drawer.CurrentTexture(), 0);
	FGameTexture* texture0 = drawer.FrameTexture(0);
	ASSERT_NE(texture0, nullptr);
	EXPECT_NE(texture0, texture1);
	drawer.RenderView(nullptr);
	EXPECT_EQ(drawer.CurrentTexture(), 1);
	EXPECT_EQ(drawer.FrameTexture(1), texture1) << "an unchanged frame texture is kept";
	EXPECT_EQ(hardware1->uploads, 2);

	// A size change: only the texture of the current frame is made again.
	screen.ForceSize(80, 50);
	drawer.RenderView(nullptr);
	EXPECT_EQ(drawer.CurrentTexture(), 0);
	EXPECT_EQ(drawer.FrameTexture(1), texture1);
	EXPECT_EQ(drawer.FrameTexture(0)->GetTexelWidth(), 80);
	EXPECT_EQ(drawer.Canvas()->GetWidth(), 80);
	EXPECT_EQ(drawer.Canvas()->GetHeight(), 50);

	// The true-colour modes: 4 bytes per texel and a BGRA canvas; back to
	// 8-bit: 1 byte and an 8-bit canvas.
	for (const auto& [mode, bytes, bgra] : {std::tuple{1, 4, true}, std::tuple{0, 1, false}})
	{
		vid_rendermode = mode;
		drawer.RenderView(nullptr);
		FGameTexture* current = drawer.FrameTexture(drawer.CurrentTexture());
		EXPECT_EQ(Hardware(current)->allocatedBytesPerTexel, bytes) << mode;
		EXPECT_EQ(static_cast<FWrapperTexture*>(current->GetTexture())->GetColorFormat(), bgra ? 1 : 0);
		EXPECT_EQ(drawer.Canvas()->IsBgra(), bgra) << mode;
		EXPECT_EQ(Hardware(current)->buffer[80 * 50 * size_t(bytes) - 1], 0x5A) << mode;
	}
}

TEST_F(SceneDrawerTest, AnUnmappableBufferEndsTheProgram)
{
	EXPECT_EXIT(
		{
			RecordingHardwareTexture::failMap = true;
			try
			{
				SWSceneDrawer drawer;
				drawer.RenderView(nullptr);
			}
			catch (const CFatalError& error)
			{
				_exit(strcmp(error.what(), "Unable to map buffer for software rendering") == 0 ? 3 : 4);
			}
			_exit(5);
		},
		testing::ExitedWithCode(3), "");
}

TEST(SoftwareFrontEnd, ACameraTextureWithoutSoftwareTextureIsSkipped)
{
	FSoftwareRenderer renderer;
	FCanvasTexture camera(16, 8);
	const double fov = MainViewpoint.FieldOfView;
	renderer.RenderTextureView(&camera, nullptr, 45.0);
	EXPECT_EQ(MainViewpoint.FieldOfView, fov);
	EXPECT_TRUE(camera.firstUpdate);
}

TEST(SoftwareFrontEnd, PrecacheMarksSpritesAndPreparesOrFreesTextures)
{
	const int savedMode = *vid_rendermode;
	vid_rendermode = 0;
	auto texel = [](int x, int y) { return uint32_t(0xFF000000 | (x * 16 + y + 1)); };
	// Shown and already prepared; not shown but prepared; shown, not yet
	// prepared; a sprite picture; the null texture and a camera texture.
	swtest::FixtureGameTexture kept(4, 4, texel), dropped(4, 4, texel), wanted(4, 4, texel), sprite(4, 4, texel);
	auto nullTexture = std::make_unique<FGameTexture>(new swtest::FixtureTexture(4, 4, texel), "NULLTEX", TexUse_Null);
	auto camera = std::make_unique<FGameTexture>(new FCanvasTexture(4, 4), "CAMERA", TexUse_Wall);
	FGameTexture* nullPointer = nullTexture.get();
	FGameTexture* cameraPointer = camera.get();
	FGameTexture* keptPointer = kept.game.get();
	FGameTexture* droppedPointer = dropped.game.get();
	FGameTexture* wantedPointer = wanted.game.get();
	FGameTexture* spritePointer = sprite.game.get();
	const int keptId = TexMan.AddGameTexture(std::move(kept.game)).GetIndex();
	TexMan.AddGameTexture(std::move(dropped.game));
	const int wantedId = TexMan.AddGameTexture(std::move(wanted.game)).GetIndex();
	const int spriteId = TexMan.AddGameTexture(std::move(sprite.game)).GetIndex();
	const int nullId = TexMan.AddGameTexture(std::move(nullTexture)).GetIndex();
	const int cameraId = TexMan.AddGameTexture(std::move(camera)).GetIndex();

	GetSoftwareTexture(keptPointer)->GetPixelsLocked(FSoftwareTexture::PixelsNormal);
	GetSoftwareTexture(droppedPointer)->GetPixelsLocked(FSoftwareTexture::PixelsNormal);

	// One sprite with one frame whose 16 rotations all show the sprite
	// picture, owned by the states of a class the level has.
	const unsigned spriteNumber = SpriteDefinitions.Size();
	spritedef_t definition;
	memcpy(definition.name, "TEST", 5);
	definition.numframes = 1;
	definition.spriteframes = uint16_t(SpriteFrameRecords.Size());
	SpriteDefinitions.Push(definition);
	SpriteFrameRecord record;
	for (FTextureID& rotation : record.Texture) rotation = FTextureID(spriteId);
	SpriteFrameRecords.Push(record);
	// A class of the test's own, out of the class list again at the end.
	auto actorClass = std::make_unique<PClass>();
	FState states[2];
	states[1].sprite = int(spriteNumber);
	SetOwnedStates(actorClass.get(), states, 2);

	TArray<uint8_t> hits;
	hits.Resize(unsigned(TexMan.NumTextures()));
	for (uint8_t& hit : hits) hit = 0;
	hits[unsigned(keptId)] = 1;
	hits[unsigned(wantedId)] = 2;
	hits[unsigned(nullId)] = 1;
	hits[unsigned(cameraId)] = 1;
	TArray<PClass*> classes;
	classes.Push(actorClass.get());

	FSoftwareRenderer renderer;
	FSoftwareTexture::CurrentUpdate++;
	renderer.Precache(hits, classes);

	EXPECT_EQ(hits[unsigned(spriteId)], 8);
	EXPECT_TRUE(GetSoftwareTexture(keptPointer)->HasPixels(false));
	EXPECT_FALSE(GetSoftwareTexture(droppedPointer)->HasPixels(false)) << "a prepared texture not shown is freed";
	EXPECT_TRUE(GetSoftwareTexture(wantedPointer)->HasPixels(false));
	EXPECT_TRUE(GetSoftwareTexture(wantedPointer)->HasSpans(FSoftwareTexture::PixelsNormal));
	EXPECT_TRUE(GetSoftwareTexture(spritePointer)->HasPixels(false));
	EXPECT_FALSE(GetSoftwareTexture(spritePointer)->HasPixels(true)) << "8-bit mode prepares 8-bit pixels";
	EXPECT_EQ(nullPointer->GetSoftwareTexture(), nullptr);
	EXPECT_EQ(cameraPointer->GetSoftwareTexture(), nullptr);

	ClearOwnedStates();
	PClass::AllClasses.Delete(PClass::AllClasses.Find(actorClass.get()));
	SpriteDefinitions.Pop();
	SpriteFrameRecords.Pop();
	vid_rendermode = savedMode;
}
