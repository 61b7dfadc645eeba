// Camera textures: assigning cameras to canvas textures, the refusals of
// textures that are no canvas and of a missing camera, the walk the
// renderer makes each frame, and the savegame array.

#include "render/scene/scene_fixture.h"

#include "level/camera_textures.h"
#include "level/game_serializer.h"
#include "support/print_capture.h"

namespace
{

using scenetest::SceneFixture;

class CameraTextureTest : public SceneFixture
{
protected:
	void SetUp() override
	{
		SceneFixture::SetUp();
		TexMan.DeleteAll();
		TexMan.AddGameTexture(std::make_unique<FGameTexture>("-", TexUse_Null));
		wall = TexMan.AddGameTexture(std::make_unique<FGameTexture>(new FImageTexture(nullptr), "STARTAN3", TexUse_Wall));
		canvas = new FCanvasTexture(128, 64);
		camera = TexMan.AddGameTexture(std::make_unique<FGameTexture>(canvas, "CAMTEX", TexUse_Wall));
		testsupport::MapBuilder map;
		map.room(0, 0, 256, 256);
		LoadMap(map, 50, 50, 0);
		other = Spawn(nullptr);
		other->Level = level;
	}

	void TearDown() override
	{
		level->canvasTextureInfo.EmptyList();
		TexMan.DeleteAll();
		SceneFixture::TearDown();
	}

	FCanvasTextureInfo& info() { return level->canvasTextureInfo; }

	FTextureID wall, camera;
	FCanvasTexture* canvas = nullptr;
	AActor* other = nullptr;
};

TEST_F(CameraTextureTest, OnlyANewCameraOrFieldOfViewAsksForAFreshPicture)
{
	info().Add(pawn, camera, 90);
	ASSERT_EQ(info().List.Size(), 1u);
	EXPECT_TRUE(canvas->firstUpdate);
	EXPECT_EQ(info().List[0].texture, canvas);
	EXPECT_EQ(info().List[0].textureId, camera);

	canvas->firstUpdate = false;
	info().Add(pawn, camera, 90);
	EXPECT_FALSE(canvas->firstUpdate);
	info().Add(pawn, camera, 75);
	EXPECT_TRUE(canvas->firstUpdate);

	canvas->firstUpdate = false;
	info().Add(other, camera, 75);
	EXPECT_TRUE(canvas->firstUpdate);
	ASSERT_EQ(info().List.Size(), 1u) << "one entry per canvas";
	EXPECT_EQ(info().List[0].viewpoint, other);
	EXPECT_EQ(info().List[0].fov, 75);
}

TEST_F(CameraTextureTest, TexturesThatAreNoCanvasAreRefusedAloudOnlyByAdd)
{
	PrintCapture capture;
	info().Add(pawn, wall, 90);
	EXPECT_EQ(capture.Take(), "STARTAN3 is not a valid target for a camera\n");
	info().Add(pawn, FTextureID(0), 90);
	info().Add(pawn, FTextureID(99), 90);
	SetCameraToTexture(pawn, "STARTAN3", 90);
	SetCameraToTexture(pawn, "NOSUCHTX", 90);
	EXPECT_EQ(capture.Take(), "");
	EXPECT_EQ(info().List.Size(), 0u);

	// A script without a camera changes nothing.
	SetCameraToTexture(nullptr, "CAMTEX", 90);
	EXPECT_EQ(info().List.Size(), 0u);
	SetCameraToTexture(pawn, "CAMTEX", 60);
	ASSERT_EQ(info().List.Size(), 1u);
	EXPECT_EQ(info().List[0].fov, 60);
}

TEST_F(CameraTextureTest, TheRendererGetsLivingCamerasOfTexturesThatWereSeen)
{
	info().Add(other, camera, 90);
	std::vector<AActor*> rendered;
	const auto render = [&](AActor* viewpoint, FCanvasTexture* texture, double fov) {
		EXPECT_EQ(texture, canvas);
		EXPECT_EQ(fov, 90);
		rendered.push_back(viewpoint);
	};
	canvas->needsUpdate = false;
	info().UpdateAll(render);
	EXPECT_TRUE(rendered.empty()) << "not seen";
	canvas->needsUpdate = true;
	info().UpdateAll(render);
	EXPECT_EQ(rendered, std::vector<AActor*>{ other });

	other->Destroy();
	rendered.clear();
	info().UpdateAll(render);
	EXPECT_TRUE(rendered.empty()) << "a destroyed camera shows nothing";
	EXPECT_EQ(info().List.Size(), 1u) << "its entry stays for a later camera";
	FDoomSerializer writer(level);
	writer.OpenWriter();
	info().Serialize(writer);
	EXPECT_EQ(std::string(writer.GetOutput()).find("viewpoint"), std::string::npos) << "nor is it saved";
}

TEST_F(CameraTextureTest, TheSavegameArrayIsWrittenOnlyWithCameras)
{
	{
		FDoomSerializer writer(level);
		writer.OpenWriter();
		info().Serialize(writer);
		EXPECT_EQ(std::string(writer.GetOutput()).find("canvastextures"), std::string::npos);
	}
	info().Add(pawn, camera, 72);
	FDoomSerializer writer(level);
	writer.OpenWriter();
	info().Serialize(writer);
	const std::string json = writer.GetOutput();
	const size_t viewpoint = json.find("\"viewpoint\""), fov = json.find("\"fov\""), texture = json.find("\"texture\"");
	ASSERT_NE(json.find("\"canvastextures\""), std::string::npos) << json;
	EXPECT_LT(viewpoint, fov);
	EXPECT_LT(fov, texture) << json;

	info().EmptyList();
	canvas->firstUpdate = false;
	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	reader.ReadObjects(false);
	info().Serialize(reader);
	ASSERT_EQ(info().List.Size(), 1u);
	EXPECT_EQ(info().List[0].textureId, camera);
	EXPECT_EQ(info().List[0].fov, 72);
	EXPECT_TRUE(canvas->firstUpdate);
}

}
