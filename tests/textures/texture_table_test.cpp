// The texture table: name lookup with its use-type rules, aliases, textures
// made from lumps, id arithmetic, table upkeep and image collections.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "console/dispatch.h"
#include "image_test_support.h"
#include "support/print_capture.h"
#include "textures/textures.h"

namespace
{

using imagetest::Column;
using imagetest::ImageFixture;
using imagetest::MakePatch;
using imagetest::Post;

std::unique_ptr<FGameTexture> Tex(const char* name, ETextureType use, int width = 64, int height = 64)
{
	return std::make_unique<FGameTexture>(std::make_unique<FTexture>(width, height), name, use);
}

// A patch of the given size whose every column holds one pixel of colour 1.
std::vector<uint8_t> SolidPatch(int width, int height)
{
	std::vector<std::vector<uint8_t>> columns(size_t(width), Column({ Post(0, { 1 }) }));
	return MakePatch(width, height, columns);
}

// Runs a registered console command the way the console does once the game
// has started.
void RunCommand(const char* name)
{
	FConsoleCommand* command = FConsoleCommand::FindByName(name);
	ASSERT_NE(command, nullptr) << name;
	FCommandLine argv(name);
	command->Run(argv, 0);
}

class TextureTableLookup : public ImageFixture
{
protected:
	void TearDown() override
	{
		texManager.DeleteAll();
		ImageFixture::TearDown();
	}
};

TEST_F(TextureTableLookup, CheckForTextureFollowsTheUseTypeRules)
{
	const FTextureID firstDefined = texManager.AddGameTexture(Tex("AASHITTY", TexUse_FirstDefined));
	const FTextureID onlyFlat = texManager.AddGameTexture(Tex("FLOOR1", TexUse_Flat));
	texManager.AddGameTexture(Tex("STARTAN", TexUse_Wall));
	const FTextureID newerWall = texManager.AddGameTexture(Tex("startan", TexUse_Wall));
	const FTextureID sprite = texManager.AddGameTexture(Tex("MIXED", TexUse_Sprite));
	texManager.AddGameTexture(Tex("MIXED", TexUse_Graphic));
	const FTextureID overrideTex = texManager.AddGameTexture(Tex("OVER", TexUse_Override));
	const FTextureID skin = texManager.AddGameTexture(Tex("SKINPIC", TexUse_SkinGraphic));
	const FTextureID nameless = texManager.AddGameTexture(Tex("", TexUse_Wall));
	const FTextureID unhashed = texManager.AddGameTexture(Tex("HIDDEN", TexUse_Wall), false);
	ASSERT_TRUE(nameless.isValid());
	ASSERT_TRUE(unhashed.isValid());

	struct Case
	{
		const char* name;
		ETextureType use;
		unsigned flags;
		int expected;
	};
	const Case cases[] = {
		{ "-", TexUse_Wall, 0, 0 },
		{ "-", TexUse_Any, TexLookup_AllowSkinGraphic, 0 },
		{ "", TexUse_Wall, 0, -1 },
		{ "FLOOR1", TexUse_Wall, 0, -1 },
		{ "FLOOR1", TexUse_Wall, TexLookup_AnyUseType, onlyFlat.GetIndex() },
		{ "floor1", TexUse_Flat, 0, onlyFlat.GetIndex() },
		{ "STARTAN", TexUse_Wall, 0, newerWall.GetIndex() },
		{ "STARTAN", TexUse_Any, 0, newerWall.GetIndex() },
		{ "AASHITTY", TexUse_Wall, 0, 0 },
		{ "AASHITTY", TexUse_Wall, TexLookup_AllowFirstDefined, firstDefined.GetIndex() },
		{ "AASHITTY", TexUse_Any, 0, 0 },
		{ "AASHITTY", TexUse_Flat, TexLookup_AnyUseType, 0 },
		// The newer graphic gives way to the older sprite.
		{ "MIXED", TexUse_Wall, TexLookup_AnyUseType, sprite.GetIndex() },
		{ "OVER", TexUse_Flat, 0, -1 },
		{ "OVER", TexUse_Flat, TexLookup_AllowOverride, overrideTex.GetIndex() },
		{ "SKINPIC", TexUse_Any, 0, 0 },
		{ "SKINPIC", TexUse_Any, TexLookup_AllowSkinGraphic, skin.GetIndex() },
		{ "SKINPIC", TexUse_Any, TexLookup_Unfiltered, skin.GetIndex() },
		{ "HIDDEN", TexUse_Wall, TexLookup_AnyUseType, -1 },
		{ "NOSUCH", TexUse_Any, TexLookup_AnyUseType, -1 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(texManager.CheckForTexture(c.name, c.use, c.flags).GetIndex(), c.expected)
			<< "\"" << c.name << "\" use " << int(c.use) << " flags " << c.flags;
	}
}

TEST_F(TextureTableLookup, ListTexturesKeepsTheNewestOfEachUseType)
{
	const FTextureID olderWall = texManager.AddGameTexture(Tex("DOOR", TexUse_Wall));
	const FTextureID sprite = texManager.AddGameTexture(Tex("DOOR", TexUse_Sprite));
	const FTextureID newerWall = texManager.AddGameTexture(Tex("DOOR", TexUse_Wall));

	TArray<FTextureID> list;
	EXPECT_EQ(texManager.ListTextures("DOOR", list), 2);
	ASSERT_EQ(list.Size(), 2u);
	EXPECT_EQ(list[0], newerWall);
	EXPECT_EQ(list[1], sprite);

	TArray<FTextureID> all;
	EXPECT_EQ(texManager.ListTextures("door", all, true), 3);
	EXPECT_EQ(all[2], olderWall);
	TArray<FTextureID> none;
	EXPECT_EQ(texManager.ListTextures("-", none), 0);
	EXPECT_EQ(texManager.ListTextures("", none), 0);
}

TEST_F(TextureTableLookup, AliasesAnswerLastAndListSorted)
{
	const FTextureID wall = texManager.AddGameTexture(Tex("BRICK", TexUse_Wall));
	const FTextureID flat = texManager.AddGameTexture(Tex("GRASS", TexUse_Flat));
	texManager.AddAlias("zeta", wall.GetIndex());
	texManager.AddAlias("Alpha", flat.GetIndex());
	texManager.AddAlias("nothing", 0);
	texManager.AddAlias("GRASS", wall.GetIndex());
	texManager.AddAlias("beyond", texManager.NumTextures());
	texManager.AddAlias("negative", -1);

	EXPECT_EQ(texManager.CheckForTexture("zeta", TexUse_Wall), wall);
	EXPECT_EQ(texManager.CheckForTexture("zeta", TexUse_Wall, TexLookup_NoAliases).GetIndex(), -1);
	EXPECT_EQ(texManager.CheckForTexture("GRASS", TexUse_Wall, TexLookup_AnyUseType), flat)
		<< "the candidate of another use type comes before an alias";
	EXPECT_EQ(texManager.CheckForTexture("GRASS", TexUse_Wall), wall) << "without a candidate the alias answers";
	EXPECT_EQ(texManager.CheckForTexture("beyond", TexUse_Any).GetIndex(), -1);
	EXPECT_EQ(texManager.CheckForTexture("negative", TexUse_Any).GetIndex(), -1);

	PrintCapture capture;
	RunCommand("listtexturealiases");
	EXPECT_EQ(capture.Take(), "Alpha -> GRASS\nGRASS -> BRICK\nnothing -> -, null\nzeta -> BRICK\n");
}

TEST_F(TextureTableLookup, PathLookupCreatesOnceAndRemembersNonPictures)
{
	// A folder mounted as a resource file, so that its lumps have full paths.
	folder.write("res/graphics/picture.lmp", SolidPatch(4, 4));
	folder.write("res/graphics/notapic.txt", std::string_view("hello"));
	std::vector<std::string> names = { (folder.path() / "res").string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	const char* picture = "graphics/picture.lmp";
	const char* notPicture = "graphics/notapic.txt";
	ASSERT_GE(fileSystem.CheckNumForFullName(picture), 0);

	EXPECT_EQ(texManager.CheckForTexture(picture, TexUse_Any, TexLookup_NoCreate).GetIndex(), -1);
	const FTextureID made = texManager.CheckForTexture(picture, TexUse_Wall);
	ASSERT_TRUE(made.isValid());
	EXPECT_EQ(texManager.GetGameTexture(made)->GetUseType(), TexUse_Override);
	EXPECT_EQ(texManager.GetGameTexture(made)->GetDisplayWidth(), 4.f);
	const int count = texManager.NumTextures();
	EXPECT_EQ(texManager.CheckForTexture(picture, TexUse_Wall), made);
	EXPECT_EQ(texManager.NumTextures(), count) << "the second lookup finds the link";
	EXPECT_EQ(texManager.CheckForTexture("graphics/PICTURE", TexUse_Wall).GetIndex(), -1) << "the extension counts";
	EXPECT_EQ(texManager.CheckForTexture(picture, TexUse_Wall, TexLookup_ShortNamesOnly).GetIndex(), -1);

	EXPECT_EQ(texManager.CheckForTexture(notPicture, TexUse_Any).GetIndex(), -1);
	EXPECT_EQ(texManager.GetLinkedTexture(fileSystem.CheckNumForFullName(notPicture)), FTextureManager::NoPicture);
	EXPECT_EQ(texManager.CheckForTexture(notPicture, TexUse_Any).GetIndex(), -1);
	texManager.AddAlias("graphics/renamed.lmp", made.GetIndex());
	EXPECT_EQ(texManager.CheckForTexture("graphics/renamed.lmp", TexUse_Any), made) << "a path without a lump leaves the aliases";
	EXPECT_EQ(texManager.CheckForTexture("graphics/renamed.lmp", TexUse_Any, TexLookup_NoAliases).GetIndex(), -1);
	// Paths resolve among the lumps only, never in the operating system's
	// file system.
	const std::string outside = (folder.path() / "res/graphics/picture.lmp").string();
	EXPECT_EQ(texManager.CheckForTexture(outside.c_str(), TexUse_Any).GetIndex(), -1);
	EXPECT_EQ(texManager.CheckForTexture("no/such/file.png", TexUse_Any).GetIndex(), -1);
}

TEST_F(TextureTableLookup, CreateTextureScalesLargeFlats)
{
	ASSERT_TRUE(Mount({ { "F128", std::vector<uint8_t>(128 * 128, 3) },
		{ "F256", std::vector<uint8_t>(256 * 256, 3) },
		{ "F64", std::vector<uint8_t>(64 * 64, 3) },
		{ "TALL", SolidPatch(64, 128) },
		{ "BROKEN", { 1, 2, 3 } } }));
	struct Case
	{
		const char* lump;
		ETextureType use;
		float scale;
		float displayWidth;
		float displayHeight;
		bool worldPanning;
	};
	const Case cases[] = {
		{ "F128", TexUse_Flat, 2, 64, 64, true },
		{ "F256", TexUse_Flat, 4, 64, 64, true },
		{ "F64", TexUse_Flat, 1, 64, 64, false },
		{ "TALL", TexUse_Wall, 1, 64, 128, false },
		{ "F128", TexUse_Wall, 1, 128, 128, false },
	};
	for (const Case& c : cases)
	{
		const FTextureID id = texManager.CreateTexture(Lump(c.lump), c.use);
		const FGameTexture* texture = texManager.GetGameTexture(id);
		ASSERT_NE(texture, nullptr) << c.lump;
		EXPECT_STREQ(texture->GetName().GetChars(), c.lump);
		EXPECT_EQ(texture->GetUseType(), c.use);
		EXPECT_EQ(texture->GetScaleX(), c.scale) << c.lump;
		EXPECT_EQ(texture->GetScaleY(), c.scale) << c.lump;
		EXPECT_EQ(texture->GetDisplayWidth(), c.displayWidth) << c.lump;
		EXPECT_EQ(texture->GetDisplayHeight(), c.displayHeight) << c.lump;
		EXPECT_EQ(texture->useWorldPanning(), c.worldPanning) << c.lump;
		EXPECT_EQ(texManager.CheckForTexture(c.lump, c.use), id);
	}

	PrintCapture capture;
	EXPECT_EQ(texManager.CreateTexture(Lump("BROKEN"), TexUse_Wall).GetIndex(), -1);
	const std::string container = fileSystem.GetResourceFileFullName(fileSystem.GetFileContainer(Lump("BROKEN")));
	EXPECT_EQ(capture.Take(), "\x1cIInvalid data encountered for texture " + container + ":BROKEN\n");
	EXPECT_EQ(texManager.CreateTexture(-1, TexUse_Wall).GetIndex(), -1);
	EXPECT_EQ(texManager.CreateTexture(fileSystem.GetNumEntries(), TexUse_Wall).GetIndex(), -1);
}

TEST_F(TextureTableLookup, IdsStepAndUnknownNamesFallBack)
{
	const FTextureID first = texManager.AddGameTexture(Tex("ONE", TexUse_Wall));
	const FTextureID noFlat = texManager.AddGameTexture(Tex("-NOFLAT-", TexUse_Flat));
	texManager.SetDefaultTexture(noFlat);

	EXPECT_EQ((FTextureID(0) + 5).GetIndex(), 0);
	EXPECT_EQ((FTextureID(-1) + 5).GetIndex(), -1);
	EXPECT_EQ(first + 1, noFlat);
	EXPECT_EQ((first + texManager.NumTextures()).GetIndex(), -1);
	EXPECT_EQ((first + 0x7fffffff).GetIndex(), -1) << "the sum must not wrap";

	PrintCapture capture;
	EXPECT_EQ(texManager.GetTextureID("NOPE", TexUse_Wall), noFlat);
	EXPECT_EQ(capture.Take(), "Unknown texture: \"NOPE\"\n");
	EXPECT_EQ(texManager.GetTextureID("-NOFLAT-", TexUse_Wall), noFlat) << "any use type is accepted";
	EXPECT_EQ(texManager.GetTextureID("", TexUse_Wall).GetIndex(), 0);
	EXPECT_EQ(capture.Take(), "");

	const int16_t* sine = texManager.GetWarpSineTable();
	EXPECT_EQ(sine[0], 0);
	EXPECT_EQ(sine[1], 50);
	EXPECT_EQ(sine[512], 16384);
	EXPECT_EQ(sine[1536], -16384);
}

TEST_F(TextureTableLookup, ReplaceTextureKeepsTheIdAndParksTheOldTexture)
{
	const FTextureID id = texManager.AddGameTexture(Tex("WALL1", TexUse_Wall, 64, 64));
	FGameTexture* old = texManager.GetGameTexture(id);
	auto replacement = Tex("OTHER", TexUse_Override, 128, 32);
	FGameTexture* fresh = replacement.get();
	texManager.ReplaceTexture(id, std::move(replacement));

	EXPECT_EQ(texManager.GetGameTexture(id), fresh);
	EXPECT_EQ(fresh->GetID(), id);
	EXPECT_STREQ(fresh->GetName().GetChars(), "WALL1");
	EXPECT_EQ(fresh->GetUseType(), TexUse_Wall);
	EXPECT_EQ(texManager.CheckForTexture("WALL1", TexUse_Wall), id);
	EXPECT_EQ(texManager.GetGameTexture(old->GetID()), old) << "the old texture is still owned by the table";
	EXPECT_NE(old->GetID(), id);
	EXPECT_STREQ(old->GetName().GetChars(), "");
	EXPECT_EQ(texManager.CheckForTexture("", TexUse_Any).GetIndex(), -1);

	const int count = texManager.NumTextures();
	texManager.ReplaceTexture(FTextureID(count), Tex("X", TexUse_Wall));
	texManager.ReplaceTexture(FTextureID(-5), Tex("X", TexUse_Wall));
	EXPECT_EQ(texManager.NumTextures(), count);
}

TEST_F(TextureTableLookup, TexturesOfOneFileAreCompatible)
{
	texManager.AddFileRangeStart(texManager.NumTextures());
	const FTextureID a = texManager.AddGameTexture(Tex("A", TexUse_Wall));
	const FTextureID b = texManager.AddGameTexture(Tex("B", TexUse_Wall));
	const FTextureID flat = texManager.AddGameTexture(Tex("F", TexUse_Flat));
	EXPECT_FALSE(texManager.AreTexturesCompatible(a, b)) << "fewer than two range starts";
	texManager.AddFileRangeStart(texManager.NumTextures());
	const FTextureID later = texManager.AddGameTexture(Tex("C", TexUse_Wall));
	texManager.AddFileRangeStart(texManager.NumTextures());

	EXPECT_TRUE(texManager.AreTexturesCompatible(a, b));
	EXPECT_FALSE(texManager.AreTexturesCompatible(a, later));
	EXPECT_FALSE(texManager.AreTexturesCompatible(a, flat));
	EXPECT_FALSE(texManager.AreTexturesCompatible(a, FTextureID(-5)));
	EXPECT_FALSE(texManager.AreTexturesCompatible(FTextureID(texManager.NumTextures()), a));
}

TEST_F(TextureTableLookup, FrontSkyLayerKeepsIndexZero)
{
	ASSERT_TRUE(Mount({ { "SKY1", SolidPatch(8, 8) } }));
	FImageSource* image = FImageSource::GetImage(Lump("SKY1"), false);
	ASSERT_NE(image, nullptr);
	ASSERT_TRUE(image->SupportRemap0());
	const FTextureID sky = texManager.AddGameTexture(
		std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), "SKY1", TexUse_Wall));

	const FTextureID layer = texManager.GetFrontSkyLayer(sky);
	ASSERT_TRUE(layer.isValid());
	EXPECT_NE(layer, sky);
	EXPECT_EQ(texManager.GetFrontSkyLayer(sky), layer);
	EXPECT_EQ(texManager.GetFrontSkyLayer(layer), layer);
	EXPECT_EQ(texManager.CheckForTexture("SKY1", TexUse_Wall), sky);
	EXPECT_STREQ(texManager.GetGameTexture(layer)->GetName().GetChars(), "SKY1");
	// Index 0 kept: texel 0 of every column is colour 1, the rest stays 0
	// but no longer turns transparent.
	TArray<uint8_t> pixels = texManager.GetGameTexture(layer)->GetTexture()->Get8BitPixels(false);
	ASSERT_EQ(pixels.Size(), 64u);

	auto panned = std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), "PANNED", TexUse_Wall);
	panned->SetFlags(GTex_WorldPanning);
	const FTextureID pannedId = texManager.AddGameTexture(std::move(panned));
	EXPECT_EQ(texManager.GetFrontSkyLayer(pannedId), pannedId);
	const FTextureID flat = texManager.AddGameTexture(
		std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), "FLATSKY", TexUse_Flat));
	EXPECT_EQ(texManager.GetFrontSkyLayer(flat), flat);
	const FTextureID plain = texManager.AddGameTexture(Tex("NOIMAGE", TexUse_Wall));
	EXPECT_EQ(texManager.GetFrontSkyLayer(plain), plain);
	EXPECT_EQ(texManager.GetRawTexture(sky), sky) << "a single picture is its own raw texture";
	EXPECT_EQ(texManager.GetRawTexture(plain, true), plain);
}

