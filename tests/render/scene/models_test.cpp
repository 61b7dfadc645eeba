// The model-frame table and model drawing: MODELDEF blocks read from a
// fixture archive with a tiny MD3, their slots, flags and transforms, the
// errors of bad blocks, includes, the voxel records, the lookups by class,
// actor and weapon layer; then the animation arithmetic, the state
// interpolation and the draws a recording model renderer sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "draw2d/bone_buffer.h"
#include "filesystem/filesystem.h"
#include "utility/clock.h"
#include "render/scene/model_fixture.h"
#include "models/models.h"
#include "render/scene/model_drawing.h"
#include "models/voxels.h"
#include "render/scene/voxel_definitions.h"
#include "simulation/actors/natives/models.h"
#include "simulation/actors/weapon_layers.h"
#include "support/actor_fixtures.h"
#include "support/print_capture.h"
#include "textures/sprite_frames.h"
#include "utility/engine_errors.h"
#include "world/actor_flag_bits.h"
#include "world/player.h"
#include "world/sprites.h"

namespace
{

namespace models = testsupport::models;
using scenetest::Text;

// An MD3 of one triangle whose frames are named "idle", "walk" and "run".
std::vector<uint8_t> TinyMD3()
{
	return models::MD3({ { {}, 3, { { 0, 1, 2 } } } }, { "idle", "walk", "run" }).data;
}

class ModelDefTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		saved = activeFrameBuffer;
		activeFrameBuffer = &device;
		TexMan.Init();
		ResetSpriteTable();
		SpriteFrameRecords.Clear();
		troo = GetSpriteIndex("TROO");
		play = GetSpriteIndex("PLAY");
		thing = Derive("MdlThing");
		other = Derive("MdlOther");
	}

	void TearDown() override
	{
		std::vector<std::string> none;
		fileSystem.InitMultipleFiles(none);
		InitModels();
		VOX_ClearVoxels();
		SpriteFrameRecords.Clear();
		ResetSpriteTable();
		TexMan.Init();
		activeFrameBuffer = saved;
		ActorFixture::TearDown();
	}

	// Mounts the definitions with the model files and reads them: the
	// error text, or "" when they were read.
	std::string Load(const std::string& modeldef, std::vector<std::pair<std::string, std::vector<uint8_t>>> extra = {})
	{
		testsupport::ZipBuilder zip;
		zip.member("models/thing.md3", TinyMD3());
		zip.member("models/skin.png", scenetest::TinyPicture());
		zip.member("modeldef.txt", Text(modeldef));
		for (const auto& member : extra) zip.member(member.first, member.second);
		std::vector<std::string> names = { dir.write("mdl.zip", zip.build()).string() };
		if (!fileSystem.InitMultipleFiles(names)) return "fixture not mounted";
		try
		{
			InitModels();
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}

	std::vector<const FSpriteModelFrame*> Records(const PClass* cls)
	{
		std::vector<const FSpriteModelFrame*> out;
		for (const FSpriteModelFrame& smf : SpriteModelFrameList)
			if (smf.type == cls) out.push_back(&smf);
		return out;
	}

	testsupport::TempDir dir;
	RecordingFrameBuffer device;
	DFrameBuffer* saved = nullptr;
	PClassActor* thing = nullptr;
	PClassActor* other = nullptr;
	int troo = -1;
	int play = -1;
};

