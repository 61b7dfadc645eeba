// IQM skeletal models: what the loader refuses, the named animations, the
// vertex arrays, bone blending and the bind pose.

#include "render/scene/model_fixture.h"

#include <cmath>

#include "support/print_capture.h"

namespace
{

using namespace scenetest;
namespace models = testsupport::models;

models::IQMLayout Skeleton()
{
	models::IQMLayout layout;
	layout.joints = {{"root", -1, {0, 0, 0}}, {"arm", 0, {1, 0, 0}}};
	layout.anims = {{"stand", 0, 2}, {"walk", 20, 10}, {"running", 2, 3}};
	layout.numFrames = 2;
	layout.floatWeights = true;
	layout.weights = {0.5f, 1.2f, -1.0f, 0.0f};
	layout.blendIndexes = {0, 1, 1, 0};
	return layout;
}

TEST_F(ModelTest, IQMRefusesWhatItCannotRead)
{
	models::IQMLayout version1 = Skeleton();
	version1.version = 1;
	models::IQMLayout noText = Skeleton();
	noText.emptyText = true;
	// The bounds section is empty for a model without frames: its offset
	// may equal the file length, but not lie past it.
	models::IQMLayout still;
	models::Bytes atEnd = models::IQM(still);
	atEnd.put32(104, int32_t(atEnd.size()));
	models::Bytes pastEnd = atEnd;
	pastEnd.put32(104, int32_t(atEnd.size() + 1));
	Mount({{"v1.iqm", models::IQM(version1).data}, {"notext.iqm", models::IQM(noText).data}, {"atend.iqm", atEnd.data},
		{"pastend.iqm", pastEnd.data}});
	PrintCapture printed;
	EXPECT_EQ(FindModel("", "v1.iqm"), -1);
	EXPECT_EQ(FindModel("", "notext.iqm"), -1);
	EXPECT_EQ(FindModel("", "pastend.iqm"), -1);
	EXPECT_GE(FindModel("", "atend.iqm"), 0);
}

TEST_F(ModelTest, IQMAnimationsByName)
{
	Mount({{"i/m.iqm", models::IQM(Skeleton()).data}, {"i/skin.png", TinyPicture()}});
	FModel* model = Model(FindModel("i/", "m.iqm"));
	ASSERT_NE(model, nullptr);
	EXPECT_EQ(model->FindFrame("walk:3"), 23);
	EXPECT_EQ(model->FindFrame("walk:10"), -1);
	EXPECT_EQ(model->FindFrame("WALK"), 20);
	EXPECT_EQ(model->FindFrame("wa"), 20) << "a prefix finds the first match";
	EXPECT_EQ(model->FindFrame("run"), 2);
	EXPECT_EQ(model->FindFrame("jump"), -1);
	EXPECT_EQ(model->FindFirstFrame(FName("walk")), 20);
	EXPECT_EQ(model->FindLastFrame(FName("walk")), 30);
	EXPECT_EQ(model->FindFramerate(FName("walk")), 10.0);
	EXPECT_EQ(model->FindFirstFrame(FName("wal")), -1);
	EXPECT_EQ(dynamic_cast<IQMModel*>(model)->GetMeshes()[0].Skin, LoadSkin("i/", "skin.png"));
}

TEST_F(ModelTest, IQMVertexArraysAndDraw)
{
	Mount({{"m.iqm", models::IQM(Skeleton()).data}});
	auto* model = dynamic_cast<IQMModel*>(Model(FindModel("", "m.iqm")));
	ASSERT_NE(model, nullptr);
	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(renderer.Take(), Calls{"CreateVertexBuffer 1 1"});
	const std::vector<FModelVertex> vertices = Vertices();
	ASSERT_EQ(vertices.size(), 3u);
	EXPECT_EQ(vertices[2].z, 1.0f) << "the file's y is the depth";
	EXPECT_EQ(UnpackNormal(vertices[0].packedNormal), (std::array<int, 3>{0, 0, 511}));
	EXPECT_EQ(vertices[1].u, 0.5f);
	EXPECT_EQ((std::array<int, 4>{vertices[0].boneweight[0], vertices[0].boneweight[1], vertices[0].boneweight[2],
				  vertices[0].boneweight[3]}),
		(std::array<int, 4>{127, 255, 0, 0}))
		<< "float weights scale, clamp and truncate";
	EXPECT_EQ(vertices[0].boneselector[1], 1);
	EXPECT_EQ(Indices(), (std::vector<uint32_t>{0, 1, 2}));

	model->RenderFrame(&renderer, AnySkin(), 0, 0, 0, FTranslationID(), nullptr, 4);
	EXPECT_EQ(renderer.Take(), (Calls{"SetupFrame 0 0 3 4", "SetMaterial 0 0", "DrawElements 3 0"}));
}

TEST_F(ModelTest, IQMUnsupportedVertexFormatDrawsNothing)
{
	models::IQMLayout layout = Skeleton();
	layout.positionFormat = 3;
	Mount({{"m.iqm", models::IQM(layout).data}});
	auto* model = dynamic_cast<IQMModel*>(Model(FindModel("", "m.iqm")));
	ASSERT_NE(model, nullptr);
	PrintCapture printed;
	model->BuildVertexBuffer(&renderer);
	EXPECT_EQ(printed.Take(), "Unsupported IQM_POSITION vertex format\n");
	EXPECT_TRUE(model->Unusable());
	EXPECT_EQ(model->GetVertexBuffer(0), nullptr);
	model->RenderFrame(&renderer, AnySkin(), 0, 0, 0, FTranslationID(), nullptr, 4);
	EXPECT_EQ(renderer.Take(), Calls{});
}

TEST(IQMBlendTest, RotationsBlendTheShortWay)
{
	TRS a, b;
	a.rotation = {0, 0, 0, 1};
	// The same rotation written with the opposite sign.
	b.rotation = {0, 0, 0, -1};
	a.translation = {0, 0, 0};
	b.translation = {2, 4, 6};
	const TRS half = IQMModel::InterpolateBone(a, b, 0.5f, 0.5f);
	EXPECT_FLOAT_EQ(std::fabs(half.rotation.W), 1.0f) << "no collapse through zero";
	EXPECT_FLOAT_EQ(half.translation.Y, 2.0f);
	// A quarter turn about z and its negation blend to the quarter turn.
	const float s = std::sqrt(0.5f);
	a.rotation = {0, 0, s, s};
	b.rotation = {0, 0, -s, -s};
	const TRS same = IQMModel::InterpolateBone(a, b, 0.25f, 0.75f);
	EXPECT_NEAR(std::fabs(same.rotation.Z), s, 1e-6f);
	EXPECT_NEAR(same.rotation.Z * same.rotation.W, 0.5f, 1e-6f);
}

TEST_F(ModelTest, IQMBonesHoldTheBindPoseWithoutFrames)
{
	models::IQMLayout layout = Skeleton();
	layout.numFrames = 0;
	layout.anims.clear();
	layout.joints[1].rotate = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
	Mount({{"m.iqm", models::IQM(layout).data}});
	auto* model = dynamic_cast<IQMModel*>(Model(FindModel("", "m.iqm")));
	ASSERT_NE(model, nullptr);
	const TArray<TRS>* transforms = model->AttachAnimationData();
	ASSERT_EQ(transforms->Size(), 2u);
	EXPECT_EQ((*transforms)[1].translation.X, 1.0f);
	EXPECT_NEAR((*transforms)[1].rotation.Z, std::sqrt(0.5f), 1e-6f);
	// Blending the bind pose with itself gives identity bone matrices: the
	// bind pose undoes its inverse.
	ModelAnimFrameInterp to;
	to.frame1 = 0;
	to.frame2 = 0;
	to.inter = 0.5f;
	const TArray<VSMatrix>* bones = model->CalculateBones(ModelAnimFrame(), to, 0, nullptr);
	ASSERT_NE(bones, nullptr);
	ASSERT_EQ(bones->Size(), 2u);
	for (const VSMatrix& bone : *bones)
	{
		for (int i = 0; i < 16; i++)
		{
			EXPECT_NEAR(bone[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
		}
	}
}

TEST_F(ModelTest, IQMBlendsFourFrames)
{
	Mount({{"m.iqm", models::IQM(Skeleton()).data}});
	auto* model = dynamic_cast<IQMModel*>(Model(FindModel("", "m.iqm")));
	ASSERT_NE(model, nullptr);
	const TArray<TRS>& frames = *model->AttachAnimationData();
	ASSERT_EQ(frames.Size(), 4u);
	const float step = frames[2].translation.X - frames[0].translation.X;
	EXPECT_GT(step, 0.0f) << "frame 1 moves along x";
	// From frames (0 -> 1 at 0.5) to frames (1 -> 0 at 0.25), halfway.
	ModelAnimFrameInterp from;
	from.frame1 = 0;
	from.frame2 = 1;
	from.inter = 0.5f;
	ModelAnimFrameInterp to;
	to.frame1 = 1;
	to.frame2 = 0;
	to.inter = 0.25f;
	const ModelAnimFrame blended = model->PrecalculateFrame(ModelAnimFrame(from), to, 0.5f, nullptr);
	ASSERT_TRUE(std::holds_alternative<ModelAnimFramePrecalculatedIQM>(blended));
	const TRS& root = std::get<ModelAnimFramePrecalculatedIQM>(blended).precalcBones[0];
	// prev = lerp(f0, f1, 0.5) = 0.5 step; next = lerp(f1, f0, 0.25) = 0.75 step.
	EXPECT_NEAR(root.translation.X - frames[0].translation.X, 0.625f * step, 1e-5f);
	// Carrying on from the precalculated pose gives the same kind of blend.
	const ModelAnimFrame again = model->PrecalculateFrame(blended, to, 1.0f, nullptr);
	EXPECT_NEAR(std::get<ModelAnimFramePrecalculatedIQM>(again).precalcBones[0].translation.X - frames[0].translation.X,
		0.75f * step, 1e-5f);
	// Frames past the data are clamped for bones.
	to.frame1 = 50;
	to.frame2 = 60;
	EXPECT_NE(model->CalculateBones(ModelAnimFrame(), to, 0, nullptr), nullptr);
}

} // namespace
