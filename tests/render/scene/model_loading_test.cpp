// The model list: format sniffing, reuse by name, skins found under another
// extension, buffers rebuilt after a flush, the vertex record and its buffer,
// and damaged files of every format refused without a read outside them.

#include "render/scene/model_fixture.h"

#include <cstddef>

#include "support/print_capture.h"
#include "utility/engine_errors.h"

namespace
{

using namespace scenetest;
namespace models = testsupport::models;

TEST(ModelVertexTest, LayoutAndNormalPacking)
{
	EXPECT_EQ(sizeof(FModelVertex), 44u);
	EXPECT_EQ(offsetof(FModelVertex, packedNormal), 20u);
	EXPECT_EQ(offsetof(FModelVertex, lu), 24u);
	EXPECT_EQ(offsetof(FModelVertex, boneselector), 36u);
	EXPECT_EQ(offsetof(FModelVertex, boneweight), 40u);
	struct Case
	{
		float x, y, z;
		std::array<int, 3> packed;
	};
	const Case cases[] = {
		{1, 0, 0, {511, 0, 0}},        // 512 clamps to 511
		{-1, 0.5f, 0, {-512, 256, 0}}, // -512 stays
		{0, -0.0019f, 2, {0, 0, 511}}, // -0.97 truncates toward zero
		{0.99f, -0.999f, -3, {506, -511, -512}},
	};
	for (const Case& c : cases)
	{
		const uint32_t packed = FModelVertex::PackNormal(c.x, c.y, c.z);
		EXPECT_EQ(UnpackNormal(packed), c.packed) << c.x << " " << c.y << " " << c.z;
		EXPECT_EQ(packed >> 30, 0u) << "the top bits stay clear";
	}
}

TEST_F(ModelTest, VertexBufferFormatAndLocks)
{
	FModelVertexBuffer indexed(true, false);
	auto* vertices = dynamic_cast<RecordingBuffer*>(indexed.vertexBuffer);
	ASSERT_NE(vertices, nullptr);
	EXPECT_EQ(vertices->formatBindings, 2);
	ASSERT_EQ(vertices->format.size(), 8u);
	const std::vector<std::array<int, 4>> expected = {{0, 0, 1, 0}, {0, 1, 2, 12}, {0, 4, 5, 20}, {0, 6, 1, 24},
		{0, 8, 6, 36}, {0, 7, 4, 40}, {1, 3, 1, 0}, {1, 5, 5, 20}};
	for (size_t i = 0; i < expected.size(); i++)
	{
		const FVertexBufferAttribute& a = vertices->format[i];
		EXPECT_EQ((std::array<int, 4>{a.binding, a.location, a.format, a.offset}), expected[i]) << i;
	}
	ASSERT_NE(indexed.LockVertexBuffer(3), nullptr);
	EXPECT_EQ(vertices->bytes.size(), 3 * 44u);
	ASSERT_NE(indexed.LockIndexBuffer(5), nullptr);
	EXPECT_EQ(dynamic_cast<RecordingBuffer*>(indexed.indexBuffer)->bytes.size(), 20u);

	FModelVertexBuffer plain(false, true);
	EXPECT_EQ(plain.indexBuffer, nullptr);
	EXPECT_EQ(plain.LockIndexBuffer(4), nullptr);
	plain.UnlockIndexBuffer();
}

TEST_F(ModelTest, FindModelSniffsReusesAndReports)
{
	models::FrameModel frames;
	const std::vector<uint8_t> md2 = models::MD2(frames).data;
	Mount({{"models/Thing.md2", md2}, {"models/x_d.3d", models::UE1Data(3, {{{0, 1, 2}}}).data},
		{"models/MODEL.OBJ", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")}, {"models/tiny.md3", Text("ID")},
		{"models/renamed.txt", md2}});
	PrintCapture printed;
	const int first = FindModel("models/", "Thing.md2");
	ASSERT_GE(first, 0) << printed.Take();
	EXPECT_EQ(FindModel("MODELS/", "thing.MD2"), first) << "the list is searched ignoring case";
	EXPECT_EQ(ModelList.Size(), 1u);
	EXPECT_STREQ(Model(first)->fullName.GetChars(), "models/Thing.md2");
	EXPECT_STREQ(Model(first)->path.GetChars(), "models/");
	EXPECT_STREQ(Model(first)->fileName.GetChars(), "Thing.md2");
	EXPECT_NE(dynamic_cast<FMD2Model*>(Model(FindModel("models/", "renamed.txt"))), nullptr) << "found by its magic";

	printed.Take();
	EXPECT_EQ(FindModel("models/", "x_d.3d"), -1);
	EXPECT_EQ(FindModel("models/", "MODEL.OBJ"), -1) << "only a lower-case .obj is text";
	EXPECT_EQ(FindModel("models/", "tiny.md3"), -1) << "too short for a magic";
	EXPECT_EQ(FindModel("models/", "missing.md2"), -1);
	EXPECT_EQ(printed.Take(),
		"LoadModel: Unknown model format in 'models/x_d.3d'\n"
		"LoadModel: Unknown model format in 'models/MODEL.OBJ'\n"
		"LoadModel: Unknown model format in 'models/tiny.md3'\n"
		"FindModel: 'models/missing.md2' not found\n");
	EXPECT_EQ(ModelList.Size(), 2u);
}

// Scripts that change an actor's models, and savegames that name them, find
// a model by its path and file name and name a loaded one by them again.
TEST_F(ModelTest, ActorsFindModelsAndSkinsThroughTheScene)
{
	models::FrameModel frames;
	Mount({{"models/Thing.md2", models::MD2(frames).data}, {"skins/a.png", TinyPicture()}});
	const int index = FindModel("models/", "Thing.md2");
	ASSERT_GE(index, 0);
	FString path, file;
	ASSERT_TRUE(ModelIdentity(index, &path, &file));
	EXPECT_STREQ(path.GetChars(), "models/");
	EXPECT_STREQ(file.GetChars(), "Thing.md2");
	EXPECT_EQ(FindModel(path.GetChars(), file.GetChars()), index) << "the names find the model again";
	EXPECT_FALSE(ModelIdentity(index + 1, &path, &file));
	EXPECT_FALSE(ModelIdentity(-1, &path, &file));
	EXPECT_GT(LoadSkin("skins/", "a.png").GetIndex(), 0);
	EXPECT_FALSE(LoadSkin("skins/", "none.png").isValid()) << "no skin";
}

TEST_F(ModelTest, LoadSkinTriesOtherExtensionsNewestFirst)
{
	Mount({{{"skins/a.png", TinyPicture()}, {"skins/b.tga", TinyPicture()}, {"skins/c.pcx", TinyPicture()}},
		{{"skins/a.tga", TinyPicture()}, {"skins/b.png", TinyPicture()}}});
	auto lumpOf = [](FTextureID id) {
		FGameTexture* texture = TexMan.GetGameTexture(id);
		return texture != nullptr ? fileSystem.GetFileFullName(texture->GetTexture()->GetSourceLump(), false) : "";
	};
	EXPECT_STREQ(lumpOf(LoadSkin("skins/", "a.bmp")), "skins/a.tga") << "the later archive wins";
	EXPECT_STREQ(lumpOf(LoadSkin("skins/", "b.bmp")), "skins/b.png");
	EXPECT_STREQ(lumpOf(LoadSkin("skins/", "c")), "skins/c.pcx") << "a name without extension";
	EXPECT_STREQ(lumpOf(LoadSkin("", "skins/c.pcx")), "skins/c.pcx");
	EXPECT_FALSE(LoadSkin("skins/", "none.png").isValid());
	EXPECT_FALSE(LoadSkin("skins.d/", "a").isValid()) << "a dot in the folder is no extension";
}

TEST_F(ModelTest, FlushedModelsRebuildTheirBuffers)
{
	models::FrameModel frames;
	Mount({{"a.md2", models::MD2(frames).data}, {"b.obj", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")}});
	std::vector<FModel*> loaded = {Model(FindModel("", "a.md2")), Model(FindModel("", "b.obj"))};
	for (FModel* model : loaded)
	{
		ASSERT_NE(model, nullptr);
		model->BuildVertexBuffer(&renderer);
		model->BuildVertexBuffer(&renderer);
	}
	EXPECT_EQ(renderer.Take().size(), 2u) << "a built model builds no second buffer";
	const int deletedBefore = device.log.Count("delete");
	FlushModels();
	EXPECT_EQ(device.log.Count("delete"), deletedBefore + 2);
	for (FModel* model : loaded)
	{
		EXPECT_EQ(model->GetVertexBuffer(0), nullptr);
		model->BuildVertexBuffer(&renderer);
		EXPECT_NE(model->GetVertexBuffer(0), nullptr);
	}
	EXPECT_EQ(renderer.Take(), (Calls{"CreateVertexBuffer 0 1", "CreateVertexBuffer 0 1"}));
}

// One valid file of every format.
std::vector<std::pair<std::string, std::vector<uint8_t>>> EveryFormat()
{
	models::FrameModel frames;
	frames.numFrames = 2;
	frames.skins = {"skin.png"};
	models::IQMLayout iqm;
	iqm.joints = {{"root"}, {"arm", 0, {1, 0, 0}}};
	iqm.anims = {{"walk", 0, 2}};
	iqm.numFrames = 2;
	iqm.floatWeights = true;
	models::KVXLevel level = models::SingleVoxel();
	return {{"m.md2", models::MD2(frames).data}, {"m.dmd", models::DMD(frames).data},
		{"m.md3", models::MD3({{{"a.png"}, 3, {{0, 1, 2}}}, {{}, 4, {{0, 1, 2}, {1, 2, 3}}}}, {"one", "two"}).data},
		{"m.obj", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\ns 1\nf 1/1/1 2/1 3 4\n")},
		{"m_d.3d", models::UE1Data(3, {{{0, 1, 2}}, {{2, 1, 0}, 0x20, 1}}).data},
		{"m_a.3d", models::UE1AnimPacked(3, {1, 2, 3, 4, 5, 6}).data}, {"m.iqm", models::IQM(iqm).data},
		{"m.kvx", models::KVX({level, level}).data}};
}

// Loads, builds and draws the file when it is accepted.
void Exercise(ModelTest* test, RecordingModelRenderer& renderer, const std::string& name)
{
	(void)test;
	int index = -1;
	try
	{
		index = FindModel("", name.c_str());
	}
	catch (const CRecoverableError&)
	{
		// The text formats report a truncated file through the scanner.
	}
	if (index < 0) return;
	FModel* model = ModelList[unsigned(index)];
	model->BuildVertexBuffer(&renderer);
	model->RenderFrame(&renderer, TexMan.GetGameTexture(FTextureID(1)), 0, 1, 0.5, FTranslationID(), nullptr, -1);
	ModelAnimFrameInterp to;
	to.frame1 = 0;
	to.frame2 = 1;
	to.inter = 0.5f;
	model->CalculateBones(ModelAnimFrame(), to, 0.5f, nullptr);
	model->FindFrame("frame1");
	ClearModelList();
}

TEST_F(ModelTest, EveryPrefixOfEveryFormatLoadsOrIsRefused)
{
	PrintCapture printed;
	for (const auto& [name, bytes] : EveryFormat())
	{
		// The whole file loads.
		Mount(EveryFormat());
		EXPECT_GE(FindModel("", name.c_str()), 0) << name << "\n" << printed.Take();
		ClearModelList();
		for (size_t length = 0; length < bytes.size(); length += 1 + length / 64)
		{
			std::vector<Member> members = EveryFormat();
			for (Member& member : members)
			{
				if (member.first == name) member.second.resize(length);
			}
			Mount(members);
			SCOPED_TRACE(name + " cut to " + std::to_string(length));
			Exercise(this, renderer, name);
		}
	}
	renderer.Take();
}

TEST_F(ModelTest, LyingIndicesAreRefusedAsCorrupt)
{
	models::FrameModel badNormal;
	badNormal.normal = 200;
	models::FrameModel badTriangle;
	badTriangle.triangles = {{0, 1, 3, 0, 1, 2}};
	models::FrameModel badTexCoord;
	badTexCoord.triangles = {{0, 1, 2, 0, 1, -1}};
	models::FrameModel manyLevels;
	manyLevels.extraLevels = {1, 1, 1, 1};
	models::Bytes longChunk = models::DMD(models::FrameModel());
	longChunk.put32(16, 4000);
	models::Bytes farSurface = models::MD3({{{}, 3, {{0, 1, 2}}}}, {"a"});
	farSurface.put32(100, 1 << 30);
	models::Bytes badTriangleMD3 = models::MD3({{{}, 3, {{0, 1, 3}}}}, {"a"});
	// Five frames declared, one stored.
	models::Bytes shortAnim = models::UE1AnimPacked(3, {1, 2, 3});
	shortAnim.data[0] = 5;
	models::IQMLayout childFirst;
	childFirst.joints = {{"arm", 1}, {"root"}};
	models::IQMLayout badBlend;
	badBlend.joints = {{"root"}};
	badBlend.blendIndexes = {0, 1, 0, 0};
	Mount({{"normal.md2", models::MD2(badNormal).data}, {"triangle.md2", models::MD2(badTriangle).data},
		{"texcoord.md2", models::MD2(badTexCoord).data}, {"levels.dmd", models::DMD(manyLevels).data},
		{"chunk.dmd", longChunk.data}, {"surface.md3", farSurface.data}, {"triangle.md3", badTriangleMD3.data},
		{"f.obj", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n")},
		{"zero.obj", Text("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n")},
		{"short_d.3d", models::UE1Data(3, {{{0, 1, 2}}}).data}, {"short_a.3d", shortAnim.data},
		{"index_d.3d", models::UE1Data(3, {{{0, 1, 3}}}).data}, {"index_a.3d", models::UE1AnimPacked(3, {1, 2, 3}).data},
		{"parent.iqm", models::IQM(childFirst).data}, {"blend.iqm", models::IQM(badBlend).data}});
	PrintCapture printed;
	for (const char* name : {"normal.md2", "triangle.md2", "texcoord.md2", "levels.dmd", "chunk.dmd", "surface.md3",
			 "triangle.md3", "f.obj", "zero.obj", "short_a.3d", "index_d.3d", "parent.iqm", "blend.iqm"})
	{
		EXPECT_EQ(FindModel("", name), -1) << name;
		EXPECT_EQ(printed.Take(), std::string("LoadModel: Model '") + name + "' is corrupt\n") << name;
	}
	EXPECT_EQ(ModelList.Size(), 0u);
}

} // namespace
