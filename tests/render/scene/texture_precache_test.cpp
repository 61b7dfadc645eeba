// The precache of a new level's textures: the hardware textures the old
// level left that this one does not use are freed, used ones kept, sprites
// keep the translations their classes are drawn with, a sky box's faces
// count as flats, models keep their skins and buffers while a class of the
// level draws them, and only with "gl_precache" is anything made ahead.

#include "support/actor_fixtures.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "render/scene/level_render_data.h"
#include "render/scene/model_fixture.h"
#include "models/models.h"
#include "render/scene/recording_backend.h"
#include "render/scene/sprite_definitions.h"
#include "support/model_writer.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/hardware_texture.h"
#include "textures/image.h"
#include "textures/material.h"
#include "textures/palette.h"
#include "textures/textures.h"
#include "world/sprites.h"
#include "world/states.h"
#include "console/printf.h"
#include "render/scene/hardware_settings.h"

namespace
{

int hardwareMade = 0;
int hardwareDeleted = 0;

class CountedHardwareTexture : public IHardwareTexture
{
public:
	~CountedHardwareTexture() override { hardwareDeleted++; }
};

IHardwareTexture* MakeCounted(int)
{
	hardwareMade++;
	return new CountedHardwareTexture;
}

class PlainImage : public FImageSource
{
public:
	PlainImage()
	{
		Width = 8;
		Height = 8;
	}
};

class PrecacheDevice : public scenetest::RecordingFrameBuffer
{
public:
	void PrecacheMaterial(FMaterial* material, int translation) override
	{
		precached.push_back({ material != nullptr ? material->Source()->GetName().GetChars() : "", translation });
	}
	void StartPrecaching() override { started++; }
	FRenderState* RenderState() override { return &state; }

	std::vector<std::pair<std::string, int>> precached;
	int started = 0;
	scenetest::RecordingRenderState state;
};

class TexturePrecacheTest : public testsupport::ActorFixture
{
protected:
	void SetUp() override
	{
		ActorFixture::SetUp();
		TexMan.Init();
		ResetSpriteTable();
		SpriteFrameRecords.Clear();
		GPalette.Init(TTABLE_Count, nullptr);
		savedHooks = TextureBackendHooks;
		TextureBackendHooks.CreateHardwareTexture = MakeCounted;
		savedDevice = activeFrameBuffer;
		activeFrameBuffer = &device;
		savedPrecache = gl_precache;
		savedDeveloper = developer;
		hardwareMade = hardwareDeleted = 0;
	}

	void TearDown() override
	{
		gl_precache = savedPrecache;
		developer = savedDeveloper;
		activeFrameBuffer = savedDevice;
		TexMan.Init();
		TextureBackendHooks = savedHooks;
		SpriteFrameRecords.Clear();
		ResetSpriteTable();
		ActorFixture::TearDown();
	}

	FTextureID Add(const char* name, ETextureType use)
	{
		return TexMan.AddGameTexture(std::make_unique<FGameTexture>(CreateImageTexture(new PlainImage), name, use));
	}

	FTexture* Base(FTextureID id) { return TexMan.GetGameTexture(id)->GetTexture(); }

	// A hardware texture in the slot, as an earlier level's drawing left it.
	IHardwareTexture* Upload(FTextureID id, int translation, int scaleFlags)
	{
		IHardwareTexture*& slot = Base(id)->HardwareTextures.GetSlot(translation, scaleFlags).Texture;
		slot = new CountedHardwareTexture;
		return slot;
	}

	IHardwareTexture* Slot(FTextureID id, int translation, int scaleFlags)
	{
		return Base(id)->HardwareTextures.GetSlot(translation, scaleFlags).Texture;
	}

	TArray<uint8_t> Hits(std::initializer_list<std::pair<FTextureID, uint8_t>> marks)
	{
		TArray<uint8_t> hits;
		hits.Resize(unsigned(TexMan.NumTextures()));
		for (uint8_t& hit : hits) hit = 0;
		for (const auto& mark : marks) hits[unsigned(mark.first.GetIndex())] |= mark.second;
		return hits;
	}

	// A translation table of its own colours; its id.
	int Translation()
	{
		FRemapTable remap;
		remap.MakeIdentity();
		remap.IndexMap[1] = 2;
		remap.TargetColors[1] = PalEntry(255, 1, 2, 3);
		return GPalette.AddTranslation(TTABLE_LevelScript, &remap).index();
	}

