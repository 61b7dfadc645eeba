// Texture ids in saved data: by name and use type.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../objects/objects_support.h"
#include "objects/serializer.h"
#include "textures/texture_serializer.h"
#include "textures/textures.h"

namespace
{

using objectstest::Finish;
using objectstest::ReadOne;

class FSerializerTextures : public ::testing::Test
{
protected:
	void TearDown() override { TexMan.DeleteAll(); }
};

TEST_F(FSerializerTextures, TextureIdsRoundTrip)
{
	const FTextureID named = TexMan.AddGameTexture(std::make_unique<FGameTexture>("STARTAN3", ETextureType::Wall));
	ASSERT_GT(named.GetIndex(), 0);
	FTextureID ids[3] = { FTextureID(-1), FTextureID(0), named };
	FSerializer arc;
	arc.OpenWriter();
	arc.BeginArray("t");
	for (FTextureID& id : ids)
		Serialize(arc, nullptr, id, nullptr);
	arc.EndArray();
	const std::string json = Finish(arc);
	EXPECT_EQ(json, "{\"t\":[null,0,[\"STARTAN3\"," + std::to_string(int(ETextureType::Wall)) + "]]}");

	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	ASSERT_TRUE(reader.BeginArray("t"));
	for (const FTextureID& expected : ids)
	{
		FTextureID read(12345);
		Serialize(reader, nullptr, read, nullptr);
		EXPECT_EQ(read.GetIndex(), expected.GetIndex());
	}
	reader.EndArray();

	for (const char* bad : { "[\"STARTAN3\"]", "7", "\"STARTAN3\"", "[1,2]" })
	{
		FTextureID read(12345);
		EXPECT_EQ(ReadOne(bad, read), "\x1cGobject does not represent a texture for 'k'\n#1") << bad;
		EXPECT_EQ(read.GetIndex(), 0) << bad;
	}
}

}