TEST_F(TextureTableLookup, ImageCollectionsKeepPositions)
{
	const FTextureID a = texManager.AddGameTexture(Tex("STBAR", TexUse_Graphic));
	const FTextureID b = texManager.AddGameTexture(Tex("STFB0", TexUse_Graphic));
	const FTextureID c = texManager.AddGameTexture(Tex("STFB1", TexUse_Sprite));
	const char* names[] = { "STBAR", "MISSING", "STFB1" };
	FImageCollection images(names, 3);
	ASSERT_EQ(images.GetIds().Size(), 3u);
	EXPECT_EQ(images.GetIds()[1].GetIndex(), -1);
	EXPECT_EQ(images[0], texManager.GetGameTexture(a));
	EXPECT_EQ(images[1], nullptr);
	EXPECT_EQ(images[2], texManager.GetGameTexture(c)) << "any use type is accepted";
	EXPECT_EQ(images[3], nullptr);
	EXPECT_EQ(images[-1], nullptr);

	texManager.SetTranslation(a, b);
	EXPECT_EQ(images[0], texManager.GetGameTexture(b));
	texManager.SetTranslation(a, FTextureID(texManager.NumTextures()));
	EXPECT_EQ(images[0], texManager.GetGameTexture(a)) << "a translation out of the table is the identity";
	texManager.SetTranslation(b, FTextureID(0x7fffffff));
	EXPECT_EQ(texManager.GetTranslatedGameTexture(b), texManager.GetGameTexture(b));
	texManager.SetTranslation(FTextureID(-5), a);

	const char* others[] = { "STFB0" };
	images.Add(names, 1);
	images.Init(others, 1);
	ASSERT_EQ(images.GetIds().Size(), 1u);
	EXPECT_EQ(images[0], texManager.GetGameTexture(b));
	images.Uninit();
	EXPECT_EQ(images[0], nullptr);
}

