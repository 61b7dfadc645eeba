// The actor's savegame form: only what differs from the class defaults is
// written, under the stored format's keys (misspellings included); a load
// starts from the defaults, takes what it finds and rebuilds the rest.

#include "missile_world.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "level/game_serializer.h"
#include "support/print_capture.h"
#include "world/skins.h"
#include "support/player_settings.h"
#include "world/light_defaults.h"
#include "world/state_labels.h"

namespace
{

class ActorSerializationTest : public missiletest::MissileWorld
{
protected:
	std::string Write(AActor* actor)
	{
		FDoomSerializer writer(level);
		writer.OpenWriter();
		actor->Serialize(writer);
		return writer.GetOutput();
	}

	// A fresh actor of the class as a savegame load makes it, read from the
	// text and finished as the load finishes it.
	AActor* Read(PClassActor* cls, const std::string& json)
	{
		auto* actor = static_cast<AActor*>(cls->CreateNew());
		actor->Level = level;
		level->Thinkers.Link(actor, StatnumDefault);
		std::string text = json;
		FDoomSerializer reader(level);
		EXPECT_TRUE(reader.OpenReader(text.data(), text.size())) << json;
		reader.ReadObjects(false);
		actor->Serialize(reader);
		reader.Close();
		actor->PostSerialize();
		return actor;
	}

	static bool HasKey(const std::string& json, const char* key)
	{
		return json.find(std::string("\"") + key + "\"") != std::string::npos;
	}
};

} // namespace

TEST_F(ActorSerializationTest, OnlyWhatDiffersFromTheDefaultsIsWritten)
{
	PClassActor* cls = Monster("Keeper");
	AActor* actor = SpawnAt(cls, 100);
	const std::string json = Write(actor);
	for (const char* key : { "pos", "sector", "unmorphtime", "morphflags", "premorphproperties" })
	{
		EXPECT_TRUE(HasKey(json, key)) << key << " in " << json;
	}
	for (const char* key : { "health", "radius", "height", "speed", "mass", "paimsound", "gravity", "alpha", "damagefactor" })
	{
		EXPECT_FALSE(HasKey(json, key)) << key << " in " << json;
	}

	// Changed fields come back; the default ones stay as the class has them.
	actor->health = 7;
	actor->PainSound = see;
	actor->Vel = TVector3<double>(1, 2, 3);
	const std::string changed = Write(actor);
	EXPECT_TRUE(HasKey(changed, "paimsound")) << "the stored key keeps its old spelling";
	AActor* copy = Read(cls, changed);
	EXPECT_EQ(copy->pos, actor->pos);
	EXPECT_EQ(copy->Sector, actor->Sector);
	EXPECT_EQ(copy->health, 7);
	EXPECT_EQ(copy->PainSound, see);
	EXPECT_EQ(copy->Vel, actor->Vel);
	EXPECT_EQ(copy->radius, Defaults(cls)->radius);
	EXPECT_EQ(copy->Prev, copy->pos) << "a loaded actor interpolates from where it was loaded";
	EXPECT_EQ(copy->Sector, level->PointInSubsector(copy->pos.X, copy->pos.Y)->sector) << "linked into its sector again";
}

TEST_F(ActorSerializationTest, MisspeltOverlongAndOutOfRangeKeysOfOutsideSavegames)
{
	PClassActor* cls = Monster("Reader");
	// "painsound" is not the stored key: it is ignored. A position of five
	// numbers gives its first three.
	AActor* copy = Read(cls, "{\"painsound\":\"test/see\",\"pos\":[10,20,0,4,5],\"sector\":0}");
	EXPECT_EQ(copy->PainSound, Defaults(cls)->PainSound);
	EXPECT_EQ(copy->pos, TVector3<double>(10, 20, 0));
	EXPECT_EQ(copy->Sector, &level->sectors[0]);

	// A sector the level does not have is reported, and the actor is linked
	// where it stands.
	PrintCapture capture;
	AActor* stray = Read(cls, "{\"pos\":[30,40,0],\"sector\":999}");
	EXPECT_NE(capture.Take().find("sector"), std::string::npos);
	EXPECT_EQ(stray->Sector, level->PointInSubsector(30, 40)->sector);
}

