#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "textures/textures.h"

namespace
{

class TextureTable : public ::testing::Test
{
protected:
	void TearDown() override
	{
		TexMan.DeleteAll();
		customTranslationMap.Clear();
	}
};

TEST_F(TextureTable, TexturesKnowTheirIdsAndTexelSizes)
{
	EXPECT_EQ(TexMan.GetGameTexture(FTextureID(0))->GetID(), FTextureID(0)) << "the null texture";
	const FTextureID id = TexMan.AddGameTexture(
		std::make_unique<FGameTexture>(std::make_unique<FTexture>(64, 128, 12), "STARTAN3", ETextureType::Wall));
	FGameTexture* texture = TexMan.GetGameTexture(id);
	ASSERT_NE(texture, nullptr);
	EXPECT_EQ(texture->GetID(), id);
	EXPECT_EQ(texture->GetDisplayWidth(), 64.f);
	EXPECT_EQ(texture->GetDisplayHeight(), 128.f);
	EXPECT_EQ(texture->GetScaleX(), 1.f);
	EXPECT_EQ(texture->GetScaleY(), 1.f);
	EXPECT_EQ(texture->GetTexture()->GetSourceLump(), 12);
	EXPECT_EQ(texture->GetTexture()->CheckRealHeight(), 0) << "a texture without pixels has no set texel";
	EXPECT_EQ(texture->GetTexture()->GetSourceImage(), nullptr);

	FGameTexture named("NAMED", ETextureType::Flat);
	EXPECT_EQ(named.GetTexture(), nullptr);
	EXPECT_EQ(named.GetDisplayWidth(), 0.f);
}

TEST_F(TextureTable, LinkedTexturesAreForgottenWithTheTable)
{
	const FTextureID id = TexMan.AddGameTexture(
		std::make_unique<FGameTexture>(std::make_unique<FTexture>(8, 8, 3), "", ETextureType::MiscPatch));
	EXPECT_EQ(TexMan.GetLinkedTexture(3), nullptr);
	TexMan.SetLinkedTexture(3, TexMan.GetGameTexture(id));
	EXPECT_EQ(TexMan.GetLinkedTexture(3), TexMan.GetGameTexture(id));
	EXPECT_EQ(TexMan.GetLinkedTexture(4), nullptr);
	EXPECT_EQ(TexMan.GetLinkedTexture(-1), nullptr);
	TexMan.DeleteAll();
	EXPECT_EQ(TexMan.GetLinkedTexture(3), nullptr) << "a link must not outlive its texture";
}

TEST_F(TextureTable, TranslationsByName)
{
	customTranslationMap[FName("BlueTeam")] = TRANSLATION(7, 2);
	struct Case
	{
		const char* name;
		int id;
	};
	const Case cases[] = {
		{ "Ice", 0x30007 },
		{ "ICE", 0x30007 },
		{ "RainPillar1", 0x90000 },
		{ "rainpillar8", 0x90007 },
		{ "Player1", 0x10000 },
		{ "Player8", 0x10007 },
		{ "BlueTeam", 0x70002 },
		{ "Player0", -1 },
		{ "Player9", -1 },
		{ "Player10", -1 },
		{ "RainPillar", -1 },
		{ "Unknown", -1 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(R_FindCustomTranslation(FName(c.name)), c.id) << c.name;
	}
	EXPECT_EQ(R_FindCustomTranslation(NAME_None), 0);
}

}