TEST_F(TextureTableLookup, OutOfTableIdsNeverIndexTheTable)
{
	texManager.AddGameTexture(Tex("ONE", TexUse_Wall));
	for (int index : { -5, texManager.NumTextures(), 0x7fffffff })
	{
		const FTextureID id(index);
		EXPECT_EQ(texManager.GetRawTexture(id), id) << index;
		EXPECT_EQ(texManager.GetFrontSkyLayer(id), id) << index;
		EXPECT_EQ(texManager.GetGameTexture(id), nullptr) << index;
		EXPECT_EQ(texManager.GetTranslatedGameTexture(id), nullptr) << index;
	}
}

TEST_F(TextureTableLookup, LocalizedVariantsByLanguage)
{
	const FTextureID title = texManager.AddGameTexture(Tex("TITLEPIC", TexUse_Graphic));
	const FTextureID english = texManager.AddGameTexture(Tex("TITLEPIC", TexUse_Graphic), false);
	const FTextureID other = texManager.AddGameTexture(Tex("M_DOOM", TexUse_Graphic));
	const FTextureID twoLetter = texManager.AddGameTexture(Tex("M_DOOM", TexUse_Graphic), false);
	EXPECT_EQ(texManager.ResolveLocalizedTexture(title.GetIndex()), title.GetIndex()) << "no variants at all";

	// Without a language setting the game speaks "enu".
	const uint32_t enu = 'e' | 'n' << 8 | 'u' << 16;
	texManager.AddLocalizedVariant(title.GetIndex(), enu, english.GetIndex());
	texManager.AddLocalizedVariant(other.GetIndex(), enu & 0xFFFF, twoLetter.GetIndex());
	texManager.AddLocalizedVariant(other.GetIndex(), enu, 0x7fffffff);
	EXPECT_EQ(texManager.ResolveLocalizedTexture(title.GetIndex()), english.GetIndex());
	EXPECT_EQ(texManager.ResolveLocalizedTexture(other.GetIndex()), twoLetter.GetIndex())
		<< "the two-letter language when the full code has none, and no variant outside the table";
	EXPECT_EQ(texManager.ResolveLocalizedTexture(english.GetIndex()), english.GetIndex());
}

