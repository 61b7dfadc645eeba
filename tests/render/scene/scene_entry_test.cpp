// The scene entry: the stereo eyes of a frame, the field-of-view aspect, the
// shadow map's light collector, the software drawer, the save picture
// (blend, size and read-back) and the camera being destroyed.

#include "render/scene/scene_fixture.h"

#include <cstring>

#include "draw2d/video.h"
#include "filesystem/files.h"
#include "level/dynamic_light.h"
#include "render/postprocess/framework.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/renderer_setup.h"
#include "render/scene/scene_entry.h"
#include "render/scene/screen_blend.h"
#include "render/scene/software_entry.h"
#include "render/scene/stereo_modes.h"
#include "textures/png_file.h"
#include "utility/engine_errors.h"

namespace
{

using scenetest::SceneFixture;

struct DecodedPicture
{
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgb;
};

// The picture of a PNG the save writer left without its end chunk.
DecodedPicture Decode(FileSys::BufferWriter& writer)
{
	DecodedPicture picture;
	M_FinishPNG(&writer);
	std::vector<uint8_t> bytes = *writer.GetBuffer();
	FileSys::FileReader reader;
	reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
	PNGHandle* png = M_VerifyPNG(reader);
	if (png == nullptr) return picture;
	if (M_FindPNGChunk(png, ID_IHDR) >= 13)
	{
		uint8_t header[13];
		png->File.Read(header, 13);
		picture.width = int(header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3]);
		picture.height = int(header[4] << 24 | header[5] << 16 | header[6] << 8 | header[7]);
		const unsigned length = M_FindPNGChunk(png, PNGChunkId('I', 'D', 'A', 'T'));
		picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
		if (!M_ReadIDAT(png->File, picture.rgb.data(), picture.width, picture.height, picture.width * 3, header[8],
				header[9], header[12], length))
		{
			picture.rgb.clear();
		}
	}
	M_FreePNG(png);
	return picture;
}

// The software renderer's drawer as the scene meets it: it counts the frames
// the entry hands it and the drawers alive.
class CountingSceneDrawer : public ISceneDrawer
{
public:
	CountingSceneDrawer() { liveCount++; }
	~CountingSceneDrawer() override { liveCount--; }

	sector_t* RenderView(player_t* viewer) override
	{
		renderViewCount++;
		lastPlayer = viewer;
		return nullptr;
	}

	int renderViewCount = 0;
	player_t* lastPlayer = nullptr;
	static int liveCount;
};
int CountingSceneDrawer::liveCount = 0;

class SceneEntryTest : public SceneFixture
{
protected:
	void SetUp() override
	{
		SceneFixture::SetUp();
		testsupport::MapBuilder map;
		map.chain(2, 256);
		LoadMap(map, 128, 128, 0);
		savedMode = vr_mode;
		savedShadowmap = gl_light_shadowmap;
		player->BlendA = 0;
	}

	void TearDown() override
	{
		vr_mode = savedMode;
		gl_light_shadowmap = savedShadowmap;
		vid_rendermode = 4;
		level->lights = nullptr;
		player->BlendA = 0;
		CleanSWDrawer();
		SoftwareRendererMakers = savedMakers;
		SceneFixture::TearDown();
	}

	int savedMode = 0;
	bool savedShadowmap = false;
	FSoftwareRendererMakers savedMakers = SoftwareRendererMakers;
};

TEST_F(SceneEntryTest, TwoEyesTakeTwoViewsWithOneEyeSwitchBetween)
{
	vr_mode = 1;
	ASSERT_EQ(VRMode::GetVRMode(true)->eyeCount, 2);
	RenderView(player);
	std::vector<std::string> eyes;
	for (const std::string& event : device.events)
	{
		if (event == "FirstEye" || event.rfind("NextEye", 0) == 0 || event == "PostProcessScene") eyes.push_back(event);
	}
	const std::vector<std::string> expected = {"FirstEye", "PostProcessScene", "NextEye 2", "PostProcessScene"};
	EXPECT_EQ(eyes, expected);
	int views = 0;
	for (const FSceneCall& call : Of(log.Calls(), ESceneCall::PortalScene)) views += call.index == PortalStep_BeginScene;
	EXPECT_EQ(views, 2);
	EXPECT_EQ(CurrentDrawInfo, nullptr) << "both draw infos went back to the pool";
}

