// Run-time model overrides of actors.

#include "support/actor_fixtures.h"

#include <memory>
#include <string>

#include "filesystem/filesystem.h"
#include "models/models.h"
#include "native_call.h"
#include "utility/clock.h"
#include "scripting/vm/vm.h"
#include "simulation/actors/natives/models.h"
#include "support/fixtures.h"
#include "support/model_writer.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "world/actor_flag_bits.h"

namespace
{

// A model whose animation "Walk" runs from frame 10 to 20 at 24 frames a
// second; it has no other animation and draws nothing.
class WalkingModel : public FModel
{
public:
	bool Load(const char*, int, const char*, int) override { return true; }
	int FindFrame(const char*, bool) override { return -1; }
	int FindFirstFrame(FName name) override { return name == FName("Walk") ? 10 : -1; }
	int FindLastFrame(FName) override { return 20; }
	double FindFramerate(FName) override { return 24.0; }
	void RenderFrame(FModelRenderer*, FGameTexture*, int, int, double, FTranslationID, const FTextureID*, int) override {}
	void BuildVertexBuffer(FModelRenderer*) override {}
	void AddSkins(uint8_t*, const FTextureID*) override {}
};

class ModelNativesTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		ActorNativeServices = DefaultActorNativeServices();
		self = Spawn();
	}

	void TearDown() override
	{
		BaseModelFrameMap.clear();
		ClearModelList();
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		TexMan.Init();
		ActorNativeServices = DefaultActorNativeServices();
		ActorFixture::TearDown();
	}

	// A model file and a skin picture for the scripts to name.
	void MountModelAndSkin()
	{
		TexMan.Init();
		testsupport::models::FrameModel frames;
		// A 1 x 1 picture in the Doom patch format.
		const std::vector<uint8_t> picture = {1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 1, 0, 5, 0, 0xFF};
		testsupport::ZipBuilder zip;
		zip.member("models/imp/imp.md2", testsupport::models::MD2(frames).data);
		zip.member("imp.png", picture);
		std::vector<std::string> names = { dir.write("models.zip", zip.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// The walking model loaded, as the base frame of self's class.
	void GiveBaseFrame()
	{
		ModelList.Push(new WalkingModel);
		const int model = int(ModelList.Size() - 1);
		FSpriteModelFrame& base = BaseModelFrameMap[self->GetClass()];
		base.modelsAmount = 1;
		base.modelIDs.Push(model);
		base.animationIDs.Push(model);
	}

	testsupport::TempDir dir;
	AActor* self = nullptr;
};

TEST_F(ModelNativesTest, SlotsFillUpToTheChangedOne)
{
	MountModelAndSkin();
	FModelChange change;
	change.modelindex = 3;
	change.modelpath = "models/imp";
	change.model = "imp.md2";
	change.skinindex = 2;
	change.skin = "imp.png";
	A_ChangeModel(self, nullptr, nullptr, change);
	DActorModelData* data = self->modelData.Get();
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(self->HasModel, 1);
	ASSERT_EQ(ModelList.Size(), 1u);
	EXPECT_STREQ(ModelList[0]->fullName.GetChars(), "models/imp/imp.md2") << "the path gains its slash";
	ASSERT_EQ(data->models.Size(), 4u);
	for (unsigned i = 0; i < 3; i++)
	{
		EXPECT_EQ(data->models[i].modelID, -1);
		EXPECT_EQ(data->modelFrameGenerators[i], -1);
	}
	EXPECT_EQ(data->models[3].modelID, 0);
	ASSERT_EQ(data->skinIDs.Size(), 3u);
	const FTextureID skin = LoadSkin("", "imp.png");
	ASSERT_TRUE(skin.isValid());
	EXPECT_EQ(data->skinIDs[2], skin);
	EXPECT_EQ(data->skinIDs[0].GetIndex(), 0);
	// A skin that is not found clears its slot.
	change.skin = "none.png";
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_EQ(data->skinIDs[2].GetIndex(), 0);

	// Negative slots count as 0; hiding a slot needs no model lookup.
	change = FModelChange();
	change.modelindex = -5;
	change.skinindex = -1;
	change.animationindex = -3;
	change.flags = CMDL_HIDEMODEL;
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_EQ(data->models[0].modelID, -2);
	EXPECT_EQ(ModelList.Size(), 1u);
}

TEST_F(ModelNativesTest, SlotsAbove255ChangeNothing)
{
	PrintCapture capture;
	for (const auto& [model, skin, animation] : { std::tuple{ 256, 0, 0 }, std::tuple{ 0, 100000, 0 },
			 std::tuple{ 0, 0, 1 << 30 } })
	{
		FModelChange change;
		change.modelindex = model;
		change.skinindex = skin;
		change.animationindex = animation;
		A_ChangeModel(self, nullptr, nullptr, change);
		EXPECT_EQ(self->modelData.Get(), nullptr);
	}
	EXPECT_EQ(capture.Take(),
		"A_ChangeModel: slot 256 out of range\n"
		"A_ChangeModel: slot 100000 out of range\n"
		"A_ChangeModel: slot 1073741824 out of range\n");
	MountModelAndSkin();
	FModelChange change;
	change.modelindex = 255;
	change.modelpath = "models/imp/";
	change.model = "imp.md2";
	A_ChangeModel(self, nullptr, nullptr, change);
	ASSERT_NE(self->modelData.Get(), nullptr);
	EXPECT_EQ(self->modelData.Get()->models.Size(), 256u);
}

TEST_F(ModelNativesTest, RemovingEveryOverrideDropsTheData)
{
	MountModelAndSkin();
	self->HasModel = 0;
	FModelChange change;
	change.modelpath = "models/imp/";
	change.model = "imp.md2";
	A_ChangeModel(self, nullptr, nullptr, change);
	ASSERT_NE(self->modelData.Get(), nullptr);
	change.model = NAME_None;
	DActorModelData* data = self->modelData.Get();
	data->models[0].modelID = -1;
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_EQ(self->modelData.Get(), nullptr);
	EXPECT_EQ(self->HasModel, 0) << "the actor had no model before";

	// A decoupled actor keeps its data; so does one with override flags.
	self->flags9 |= MF9_DECOUPLEDANIMATIONS;
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_NE(self->modelData.Get(), nullptr);
	self->flags9 &= ~MF9_DECOUPLEDANIMATIONS;
	SetModelFlag(self, 0x30);
	ClearModelFlag(self, 0x10);
	data = self->modelData.Get();
	EXPECT_EQ(data->overrideFlagsSet, 0x20);
	EXPECT_EQ(data->overrideFlagsClear, 0x10);
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_NE(self->modelData.Get(), nullptr);
	ResetModelFlags(self);
	EXPECT_EQ(data->overrideFlagsSet, 0);
	EXPECT_EQ(data->flags & 2, 0);
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_EQ(self->modelData.Get(), nullptr);

	// An unknown model definition class changes nothing.
	PrintCapture capture;
	change.modeldef = "NoSuchModelClass";
	A_ChangeModel(self, nullptr, nullptr, change);
	EXPECT_EQ(capture.Take(), "Attempt to pass invalid modeldef name NoSuchModelClass in Actor.\n");
	EXPECT_EQ(self->modelData.Get(), nullptr);
}

TEST_F(ModelNativesTest, AnimationsNeedADecoupledActorWithABaseFrame)
{
	EXPECT_THROW(SetAnimation(self, "Walk", -1, -1, -1, -1, 1, 0, 1.0), CVMAbortException) << "not decoupled";
	self->flags9 |= MF9_DECOUPLEDANIMATIONS;
	EXPECT_THROW(SetAnimation(self, "Walk", -1, -1, -1, -1, 1, 0, 1.0), CVMAbortException) << "no base frame";
	GiveBaseFrame();

	SetAnimation(self, "Walk", -1, 2, -1, -1, 4, SAF_LOOP, 1.0);
	DActorModelData* data = self->modelData.Get();
	ASSERT_NE(data, nullptr);
	const DActorModelData::ModelAnim first = data->curAnim;
	EXPECT_EQ(first.firstFrame, 10);
	EXPECT_EQ(first.startFrame, 12);
	EXPECT_EQ(first.lastFrame, 19);
	EXPECT_EQ(first.loopFrame, 10);
	EXPECT_EQ(first.flags, SAF_LOOP);
	EXPECT_EQ(first.framerate, 24.f);
	// The blend source is the frame the actor showed: no animation yet, so
	// the frames of the empty one at its start.
	const auto* source = std::get_if<DActorModelData::ModelAnimFrameInterp>(&data->prevAnim);
	ASSERT_NE(source, nullptr);
	const DActorModelData::ModelAnimFrameInterp blendedFrom = *source;

	// A second call in the same tic keeps the first one's blend source
	// (working it out anew, while the first one still blends in, would give
	// a pose).
	SetAnimation(self, "Walk", 30, -1, -1, -1, 4, 0, 1.0);
	source = std::get_if<DActorModelData::ModelAnimFrameInterp>(&data->prevAnim);
	ASSERT_NE(source, nullptr);
	EXPECT_EQ(source->frame1, blendedFrom.frame1);
	EXPECT_EQ(source->frame2, blendedFrom.frame2);
	EXPECT_EQ(source->inter, blendedFrom.inter);
	EXPECT_EQ(data->curAnim.framerate, 30.f);

	// Flag 4 on the animation already playing changes nothing.
	const DActorModelData::ModelAnim playing = data->curAnim;
	SetAnimation(self, "Walk", 12, 3, -1, -1, 4, SAF_NOOVERRIDE, 1.0);
	EXPECT_EQ(data->curAnim.framerate, playing.framerate);
	EXPECT_EQ(data->curAnim.startFrame, playing.startFrame);

	PrintCapture capture;
	SetAnimation(self, "Walk", 12, -1, 10, -1, 4, 0, 1.0);
	EXPECT_EQ(capture.Take(), "frame 10 (loopFrame) is past the end of animation Walk\n");
	EXPECT_EQ(data->curAnim.flags, 1) << "no animation after a range failure";
	SetAnimation(self, "Run", 12, -1, -1, -1, 4, 0, 1.0);
	EXPECT_EQ(capture.Take(), "Could not find animation Run\n");

	// None stops the animation and touches nothing else.
	SetAnimation(self, "Walk", 12, -1, -1, -1, 4, 0, 1.0);
	const DActorModelData::ModelAnim before = data->curAnim;
	SetAnimation(self, NAME_None, 12, -1, -1, -1, 4, 0, 1.0);
	EXPECT_EQ(data->curAnim.flags, 1);
	EXPECT_EQ(data->curAnim.firstFrame, before.firstFrame);
	EXPECT_EQ(data->curAnim.startTic, before.startTic);
}

TEST_F(ModelNativesTest, FrameRatesRestartTimingOnRunningAnimations)
{
	self->flags9 |= MF9_DECOUPLEDANIMATIONS;
	GiveBaseFrame();
	SetAnimation(self, "Walk", -1, -1, -1, -1, 4, SAF_INSTANT, 1.0);
	DActorModelData* data = self->modelData.Get();
	ASSERT_NE(data, nullptr);
	EXPECT_THROW(SetAnimationFrameRate(self, -1, 1.0), CVMAbortException);
	data->curAnim.startTic = 0;
	SetAnimationFrameRate(self, 12, 1.0);
	// One tic into the animation from frame 10 at 24 frames a second.
	const double current = 10 + 24.0 / GameTicRate;
	EXPECT_NEAR(data->curAnim.startFrame, current, 1e-6) << "restarted from the current frame";
	EXPECT_EQ(data->curAnim.startTic, 1);
	EXPECT_EQ(data->curAnim.framerate, 12.f);
	// Still blending in: only the rate changes.
	data->curAnim.startTic = 100;
	SetAnimationFrameRate(self, 6, 1.0);
	EXPECT_NEAR(data->curAnim.startFrame, current, 1e-6);
	EXPECT_EQ(data->curAnim.startTic, 100);
	EXPECT_EQ(data->curAnim.framerate, 6.f);
}

}