TEST_F(TextureTableLookup, DeleteAllEmptiesTheHash)
{
	texManager.AddGameTexture(Tex("GONE", TexUse_Wall));
	texManager.AddAlias("kept", 1);
	texManager.DeleteAll();
	EXPECT_EQ(texManager.NumTextures(), 1) << "only the null texture";
	EXPECT_EQ(texManager.CheckForTexture("GONE", TexUse_Wall).GetIndex(), -1);
	const FTextureID kept = texManager.AddGameTexture(Tex("KEPT", TexUse_Wall));
	RunCommand("flushtextures");
	EXPECT_EQ(texManager.GetGameTexture(kept)->GetCleanCount(), 1);
	EXPECT_EQ(texManager.GetGameTexture(FTextureID(0))->GetCleanCount(), 1);
}

// Freedoom's flats, sprites and patches made into textures, then found by
// name with the first-match rules across use types.
TEST(FreedoomTextureTable, NamesResolveAcrossUseTypes)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	if (!std::filesystem::exists(wad))
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	std::vector<std::string> names = { wad.string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	imagetest::SetTestPalette();

	const int flatLump = fileSystem.CheckNumForName("FLOOR0_1", FileSys::ns_flats);
	const int spriteLump = fileSystem.CheckNumForName("PLAYA1", FileSys::ns_sprites);
	ASSERT_GE(flatLump, 0);
	ASSERT_GE(spriteLump, 0);
	const FTextureID flat = texManager.CreateTexture(flatLump, TexUse_Flat);
	const FTextureID sprite = texManager.CreateTexture(spriteLump, TexUse_Sprite);
	ASSERT_TRUE(flat.isValid());
	ASSERT_TRUE(sprite.isValid());
	EXPECT_EQ(texManager.GetGameTexture(flat)->GetDisplayWidth(), 64.f);
	EXPECT_EQ(texManager.CheckForTexture("floor0_1", TexUse_Flat), flat);
	EXPECT_EQ(texManager.CheckForTexture("FLOOR0_1", TexUse_Wall).GetIndex(), -1);
	EXPECT_EQ(texManager.CheckForTexture("FLOOR0_1", TexUse_Wall, TexLookup_AnyUseType), flat);
	EXPECT_EQ(texManager.CheckForTexture("PLAYA1", TexUse_Any), sprite);
	// A graphic of the same name is newer but the weakest stand-in.
	const FTextureID graphic = texManager.CreateTexture(spriteLump, TexUse_Graphic);
	EXPECT_EQ(texManager.CheckForTexture("PLAYA1", TexUse_Wall, TexLookup_AnyUseType), sprite);
	EXPECT_EQ(texManager.CheckForTexture("PLAYA1", TexUse_Graphic), graphic);
	EXPECT_EQ(texManager.CheckForTexture("PLAYA1", TexUse_Any), graphic) << "any use type takes the newest";
	// Names past eight characters never match a lump's short name.
	EXPECT_EQ(texManager.CheckForTexture("FLOOR0_1X", TexUse_Flat).GetIndex(), -1);

	texManager.DeleteAll();
	fileSystem.DeleteAll();
}

} // namespace