namespace
{

// Reads an object's own keys from text as a savegame load does.
template<class T>
void ReadInto(FLevelLocals* level, T* object, const std::string& json)
{
	std::string text = json;
	FDoomSerializer reader(level);
	ASSERT_TRUE(reader.OpenReader(text.data(), text.size())) << json;
	object->Serialize(reader);
	reader.Close();
}

template<class T>
std::string WriteOf(FLevelLocals* level, T* object)
{
	FDoomSerializer writer(level);
	writer.OpenWriter();
	object->Serialize(writer);
	return writer.GetOutput();
}

} // namespace

TEST_F(ActorSerializationTest, ScriptLightsCameraOffsetsAndModelDataComeBack)
{
	PClassActor* cls = Monster("Lit");
	AActor* actor = SpawnAt(cls, 100);
	auto* light = new FLightDefaults();
	light->Name = FName("torch");
	light->Args[0] = 255;
	light->Args[3] = 64;
	light->Offset = TVector3<double>(1, 2, 3);
	light->Type = PulseLight;
	light->Attenuate = 1;
	light->Swapped = true;
	light->Pitch = -20;
	actor->userlights.Push(light);
	actor->LightLevel = 5;
	const std::string json = Write(actor);
	EXPECT_TRUE(HasKey(json, "userlights")) << json;
	EXPECT_LT(json.find("\"lightlevel\""), json.find("\"userlights\"")) << "stored after the light level";
	AActor* copy = Read(cls, json);
	ASSERT_EQ(copy->userlights.Size(), 1u);
	const FLightDefaults& back = *copy->userlights[0];
	EXPECT_EQ(back.Name, FName("torch"));
	EXPECT_EQ(back.Args[0], 255);
	EXPECT_EQ(back.Args[3], 64);
	EXPECT_EQ(back.Offset, light->Offset);
	EXPECT_EQ(back.Type, PulseLight);
	EXPECT_EQ(back.Attenuate, 1);
	EXPECT_TRUE(back.Swapped);
	EXPECT_NEAR(back.Pitch, -20, 1e-9);
	// A light type no light has reads as a point light.
	AActor* odd = Read(cls, "{\"pos\":[0,0,0],\"sector\":0,\"userlights\":[{\"name\":\"x\",\"type\":77}]}");
	ASSERT_EQ(odd->userlights.Size(), 1u);
	EXPECT_EQ(odd->userlights[0]->Type, PointLight);

	// A camera offset: up to three numbers and the flags.
	auto* view = Create<DViewPosition>();
	view->Offset = TVector3<double>(4, 5, 6);
	view->Flags = 3;
	const std::string viewJson = WriteOf(level, view);
	auto* viewCopy = Create<DViewPosition>();
	ReadInto(level, viewCopy, viewJson);
	EXPECT_EQ(viewCopy->Offset, view->Offset) << viewJson;
	EXPECT_EQ(viewCopy->Flags, 3);
	ReadInto(level, viewCopy, "{\"offset\":[7,8,9,10],\"flags\":1}");
	EXPECT_EQ(viewCopy->Offset, TVector3<double>(7, 8, 9));

	// Model data: an interpolation frame without values and a model that
	// is no longer loaded.
	struct FrameCase
	{
		const char* json;
		bool interp;
		float inter;
		int frame1, frame2;
	};
	const FrameCase frames[] = {
		{ "{\"prevAnim\":{\"type\":\"interp\"}}", true, -1.f, -1, -1 },
		{ "{\"prevAnim\":{\"type\":\"interp\",\"inter\":0.5,\"frame1\":3,\"frame2\":4}}", true, 0.5f, 3, 4 },
		{ "{\"prevAnim\":{\"type\":\"null\"}}", false, 0, 0, 0 },
		{ "{\"prevAnim\":{}}", false, 0, 0, 0 },
		{ "{\"prevAnim\":{\"firstFrame\":2,\"type\":\"interp\"}}", false, 0, 0, 0 },
	};
	for (const FrameCase& c : frames)
	{
		auto* data = Create<DActorModelData>();
		data->prevAnim = DActorModelData::ModelAnimFrameInterp{ 9.f, 9, 9 };
		ReadInto(level, data, c.json);
		const auto* interp = std::get_if<DActorModelData::ModelAnimFrameInterp>(&data->prevAnim);
		ASSERT_EQ(interp != nullptr, c.interp) << c.json;
		if (interp != nullptr)
		{
			EXPECT_EQ(interp->inter, c.inter) << c.json;
			EXPECT_EQ(interp->frame1, c.frame1) << c.json;
			EXPECT_EQ(interp->frame2, c.frame2) << c.json;
		}
	}
	auto* data = Create<DActorModelData>();
	ReadInto(level, data,
		"{\"models\":[{\"model\":{\"first\":\"models/\",\"second\":\"gone.md3\"}}],\"animationIDs\":[{}],"
		"\"curAnim\":{\"firstFrame\":2,\"lastFrame\":9,\"flags\":0},\"overrideFlagsSet\":4}");
	ASSERT_EQ(data->models.Size(), 1u);
	EXPECT_EQ(data->models[0].modelID, -1) << "a missing model resolves to -1";
	ASSERT_EQ(data->animationIDs.Size(), 1u);
	EXPECT_EQ(data->animationIDs[0].id, -1);
	EXPECT_EQ(data->curAnim.firstFrame, 2);
	EXPECT_EQ(data->curAnim.lastFrame, 9);
	EXPECT_EQ(data->curAnim.flags, 0);
	EXPECT_EQ(data->overrideFlagsSet, 4);
	// Written back, the interpolation frame keeps its values.
	data->prevAnim = DActorModelData::ModelAnimFrameInterp{ 0.25f, 1, 2 };
	const std::string dataJson = WriteOf(level, data);
	auto* dataCopy = Create<DActorModelData>();
	ReadInto(level, dataCopy, dataJson);
	const auto* interp = std::get_if<DActorModelData::ModelAnimFrameInterp>(&dataCopy->prevAnim);
	ASSERT_NE(interp, nullptr) << dataJson;
	EXPECT_EQ(interp->inter, 0.25f);
	EXPECT_EQ(dataCopy->curAnim.lastFrame, 9);
}

