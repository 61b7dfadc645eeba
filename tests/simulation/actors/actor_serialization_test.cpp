// The actor's savegame form: only what differs from the class defaults is
// written, under the stored format's keys (misspellings included); a load
// starts from the defaults, takes what it finds and rebuilds the rest.

#include "missile_world.h"

#include <gtest/gtest.h>

#include <string>

#include "level/game_serializer.h"
#include "support/print_capture.h"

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