// The main view's projection is built with the field-of-view aspect that
// the window's aspect ratio selects.
TEST_F(SceneEntryTest, FieldOfViewAspectFollowsTheWindow)
{
	struct Case
	{
		float aspect;
		float fovAspect;
	};
	for (const Case& c : {Case{1.3f, 1.3333330154f}, Case{1.2999f, 1.2999f}, Case{1.6f, 1.3333330154f}})
	{
		MainViewWindow.AspectRatio = c.aspect;
		RenderView(player);
		auto* buffer = static_cast<scenetest::RecordingBuffer*>(device.viewpoints->currentBuffer);
		const HWViewpointUniforms& main = buffer->At<HWViewpointUniforms>(0);
		const VREyeInfo& eye = VRMode::GetVRMode(true)->eyes[0];
		const VSMatrix expected = eye.GetProjection(90, c.aspect, c.fovAspect, false);
		EXPECT_EQ(memcmp(main.ProjectionMatrix.get(), expected.get(), sizeof(float) * 16), 0) << c.aspect;
		const VSMatrix other = eye.GetProjection(90, c.aspect, c.fovAspect == c.aspect ? 1.3333330154f : c.aspect, false);
		EXPECT_NE(memcmp(main.ProjectionMatrix.get(), other.get(), sizeof(float) * 16), 0) << c.aspect;
	}
}

TEST_F(SceneEntryTest, OnlyThePlayersScreenViewFeedsTheShadowMap)
{
	FDynamicLight light;
	level->lights = &light;
	gl_light_shadowmap = true;

	FRenderViewpoint cameraView;
	IntRect bounds = {0, 0, 64, 64};
	RenderViewpoint(cameraView, pawn, &bounds, 90, 1, 1, false, false);
	EXPECT_EQ(device.Count("UpdateShadowMap"), 0) << "camera texture";
	EXPECT_FALSE(device.shadow.collectLights);

	RenderView(player);
	EXPECT_EQ(device.Count("UpdateShadowMap"), 1) << "the player's view";
	EXPECT_TRUE(device.shadow.collectLights);

	FileSys::BufferWriter file;
	EXPECT_TRUE(WriteSavePic(player, &file, SavePicRenderWidth, SavePicRenderHeight));
	EXPECT_EQ(device.Count("UpdateShadowMap"), 1) << "save picture";
	EXPECT_FALSE(device.shadow.collectLights);
}

TEST_F(SceneEntryTest, CollectedLightsFillTheTableInListOrder)
{
	std::vector<FDynamicLight> lights(4);
	for (size_t i = 0; i < lights.size(); i++)
	{
		lights[i].Pos = TVector3<double>(double(i), 2, 3);
		lights[i].intensity = 10;
		lights[i].castsShadows = i != 1;
		lights[i].active = i != 2;
		if (i + 1 < lights.size()) lights[i].nextLight = &lights[i + 1];
	}
	level->lights = &lights[0];
	device.shadow.lights.Resize(IShadowMap::LightCount * 4);
	for (float& value : device.shadow.lights) value = 9;
	CollectLights(level);
	EXPECT_EQ(lights[0].shadowIndex, 0);
	EXPECT_EQ(lights[1].shadowIndex, 1024) << "not shadow-mapped";
	EXPECT_EQ(lights[2].shadowIndex, 1024) << "inactive";
	EXPECT_EQ(lights[3].shadowIndex, 1);
	const float* table = &device.shadow.lights[0];
	EXPECT_EQ(table[4], 3.f);
	EXPECT_EQ(table[7], 20.f) << "twice the radius";
	for (int i = 8; i < IShadowMap::LightCount * 4; i++) ASSERT_EQ(table[i], 0.f) << i;
}

TEST_F(SceneEntryTest, SoftwareModeUsesItsDrawerUntilItIsCleaned)
{
	vid_rendermode = 1;
	// A program without the software renderer has no drawer to make.
	SoftwareRendererMakers.CreateSceneDrawer = nullptr;
	EXPECT_EQ(RenderView(player), nullptr);
	EXPECT_EQ(CurrentSWDrawer(), nullptr);

	SoftwareRendererMakers.CreateSceneDrawer = []() -> ISceneDrawer* { return new CountingSceneDrawer(); };
	RenderView(player);
	RenderView(player);
	auto* drawer = static_cast<CountingSceneDrawer*>(CurrentSWDrawer());
	ASSERT_NE(drawer, nullptr);
	EXPECT_EQ(drawer->renderViewCount, 2);
	EXPECT_EQ(drawer->lastPlayer, player);
	EXPECT_EQ(device.Count("SetActiveRenderTarget"), 3);
	vid_rendermode = 4;
	RenderView(player);
	EXPECT_EQ(CurrentSWDrawer(), drawer) << "a switch back keeps it";
	CleanSWDrawer();
	EXPECT_EQ(CurrentSWDrawer(), nullptr);
	EXPECT_EQ(CountingSceneDrawer::liveCount, 0);
}