TEST_F(ActorSerializationTest, APlayersBodyInItsSpawnFramesShowsTheSkin)
{
	AActor* pawn = Player(0, "Saver");
	players[0].cls = pawnClass;
	FPlayerSkin plain, painted;
	plain.sprite = 70;
	painted.sprite = 71;
	PlayerSkins.Push(plain);
	PlayerSkins.Push(painted);
	// The skin number comes from the savegame's user settings: one the
	// loaded skins do not have shows the first.
	const struct
	{
		int skin;
		int sprite;
	} cases[] = { { 1, 71 }, { 0, 70 }, { 9, 70 }, { -3, 70 } };
	for (const auto& c : cases)
	{
		testsupport::SetPlayerSkin(players[0], c.skin);
		AActor* copy = Read(pawnClass, Write(pawn));
		EXPECT_EQ(copy->player, &players[0]);
		EXPECT_EQ(copy->sprite, c.sprite) << c.skin;
		copy->player = nullptr;
	}
	// Out of its spawn frames the body keeps its own sprite.
	FState* death = FindState(pawnClass, FName("Death"));
	ASSERT_NE(death, nullptr);
	death->sprite = 5;
	pawn->SetState(death);
	AActor* dead = Read(pawnClass, Write(pawn));
	EXPECT_EQ(dead->curstate, death);
	EXPECT_NE(dead->sprite, 70);
	dead->player = nullptr;
}