TEST_F(ModelDefTest, BlocksBuildRecordsWithSlotsFlagsAndTransforms)
{
	PrintCapture prints;
	ASSERT_EQ(Load(R"(
model MdlThing
{
	path "models"
	model 1 "thing.md3"
	skin 1 "skin.png"
	skin 3 "nosuch.png"
	scale 2 3 4
	offset 1 2 3
	zoffset 9
	angleoffset 90 pitchoffset 10 rolloffset 20
	rotating
	rotation-speed 2.5
	inheritactorpitch useactorroll noperpixellighting nointerpolation
	frame TROO AAB 1 "walk"
	frame TROO C 2 "idle"
	frameindex TROO D 1 7
	userotationcenter
	rotation-center 4 5 6
	frame TROO E 1 "run"
}
)"), "");
	EXPECT_NE(prints.Text().find("Skin 'nosuch.png' not found in 'MdlThing'"), std::string::npos) << prints.Text();

	const std::vector<const FSpriteModelFrame*> records = Records(thing);
	ASSERT_EQ(records.size(), 5u) << "AAB gives two records, C, D and E one each";
	const FSpriteModelFrame& a = *records[0];
	EXPECT_EQ(a.modelsAmount, 4) << "a highest index of 1 still gives four slots";
	EXPECT_EQ(a.modelIDs[0], -1);
	EXPECT_GE(a.modelIDs[1], 0);
	EXPECT_TRUE(a.skinIDs[1].isValid());
	EXPECT_TRUE(a.skinIDs[0].isNull());
	EXPECT_FALSE(a.skinIDs[3].isValid()) << "a missing skin is stored as not found";
	EXPECT_EQ(a.sprite, troo);
	EXPECT_EQ(a.frame, 0);
	EXPECT_EQ(records[1]->frame, 1);
	EXPECT_EQ(a.modelframes[1], 1) << "walk is the model's second frame";
	EXPECT_FLOAT_EQ(a.xscale, 2);
	EXPECT_FLOAT_EQ(a.yscale, 3);
	EXPECT_FLOAT_EQ(a.zscale, 4);
	EXPECT_FLOAT_EQ(a.xoffset, 1);
	EXPECT_FLOAT_EQ(a.zoffset, 9);
	EXPECT_FLOAT_EQ(a.angleoffset, 90);
	EXPECT_FLOAT_EQ(a.pitchoffset, 10);
	EXPECT_FLOAT_EQ(a.rolloffset, 20);
	EXPECT_FLOAT_EQ(a.yrotate, 1);
	EXPECT_FLOAT_EQ(a.rotationSpeed, 2.5f);
	EXPECT_EQ(a.flags, unsigned(MDL_ROTATING | MDL_USEACTORPITCH | MDL_BADROTATION | MDL_USEACTORROLL |
		MDL_NOPERPIXELLIGHTING | MDL_NOINTERPOLATION));

	const FSpriteModelFrame& c = *records[2];
	EXPECT_EQ(c.modelframes[2], -1) << "a frame line on a slot without a model";
	EXPECT_EQ(c.modelframes[1], 1) << "slots a line does not name keep the previous line's frame";
	EXPECT_EQ(records[3]->modelframes[1], 7) << "frameindex stores the number unchanged";
	const FSpriteModelFrame& e = *records[4];
	EXPECT_EQ(e.modelframes[1], 2);
	EXPECT_TRUE(e.flags & MDL_USEROTATIONCENTER);
	EXPECT_FLOAT_EQ(e.rotationCenterX, 4);
	EXPECT_FLOAT_EQ(e.rotationCenterZ, 6);
	EXPECT_FLOAT_EQ(a.rotationCenterX, 0) << "lines after a frame line change only later copies";
	EXPECT_EQ(GetDefaultByType(thing)->HasModel, 1);
	EXPECT_EQ(GetDefaultByType(other)->HasModel, 0);
}

TEST_F(ModelDefTest, BadBlocksRaiseClearErrors)
{
	struct Case
	{
		const char* text;
		const char* error;
	};
	const Case cases[] = {
		{ "model MdlThing { model 5 \"models/thing.md3\" model 4 \"models/thing.md3\" }", "Too many models in MdlThing" },
		{ "model MdlThing { model 255 \"models/thing.md3\" }", "Model index must be below 255 in MdlThing" },
		{ "model MdlThing { model 1 \"models/thing.md3\" model 300 \"x\" }", "Model index must be below 255 in MdlThing" },
		{ "model MdlThing { model -1 \"models/thing.md3\" }", "Model index must be 0 or greater in MdlThing" },
		{ "model MdlThing { animation -1 \"models/thing.md3\" }", "Animation index must be 0 or greater in MdlThing" },
		{ "model MdlThing { skin 4 \"a.png\" }", "Too many models in MdlThing" },
		{ "model MdlThing { surfaceskin 0 32 \"a.png\" }", "Invalid MD3 Surface 32 in MdlThing" },
		{ "model MdlThing { model 0 \"models/thing.md3\" frame TROO a^ 0 \"idle\" }", "Invalid frame character ^ found" },
		{ "model MdlThing { model 0 \"models/thing.md3\" frame XXXX A 0 \"idle\" }",
			"Unknown sprite XXXX in model definition for MdlThing" },
		{ "model MdlThing { model 0 \"models/thing.md3\" frame TROO A 0 \"nosuch\" }", "Unknown frame 'nosuch' in MdlThing" },
		{ "model NoSuchClass { }", "MODELDEF: Unknown actor type 'NoSuchClass'" },
		{ "#include \"missing.txt\"", "Lump 'missing.txt' not found" },
		{ "#include \"modeldef.txt\"", "Recursive #include of 'modeldef.txt'" },
		{ "model MdlThing { model 0", "" },
		{ "model MdlThing", "" },
	};
	for (const Case& c : cases)
	{
		const std::string error = Load(c.text);
		EXPECT_FALSE(error.empty()) << c.text;
		EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
	}
}

TEST_F(ModelDefTest, IncludesAreReadAndTheSentinelMayBeMissing)
{
	ASSERT_EQ(Load("#include \"sentinel.modl\"\n#include \"more.txt\"\nmodel MdlThing { frame TROO A 0 \"x\" }",
				  { { "more.txt", Text("model MdlOther { frame TROO B 0 \"x\" }") } }),
		"");
	EXPECT_EQ(Records(other).size(), 1u);
	EXPECT_EQ(Records(thing).size(), 1u);
}

TEST_F(ModelDefTest, LookupsFindTheNewestRecordAndMissOthers)
{
	ASSERT_EQ(Load(R"(
model MdlThing { model 0 "models/thing.md3" frame TROO A 0 "idle" frame TROO B 0 "walk" }
model MdlThing { model 0 "models/thing.md3" scale 5 5 5 frame TROO A 0 "run" }
model MdlOther { model 0 "models/thing.md3" frame PLAY A 0 "idle" baseframe }
)"), "");
	FSpriteModelFrame* a = FindModelFrame(thing, troo, 0, false);
	ASSERT_NE(a, nullptr);
	EXPECT_FLOAT_EQ(a->xscale, 5) << "for equal keys the record added last";
	EXPECT_EQ(a->modelframes[0], 2);
	EXPECT_NE(FindModelFrame(thing, troo, 1, false), nullptr);
	EXPECT_EQ(FindModelFrame(thing, troo, 2, false), nullptr) << "no record for frame C";
	EXPECT_EQ(FindModelFrame(thing, play, 0, false), nullptr) << "another sprite";
	EXPECT_EQ(FindModelFrame(other, troo, 0, false), nullptr) << "another class";
	EXPECT_EQ(FindModelFrame(actor, troo, 0, false), nullptr) << "a class without models";

	// The base frame: asked for, and for actors that play their own
	// animations.
	FSpriteModelFrame* base = FindModelFrame(other, true, play, 5, false);
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(base, &BaseModelFrameMap.at(other));
	EXPECT_EQ(ModelList[unsigned(base->modelIDs[0])]->baseFrame, base);
	EXPECT_EQ(FindModelFrame(thing, true, troo, 0, false), nullptr);

	AActor* mobj = Spawn(thing);
	EXPECT_EQ(FindModelFrame(mobj, troo, 0, false), a);
	EXPECT_EQ(FindModelFrame(static_cast<AActor*>(nullptr), troo, 0, false), nullptr);
	// Model data that names another class draws that class's records.
	EnsureModelData(mobj)->modelDef = other;
	EXPECT_EQ(FindModelFrame(mobj, troo, 0, false), nullptr);
	EXPECT_NE(FindModelFrame(mobj, play, 0, false), nullptr);
	mobj->flags9 |= MF9_DECOUPLEDANIMATIONS;
	EXPECT_EQ(FindModelFrame(mobj, troo, 0, false), base);

	GetDefaultByType(other)->flags9 |= MF9_DECOUPLEDANIMATIONS;
	EXPECT_EQ(FindModelFrame(other, troo, 3, false), base);
}

TEST_F(ModelDefTest, WeaponLayersFindTheirModels)
{
	ASSERT_EQ(Load("model MdlThing { model 0 \"models/thing.md3\" frame PLAY B 0 \"idle\" }"), "");
	player_t player;
	EXPECT_FALSE(IsHUDModelForPlayerAvailable(nullptr));
	EXPECT_FALSE(IsHUDModelForPlayerAvailable(&player));
	AActor* weapon = Spawn(thing);
	auto* layer = new DPSprite(&player, weapon, PSP_WEAPON);
	layer->Sprite = play;
	layer->Frame = 0;
	EXPECT_FALSE(IsHUDModelForPlayerAvailable(&player));
	layer->Frame = 1;
	EXPECT_TRUE(IsHUDModelForPlayerAvailable(&player));
	layer->Destroy();
	player.psprites = nullptr;
}

TEST_F(ModelDefTest, VoxelsGivePlacedAndDroppedRecords)
{
	// A 1 x 1 x 1 voxel.
	testsupport::ZipBuilder zip;
	zip.member("voxels/cube.kvx", models::KVX({ models::SingleVoxel() }).data);
	zip.member("voxeldef.txt", Text("TROOC = \"cube\" { placedspin = 10 droppedspin = 0 scale = 2.0 }"));
	std::vector<std::string> names = { dir.write("vox.zip", zip.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	R_InitVoxels();
	ASSERT_EQ(VoxelDefinitions.Size(), 1u);
	InitModels();

	ASSERT_EQ(SpriteModelFrameList.Size(), 2u);
	const FSpriteModelFrame& placed = SpriteModelFrameList[0];
	const FSpriteModelFrame& dropped = SpriteModelFrameList[1];
	EXPECT_TRUE(placed.isVoxel);
	EXPECT_EQ(placed.modelsAmount, 1);
	EXPECT_EQ(placed.modelframes[0], -1);
	EXPECT_FLOAT_EQ(placed.xscale, 2);
	EXPECT_FLOAT_EQ(placed.rotationSpeed, 10 / 55.55f);
	EXPECT_TRUE(placed.flags & MDL_ROTATING);
	EXPECT_FALSE(dropped.flags & MDL_ROTATING);
	EXPECT_FLOAT_EQ(dropped.yrotate, 0);

	// Found for any class, through the sprite frame, while voxels are drawn.
	EXPECT_EQ(FindModelFrame(thing, troo, 2, false), &placed);
	EXPECT_EQ(FindModelFrame(thing, troo, 2, true), &dropped);
	EXPECT_EQ(FindModelFrame(thing, troo, 28, true), nullptr) << "beyond the sprite's frames";
	EXPECT_EQ(FindModelFrame(thing, 9999, 0, true), nullptr) << "beyond the sprite table";
	r_drawvoxels = false;
	EXPECT_EQ(FindModelFrame(thing, troo, 2, false), nullptr);
	r_drawvoxels = true;
}

// A clock whose frame starts a quarter of a tic after the tic began.
int64_t QuarterTicNow = 0;
int64_t QuarterTicClock()
{
	return QuarterTicNow;
}
void NoSleep(uint64_t) {}
const ClockSource QuarterTicSource = { QuarterTicClock, NoSleep };

class ModelDrawingTest : public ModelDefTest
{
protected:
	void SetUp() override
	{
		ModelDefTest::SetUp();
		savedClock = I_SetClockSource(&QuarterTicSource);
		I_ResetClock();
		QuarterTicNow = 1000000;
		I_InitTime();
		// A frame start of 0 reads as no frame yet.
		QuarterTicNow += 1000000;
		I_SetFrameTime();
		QuarterTicNow += int64_t(1e9 / 35 * 10.25);
		I_SetFrameTime();
		states[0].NextState = &states[1];
		states[1].NextState = &states[2];
		states[2].NextState = &states[2];
		for (FState& state : states)
		{
			state.sprite = troo;
			state.Tics = 4;
		}
		states[1].Frame = 1;
		states[2].Frame = 2;
	}
	void TearDown() override
	{
		I_SetClockSource(&savedClock);
		I_ResetClock();
		I_InitTime();
		gl_interpolate_model_frames = true;
		ModelDefTest::TearDown();
	}

	// A thing of the class in the first state with 3 of its 4 tics left.
	AActor* Thing()
	{
		AActor* mobj = Spawn(thing);
		mobj->curstate = &states[0];
		mobj->tics = 3;
		mobj->Scale = { 1, 1 };
		return mobj;
	}

	ClockSource savedClock {};
	FState states[3];
	scenetest::RecordingModelRenderer renderer;
};

TEST_F(ModelDrawingTest, AnimationTimeAdvancesLoopsAndBlends)
{
	DActorModelData::ModelAnim anim;
	anim.framerate = 10;
	anim.startTic = 100;
	anim.startFrame = 5;
	anim.lastFrame = 20;
	anim.loopFrame = 10;
	anim.flags = 0;
	EXPECT_DOUBLE_EQ(getCurrentFrame(anim, 135), 15);
	EXPECT_DOUBLE_EQ(getCurrentFrame(anim, 170), 20) << "held at the last frame";
	anim.flags = 2;
	bool looped = false;
	EXPECT_DOUBLE_EQ(getCurrentFrame(anim, 170, &looped), 15) << "10 + fmod(20 - 15, 20 - 10)";
	EXPECT_TRUE(looped);
	anim.loopFrame = 20;
	EXPECT_DOUBLE_EQ(getCurrentFrame(anim, 170), 20) << "a loop of no length holds its frame";
	anim.flags = 0;

	ModelAnimFrameInterp frame;
	calcFrame(anim, 100 + 7.25 * 3.5, frame);
	EXPECT_EQ(frame.frame1, 12);
	EXPECT_EQ(frame.frame2, 13);
	EXPECT_NEAR(frame.inter, 0.25f, 1e-5f);
	calcFrame(anim, 90, frame);
	EXPECT_EQ(frame.frame1, 20) << "before the start the last frame";

	anim.switchOffset = 6;
	float blend = 0;
	calcFrames(anim, 97, frame, blend);
	EXPECT_FLOAT_EQ(blend, 0.5f);
	EXPECT_EQ(frame.frame1, 5) << "the frame at the start tic";
	calcFrames(anim, 135, frame, blend);
	EXPECT_FLOAT_EQ(blend, -1);
	EXPECT_EQ(frame.frame1, 15);

	anim.framerate = 0;
	EXPECT_DOUBLE_EQ(getCurrentFrame(anim, 1000), 5) << "no frame rate: a still frame";
	anim.framerate = 1e30f;
	calcFrame(anim, 1e300, frame);
	EXPECT_EQ(frame.frame1, 20) << "a wild frame rate stays in range";
}

TEST_F(ModelDrawingTest, StatesInterpolateTowardTheNextRecord)
{
	ASSERT_EQ(Load(R"(
model MdlThing { model 0 "models/thing.md3" skin 0 "models/skin.png" frame TROO A 0 "idle" frame TROO B 0 "walk" }
model MdlOther { model 0 "models/thing.md3" nointerpolation frame TROO A 0 "idle" frame TROO B 0 "walk" }
)"), "");
	AActor* mobj = Thing();
	FSpriteModelFrame* smf = FindModelFrame(mobj, troo, 0, false);
	ASSERT_NE(smf, nullptr);
	ASSERT_NEAR(I_GetTimeFrac(35), 0.25, 1e-6) << "the fixture's clock";
	CalcModelFrameInfo info = CalcModelFrame(nullptr, smf, &states[0], 3, nullptr, mobj, false, 0);
	EXPECT_NEAR(info.inter, 0.3125f, 1e-5f) << "(0.25 + 4 - 3) / 4";
	EXPECT_EQ(info.smfNext, FindModelFrame(mobj, troo, 1, false));
	EXPECT_EQ(info.modelsamount, 4u);

	renderer.Take();
	RenderModel(&renderer, 0, 0, 0, smf, mobj, 0);
	const scenetest::Calls calls = renderer.Take();
	ASSERT_FALSE(calls.empty());
	EXPECT_EQ(calls.front(), "BeginDrawModel 0 0");
	EXPECT_EQ(calls.back(), "EndDrawModel 0");
	// Frames are vertex offsets of three vertices each.
	EXPECT_NE(std::find(calls.begin(), calls.end(), "SetupFrame 0 3 3 -1"), calls.end()) << "idle blends into walk";
	EXPECT_NE(std::find(calls.begin(), calls.end(), "SetInterpolation 0.3125"), calls.end());

	gl_interpolate_model_frames = false;
	info = CalcModelFrame(nullptr, smf, &states[0], 3, nullptr, mobj, false, 0);
	EXPECT_EQ(info.inter, 0);
	EXPECT_EQ(info.smfNext, nullptr);
	gl_interpolate_model_frames = true;

	AActor* still = Spawn(other);
	FSpriteModelFrame* stillFrame = FindModelFrame(still, troo, 0, false);
	info = CalcModelFrame(nullptr, stillFrame, &states[0], 3, nullptr, still, false, 0);
	EXPECT_EQ(info.inter, 0) << "nointerpolation";
	EXPECT_EQ(info.smfNext, nullptr);
}

TEST_F(ModelDrawingTest, OverridesRemoveSlotsAndScalesMirror)
{
	ASSERT_EQ(Load(R"(
model MdlThing
{
	model 0 "models/thing.md3" model 1 "models/thing.md3" skin 0 "models/skin.png" skin 1 "models/skin.png"
	scale -1 1 1 frame TROO C 0 "idle"
}
)"), "");
	AActor* mobj = Thing();
	mobj->curstate = &states[2];
	FSpriteModelFrame* smf = FindModelFrame(mobj, troo, 2, false);
	ASSERT_NE(smf, nullptr);
	auto draws = [&] {
		int count = 0;
		for (const std::string& call : renderer.Take()) count += call.rfind("SetupFrame", 0) == 0;
		return count;
	};
	renderer.Take();
	RenderModel(&renderer, 10, 20, 30, smf, mobj, 0);
	EXPECT_EQ(renderer.calls.front(), "BeginDrawModel 0 1") << "a negative product of scales mirrors";
	EXPECT_FLOAT_EQ(renderer.matrix[12], 10);
	EXPECT_FLOAT_EQ(renderer.matrix[13], 30) << "model space has y up";
	EXPECT_FLOAT_EQ(renderer.matrix[14], 20);
	EXPECT_EQ(draws(), 2);

	DActorModelData* data = EnsureModelData(mobj);
	data->models.Resize(2);
	data->models[1].modelID = -2;
	RenderModel(&renderer, 0, 0, 0, smf, mobj, 0);
	EXPECT_EQ(draws(), 1) << "override -2 removes the slot";

	// Flags are overridden only while the model data says so.
	data->overrideFlagsSet = MDL_NOINTERPOLATION;
	EXPECT_EQ(smf->getFlags(data), 0u);
	data->flags |= 2;
	EXPECT_EQ(smf->getFlags(data), unsigned(MDL_NOINTERPOLATION));
	data->overrideFlagsClear = MDL_NOINTERPOLATION;
	EXPECT_EQ(smf->getFlags(data), 0u);
}

// Skeletal slots each send their pose to the bone buffer, also when it was
// computed on a separate animation model, which the drawn model cannot find
// by itself; attachments share the first slot's pose.
TEST_F(ModelDrawingTest, EveryPosedSlotSendsItsBonesToTheBoneBuffer)
{
	models::IQMLayout body;
	body.joints = { { "root", -1, { 0, 0, 0 } }, { "arm", 0, { 1, 0, 0 } } };
	models::IQMLayout animated = body;
	animated.anims = { { "stand", 0, 2 } };
	animated.numFrames = 2;
	ASSERT_EQ(Load(R"(
model MdlThing
{
	model 0 "models/body.iqm" animation 0 "models/anim.iqm" model 1 "models/anim.iqm"
	frame TROO A 0 "stand" frame TROO A 1 "stand"
}
model MdlOther { model 0 "models/anim.iqm" model 1 "models/anim.iqm" modelsareattachments frame TROO A 0 "stand" frame TROO A 1 "stand" }
)", { { "models/body.iqm", models::IQM(body).data }, { "models/anim.iqm", models::IQM(animated).data } }), "");
	device.bones = new BoneBuffer(1);
	auto boneStarts = [&](PClassActor* cls) {
		AActor* mobj = Spawn(cls);
		mobj->curstate = &states[0];
		mobj->tics = 3;
		mobj->Scale = { 1, 1 };
		renderer.Take();
		RenderModel(&renderer, 0, 0, 0, FindModelFrame(mobj, troo, 0, false), mobj, 0);
		std::vector<std::string> starts;
		for (const std::string& call : renderer.Take())
		{
			if (call.rfind("SetupFrame", 0) == 0) starts.push_back(call.substr(call.rfind(' ') + 1));
		}
		return starts;
	};
	// Two joints a pose: the second slot's pose follows the first's.
	EXPECT_EQ(boneStarts(thing), (std::vector<std::string>{ "0", "2" }));
	EXPECT_EQ(boneStarts(other), (std::vector<std::string>{ "4", "4" }));
	delete device.bones;
	device.bones = nullptr;
}

// A frame generator is checked against the slot count the overrides give,
// but indexes the record's own arrays: a voxel record has one slot.
TEST_F(ModelDrawingTest, FrameGeneratorsStayInsideTheRecord)
{
	ASSERT_EQ(Load(""), "");
	ASSERT_GE(FindModel("models/", "thing.md3"), 0);
	FSpriteModelFrame voxel;
	voxel.modelsAmount = 1;
	voxel.modelIDs.Push(0);
	voxel.skinIDs.Push(FTextureID(0));
	voxel.modelframes.Push(-1);
	voxel.animationIDs.Push(-1);
	voxel.isVoxel = true;

	AActor* mobj = Thing();
	DActorModelData* data = EnsureModelData(mobj);
	data->models.Resize(5);
	for (auto& model : data->models) model.modelID = 0;
	data->modelFrameGenerators.Resize(5);
	for (int& generator : data->modelFrameGenerators) generator = 3;

	const CalcModelFrameInfo info = CalcModelFrame(nullptr, &voxel, &states[2], 3, data, mobj, false, 0);
	ASSERT_EQ(info.modelsamount, 5u);
	for (int i = 0; i < 5; i++)
	{
		ModelDrawInfo drawinfo;
		EXPECT_TRUE(CalcModelOverrides(i, &voxel, data, info, drawinfo, false));
		EXPECT_EQ(drawinfo.modelframe, -1) << i;
	}
	RenderModel(&renderer, 0, 0, 0, &voxel, mobj, 0);
}

// A weapon layer's model is drawn in view space with its own begin and
// end calls; an actor that plays its own animations draws its class's base
// frame, made empty for a class without one.
TEST_F(ModelDrawingTest, WeaponLayersAndDecoupledActors)
{
	ASSERT_EQ(Load(R"(
model MdlThing { model 0 "models/thing.md3" skin 0 "models/skin.png" scale 1 1 -1 forcecullbackfaces frame PLAY A 0 "walk" }
model MdlOther { model 0 "models/thing.md3" skin 0 "models/skin.png" baseframe }
)"), "");
	player_t player;
	AActor* weapon = Thing();
	auto* layer = new DPSprite(&player, weapon, PSP_WEAPON);
	layer->Sprite = play;
	layer->CurState = &states[2];
	FSpriteModelFrame* smf = FindModelFrame(weapon, play, 0, false);
	ASSERT_NE(smf, nullptr);
	const float zero[3] = { 0, 0, 0 };
	renderer.Take();
	RenderHUDModel(&renderer, layer, zero, zero, zero, smf);
	const scenetest::Calls calls = renderer.Take();
	ASSERT_GE(calls.size(), 2u);
	EXPECT_EQ(calls.front(), "BeginDrawHUDModel " + std::to_string(MDL_FORCECULLBACKFACES) + " 1");
	EXPECT_EQ(calls.back(), "EndDrawHUDModel " + std::to_string(MDL_FORCECULLBACKFACES));
	EXPECT_NE(std::find(calls.begin(), calls.end(), "SetupFrame 3 3 3 -1"), calls.end()) << "the walk frame";
	layer->Destroy();
	player.psprites = nullptr;

	// Decoupled: the base frame, and without a started animation no frame.
	AActor* dancer = Spawn(other);
	dancer->flags9 |= MF9_DECOUPLEDANIMATIONS;
	CalcModelFrameInfo info = CalcModelFrame(nullptr, smf, &states[0], 3, nullptr, dancer, true, 0);
	EXPECT_EQ(info.smf, &BaseModelFrameMap.at(other));
	EXPECT_EQ(info.decoupled_frame.frame1, -1);
	EXPECT_EQ(info.smfNext, nullptr);
	AActor* plain = Thing();
	plain->flags9 |= MF9_DECOUPLEDANIMATIONS;
	ASSERT_EQ(BaseModelFrameMap.count(thing), 0u);
	info = CalcModelFrame(nullptr, smf, &states[0], 3, nullptr, plain, true, 0);
	EXPECT_EQ(info.modelsamount, 0u) << "an empty base frame";
	EXPECT_EQ(BaseModelFrameMap.count(thing), 1u);

	// The animation natives see the base frame's models and the frame time.
	int model = -2, animation = -2;
	EXPECT_TRUE(ModelBaseFrame(other, &model, &animation));
	EXPECT_EQ(model, BaseModelFrameMap.at(other).modelIDs[0]);
	EXPECT_EQ(animation, -1);
	EXPECT_TRUE(IsModelIndex(model));
	EXPECT_FALSE(IsModelIndex(int(ModelList.Size())));
	DActorModelData::ModelAnim anim;
	anim.framerate = 35;
	anim.startFrame = 1;
	anim.lastFrame = 9;
	anim.flags = 0;
	EXPECT_DOUBLE_EQ(getCurrentFrame(anim, 2.5), 3.5);
	EXPECT_EQ(ActorAnimationFrame(anim, 2.5).frame2, 4);
}

}