TEST_F(SceneEntryTest, SavePictureBlendsLikeTheView)
{
	std::vector<uint8_t> original(4 * 3 * 3);
	for (size_t i = 0; i < original.size(); i++) original[i] = uint8_t(i * 17);

	// No blend and no modulation: the pixels stay.
	{
		std::vector<uint8_t> pixels = original;
		FileSys::BufferWriter file;
		DoWriteSavePic(&file, SST_RGB, pixels.data(), 4, 3, nullptr, false);
		EXPECT_EQ(pixels, original);
	}
	// A fully opaque blend: every pixel is the blend colour.
	player->BlendR = 0.2f;
	player->BlendG = 0.4f;
	player->BlendB = 0.6f;
	player->BlendA = 1;
	const std::array<float, 4> blend = V_CalcBlend(nullptr, nullptr);
	ASSERT_EQ(blend[3], 1.f);
	std::vector<uint8_t> pixels = original;
	FileSys::BufferWriter file;
	DoWriteSavePic(&file, SST_RGB, pixels.data(), 4, 3, nullptr, false);
	for (size_t i = 0; i < pixels.size(); i++)
	{
		ASSERT_EQ(pixels[i], uint8_t(blend[i % 3])) << i;
	}
	const DecodedPicture picture = Decode(file);
	EXPECT_EQ(picture.width, 4);
	EXPECT_EQ(picture.rgb, pixels);
}

// The picture is rendered and read back at the save buffers' size whatever
// is asked for, then resampled by nearest sample.
TEST_F(SceneEntryTest, SavePictureIsReadAtTheBufferSizeAndResampled)
{
	struct Case
	{
		int width, height;
		bool flipped;
	};
	for (const Case& c : {Case{320, 200, false}, Case{320, 200, true}, Case{216, 162, false}, Case{216, 162, true}})
	{
		device.events.clear();
		device.flipped = c.flipped;
		FileSys::BufferWriter file;
		ASSERT_TRUE(WriteSavePic(player, &file, c.width, c.height));
		EXPECT_EQ(device.Count("CopyScreenToBuffer 216 162"), 1);
		EXPECT_EQ(device.Count("CopyScreenToBuffer 216 162"), int(std::count_if(device.events.begin(),
			device.events.end(), [](const std::string& e) { return e.rfind("CopyScreenToBuffer", 0) == 0; })));
		const DecodedPicture picture = Decode(file);
		ASSERT_EQ(picture.width, c.width);
		ASSERT_EQ(picture.height, c.height);
		ASSERT_EQ(picture.rgb.size(), size_t(c.width) * c.height * 3);
		int wrong = 0;
		for (int y = 0; y < c.height; y++)
		{
			for (int x = 0; x < c.width; x++)
			{
				const int sourceX = int((x + 0.5) * 216 / c.width);
				int sourceY = int((y + 0.5) * 162 / c.height);
				// A flipped read-back holds the rows bottom up.
				if (c.flipped) sourceY = 161 - sourceY;
				uint8_t expected[3];
				scenetest::SavePicturePixel(sourceX, sourceY, expected);
				wrong += memcmp(&picture.rgb[(size_t(y) * c.width + x) * 3], expected, 3) != 0;
			}
		}
		EXPECT_EQ(wrong, 0) << c.width << " x " << c.height << (c.flipped ? " flipped" : "");
	}
}

TEST_F(SceneEntryTest, DestroyedCameraCountsAsNone)
{
	AActor* camera = Spawn();
	camera->Level = level;
	player->camera = camera;
	camera->Destroy();
	EXPECT_THROW(RenderView(player), CRecoverableError);
	EXPECT_EQ(player->camera, nullptr);
	player->camera = pawn;
}

}

TEST_F(SceneEntryTest, TheLevelsTonemapReachesThePostProcessing)
{
	level_info_t* saved = level->info;
	level_info_t info;
	info.ToneMap = 3;
	level->info = &info;
	RenderView(player);
	EXPECT_EQ(postprocessEffects.tonemap.LevelTonemap, 3);
	level->info = nullptr;
	RenderView(player);
	EXPECT_EQ(postprocessEffects.tonemap.LevelTonemap, 0) << "no level information, no override";
	level->info = saved;
}