	PrecacheDevice device;
	TextureBackendCallbacks savedHooks;
	DFrameBuffer* savedDevice = nullptr;
	bool savedPrecache = false;
	int savedDeveloper = 0;
};

TEST_F(TexturePrecacheTest, WithoutPrecachingUnusedTexturesAreFreedAndNothingIsMade)
{
	gl_precache = false;
	const FTextureID wall = Add("WALL", TexUse_Wall);
	const FTextureID flat = Add("FLAT", TexUse_Flat);
	const FTextureID gone = Add("GONE", TexUse_Wall);
	const FTextureID notYet = Add("NOTYET", TexUse_Wall);
	const int translation = Translation();
	IHardwareTexture* wallTexture = Upload(wall, 0, 0);
	Upload(wall, translation, 0);
	IHardwareTexture* flatTexture = Upload(flat, 0, 0);
	Upload(gone, 0, 0);
	Upload(gone, 0, TexBuf_Expand);

	hw_PrecacheTexture(Hits({ { wall, 1 }, { flat, 2 }, { notYet, 1 } }), {});

	EXPECT_EQ(Slot(wall, 0, 0), wallTexture);
	EXPECT_EQ(Slot(flat, 0, 0), flatTexture);
	EXPECT_EQ(Slot(gone, 0, 0), nullptr);
	EXPECT_EQ(Slot(gone, 0, TexBuf_Expand), nullptr);
	EXPECT_EQ(Base(wall)->HardwareTextures.ListSize(), 0u) << "the translated form no one draws is gone";
	EXPECT_EQ(hardwareDeleted, 3);
	EXPECT_EQ(hardwareMade, 0);
	EXPECT_EQ(Slot(notYet, 0, 0), nullptr) << "nothing is made ahead";
	EXPECT_TRUE(device.precached.empty());
	EXPECT_EQ(device.started, 1);
}

TEST_F(TexturePrecacheTest, SpritesKeepTheTranslationsTheirClassesUse)
{
	const int troo = GetSpriteIndex("TROO");
	const FTextureID frame = Add("TROOA0", TexUse_Sprite);
	R_InitSpriteDefs();
	ASSERT_EQ(SpriteDefinitions[unsigned(troo)].numframes, 1);
	const int translation = Translation();
	ASSERT_NE(FHardwareTextureSlots::TranslationKey(translation), 0);
	PClassActor* imp = Derive("PrecacheImp");
	Defaults(imp)->Translation = uint32_t(translation);
	FState states[2];
	states[0].sprite = troo;
	states[1].sprite = troo;
	SetOwnedStates(imp, states, 2);

	const FMaterial* material = FMaterial::ValidateTexture(TexMan.GetGameTexture(frame), TexBuf_Expand, true);
	ASSERT_NE(material, nullptr);
	const int spriteFlags = material->GetLayerInfo(0).ScaleFlags;
	IHardwareTexture* translated = Upload(frame, translation, spriteFlags);
	Upload(frame, 0, spriteFlags);
	Upload(frame, 0, 0);
	TArray<PClass*> classes;
	classes.Push(imp);

	for (const bool precache : { false, true })
	{
		gl_precache = precache;
		device.precached.clear();
		hw_PrecacheTexture(Hits({}), classes);

		EXPECT_EQ(Slot(frame, translation, spriteFlags), translated) << precache;
		EXPECT_EQ(Slot(frame, 0, spriteFlags), nullptr) << precache;
		EXPECT_EQ(Slot(frame, 0, 0), nullptr) << precache;
		EXPECT_EQ(hardwareDeleted, 2) << precache;
		using Calls = std::vector<std::pair<std::string, int>>;
		const Calls expected = precache ? Calls { { "TROOA0", translation } } : Calls {};
		EXPECT_EQ(device.precached, expected) << "only the translation the class uses";
	}
	SetOwnedStates(imp, nullptr, 0);
}

TEST_F(TexturePrecacheTest, ASkyBoxInTheSkyMakesItsFacesFlats)
{
	gl_precache = false;
	std::vector<FTextureID> faces;
	for (int i = 0; i < 6; i++)
	{
		faces.push_back(Add(("FACE" + std::to_string(i)).c_str(), TexUse_Wall));
	}
	auto* box = new FSkyBox("");
	for (int i = 0; i < 6; i++)
	{
		box->FaceTextures[i] = TexMan.GetGameTexture(faces[size_t(i)]);
	}
	const FTextureID sky = TexMan.AddGameTexture(std::make_unique<FGameTexture>(box, "BOX", TexUse_Override));
	std::vector<IHardwareTexture*> kept;
	for (const FTextureID face : faces) kept.push_back(Upload(face, 0, 0));

	hw_PrecacheTexture(Hits({ { sky, 4 } }), {});
	for (size_t i = 0; i < faces.size(); i++)
	{
		EXPECT_EQ(Slot(faces[i], 0, 0), kept[i]) << i;
	}
	EXPECT_EQ(hardwareDeleted, 0);

	// Named by a wall instead of the sky, the box's faces are not needed.
	hw_PrecacheTexture(Hits({ { sky, 1 } }), {});
	EXPECT_EQ(hardwareDeleted, 6);
}

TEST_F(TexturePrecacheTest, PrecachingMakesWhatTheLevelUsesAndSaysHowLong)
{
	gl_precache = true;
	developer = 3;
	const FTextureID wall = Add("WALL", TexUse_Wall);
	const FTextureID flat = Add("FLAT", TexUse_Flat);
	Add("UNUSED", TexUse_Wall);
	PrintCapture printed;
	hw_PrecacheTexture(Hits({ { wall, 1 }, { flat, 2 } }), {});

	const std::vector<std::pair<std::string, int>> expected = { { "FLAT", 0 }, { "WALL", 0 } };
	EXPECT_EQ(device.precached, expected) << "from the last texture down";
	EXPECT_NE(printed.Take().find("Textures precached in "), std::string::npos);
}

// A class of the level whose frame is drawn as a model keeps the model's
// skin and buffer; a model no class of the level draws gives its buffer back.
TEST_F(TexturePrecacheTest, ModelsOfTheLevelsClassesKeepTheirSkinsAndBuffers)
{
	namespace models = testsupport::models;
	const int troo = GetSpriteIndex("TROO");
	PClassActor* marine = Derive("PrecacheMarine");
	Derive("PrecacheStranger");
	const std::vector<uint8_t> md3 = models::MD3({ { {}, 3, { { 0, 1, 2 } } } }, { "idle" }).data;
	testsupport::TempDir dir;
	testsupport::ZipBuilder zip;
	zip.member("models/used.md3", md3);
	zip.member("models/unused.md3", md3);
	zip.member("models/skin.png", scenetest::TinyPicture());
	zip.member("modeldef.txt", scenetest::Text(R"(
model PrecacheMarine { model 0 "models/used.md3" skin 0 "models/skin.png" frame TROO A 0 "idle" }
model PrecacheStranger { model 0 "models/unused.md3" frame TROO A 0 "idle" }
)"));
	std::vector<std::string> names = { dir.write("precache.zip", zip.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	InitModels();
	ASSERT_EQ(ModelList.Size(), 2u);
	FSpriteModelFrame* drawn = FindModelFrame(marine, troo, 0, false);
	ASSERT_NE(drawn, nullptr);
	FModel* used = ModelList[unsigned(drawn->modelIDs[0])];
	FModel* unused = ModelList[unsigned(1 - drawn->modelIDs[0])];
	scenetest::RecordingModelRenderer renderer;
	used->BuildVertexBuffer(&renderer);
	unused->BuildVertexBuffer(&renderer);
	ASSERT_NE(unused->GetVertexBuffer(0), nullptr);
	FState states[1];
	states[0].sprite = troo;
	SetOwnedStates(marine, states, 1);
	TArray<PClass*> classes;
	classes.Push(marine);

	gl_precache = true;
	hw_PrecacheTexture(Hits({}), classes);
	EXPECT_EQ(unused->GetVertexBuffer(0), nullptr);
	EXPECT_NE(used->GetVertexBuffer(0), nullptr);
	const std::string skin = TexMan.GetGameTexture(drawn->skinIDs[0])->GetName().GetChars();
	EXPECT_NE(std::find(device.precached.begin(), device.precached.end(), std::make_pair(skin, 0)),
		device.precached.end())
		<< "the skin is made with the level's textures";

	// Once the buffer is gone, precaching builds it again.
	used->DestroyVertexBuffer();
	hw_PrecacheTexture(Hits({}), classes);
	EXPECT_NE(used->GetVertexBuffer(0), nullptr);

	SetOwnedStates(marine, nullptr, 0);
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	InitModels();
}

}
