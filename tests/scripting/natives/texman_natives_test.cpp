#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "support/fixtures.h"
#include "filesystem/filesystem.h"
#include "native_call.h"
#include "support/tempdir.h"
#include "textures/textures.h"
#include "draw2d/canvas.h"

extern VMNativeFunction* _TexMan_CheckForTexture_VMPtr;
extern VMNativeFunction* _TexMan_GetSize_VMPtr;
extern VMNativeFunction* _TexMan_GetScaledSize_VMPtr;
extern VMNativeFunction* _TexMan_GetScaledOffset_VMPtr;
extern VMNativeFunction* _TexMan_CheckRealHeight_VMPtr;
extern VMNativeFunction* _TexMan_OkForLocalization_VMPtr;
extern VMNativeFunction* _TexMan_UseGamePalette_VMPtr;
extern VMNativeFunction* _TexMan_GetName_VMPtr;
extern VMNativeFunction* _TexMan_GetCanvas_VMPtr;

using nativetest::Call;
using nativetest::CallInt;
using nativetest::CallString;

namespace
{

// A texture whose opaque part is known without pixels.
class MeasuredTexture : public FTexture
{
public:
	MeasuredTexture(int width, int height, int realHeight, int lump = -1, FImageSource* image = nullptr)
		: FTexture(width, height, lump), realHeight(realHeight), image(image)
	{
	}
	int CheckRealHeight() override { return realHeight; }
	FImageSource* GetSourceImage() const override { return image; }

private:
	int realHeight;
	FImageSource* image;
};

class TexManNatives : public nativetest::NativeWorld
{
protected:
	void TearDown() override
	{
		TexMan.DeleteAll();
		OkForLocalization = nullptr;
		fileSystem.DeleteAll();
		nativetest::NativeWorld::TearDown();
	}

	FTextureID Add(const char* name, ETextureType use, std::unique_ptr<FTexture> base = nullptr)
	{
		auto texture = base != nullptr ? std::make_unique<FGameTexture>(std::move(base), name, use)
			: std::make_unique<FGameTexture>(name, use);
		return TexMan.AddGameTexture(std::move(texture));
	}
};

// Ids no texture has: below the table, past it, and the extremes.
const int MissingIds[] = { -1, -2, 1000, INT_MIN, INT_MAX };

struct Pair
{
	double x = 0;
	double y = 0;
};

Pair CallVector(VMFunction* function, int id)
{
	double components[2] = { 99, 99 };
	VMReturn result;
	result.Target = components;
	result.RegType = 1 | REGT_MULTIREG2;
	VMValue argument(id);
	VMCall(function, &argument, 1, &result, 1);
	return { components[0], components[1] };
}

TEST_F(TexManNatives, SizesRoundHalvesUpAndMissingTexturesAnswerMinusOne)
{
	const FTextureID wide = Add("WIDE", ETextureType::Wall, std::make_unique<MeasuredTexture>(127, 16, 16));
	TexMan.GetGameTexture(wide)->SetDisplaySize(63.5f, 8.f);
	const FTextureID bare = Add("BARE", ETextureType::Wall);
	TexMan.GetGameTexture(bare)->SetDisplaySize(10.4f, 3.6f);

	struct Case
	{
		int id;
		int width, height;
	};
	const Case cases[] = { { wide.GetIndex(), 64, 8 }, { bare.GetIndex(), 10, 4 }, { -1, -1, -1 }, { 1000, -1, -1 },
		{ INT_MIN, -1, -1 }, { INT_MAX, -1, -1 } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.id);
		int width = 0, height = 0;
		EXPECT_EQ(Call(_TexMan_GetSize_VMPtr, { VMValue(c.id) }, { VMReturn(&width), VMReturn(&height) }), 2);
		EXPECT_EQ(width, c.width);
		EXPECT_EQ(height, c.height);
	}

	// Only the results asked for are written (a second write would land
	// outside the one result slot).
	int width = 0;
	EXPECT_EQ(Call(_TexMan_GetSize_VMPtr, { VMValue(wide.GetIndex()) }, { VMReturn(&width) }), 1);
	EXPECT_EQ(width, 64);
	EXPECT_EQ(Call(_TexMan_GetSize_VMPtr, { VMValue(wide.GetIndex()) }), 0);
}

TEST_F(TexManNatives, ScaledSizeAndOffset)
{
	const FTextureID id = Add("SCALED", ETextureType::Sprite, std::make_unique<MeasuredTexture>(64, 32, 32));
	FGameTexture* texture = TexMan.GetGameTexture(id);
	texture->SetDisplaySize(32.f, 64.f);
	texture->SetScale(2.f, 0.5f);
	texture->SetOffsets(10, -4);

	Pair size = CallVector(_TexMan_GetScaledSize_VMPtr, id.GetIndex());
	EXPECT_EQ(size.x, 32.0);
	EXPECT_EQ(size.y, 64.0);
	Pair offset = CallVector(_TexMan_GetScaledOffset_VMPtr, id.GetIndex());
	EXPECT_EQ(offset.x, 5.0);
	EXPECT_EQ(offset.y, -8.0);

	for (int missing : MissingIds)
	{
		SCOPED_TRACE(missing);
		size = CallVector(_TexMan_GetScaledSize_VMPtr, missing);
		EXPECT_EQ(size.x, -1.0);
		EXPECT_EQ(size.y, -1.0);
		offset = CallVector(_TexMan_GetScaledOffset_VMPtr, missing);
		EXPECT_EQ(offset.x, -1.0);
		EXPECT_EQ(offset.y, -1.0);
	}
}

TEST_F(TexManNatives, RealHeightIsScaledAndRounded)
{
	struct Case
	{
		int realHeight;
		float scaleY;
		int expected;
	};
	const Case cases[] = { { 25, 2.f, 13 }, { 25, 4.f, 6 }, { 24, 1.f, 24 }, { 10, 0.5f, 20 }, { 3, 2.f, 2 } };
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.realHeight);
		const FTextureID id = Add("TALL", ETextureType::Wall, std::make_unique<MeasuredTexture>(8, 64, c.realHeight));
		TexMan.GetGameTexture(id)->SetScale(1.f, c.scaleY);
		EXPECT_EQ(CallInt(_TexMan_CheckRealHeight_VMPtr, { VMValue(id.GetIndex()) }), c.expected);
	}
	// A texture without pixels cannot be measured.
	const FTextureID bare = Add("BARE", ETextureType::Wall);
	EXPECT_EQ(CallInt(_TexMan_CheckRealHeight_VMPtr, { VMValue(bare.GetIndex()) }), -1);
	for (int missing : MissingIds)
	{
		EXPECT_EQ(CallInt(_TexMan_CheckRealHeight_VMPtr, { VMValue(missing) }), -1) << missing;
	}
}

TEST_F(TexManNatives, ZeroScaleIsRefused)
{
	const FTextureID id = Add("FLAT", ETextureType::Flat, std::make_unique<MeasuredTexture>(64, 64, 64));
	FGameTexture* texture = TexMan.GetGameTexture(id);
	texture->SetScale(2.f, 2.f);
	texture->SetScale(0.f, 0.f);
	EXPECT_EQ(texture->GetScaleX(), 2.f);
	EXPECT_EQ(texture->GetScaleY(), 2.f);
	EXPECT_EQ(CallInt(_TexMan_CheckRealHeight_VMPtr, { VMValue(id.GetIndex()) }), 32);
}

int lastHookId;
std::string lastHookName;

int AllowOnlyTitle(FTextureID texture, const char* name)
{
	lastHookId = texture.GetIndex();
	lastHookName = name;
	return std::string(name) == "TITLEPIC" ? 1 : 0;
}

TEST_F(TexManNatives, LocalizationAsksTheGamesHook)
{
	const FString title = "TITLEPIC";
	const FString other = "M_DOOM";
	EXPECT_EQ(CallInt(_TexMan_OkForLocalization_VMPtr, { VMValue(5), VMValue(&title) }), 0) << "no hook, no";

	OkForLocalization = &AllowOnlyTitle;
	EXPECT_EQ(CallInt(_TexMan_OkForLocalization_VMPtr, { VMValue(5), VMValue(&title) }), 1);
	EXPECT_EQ(lastHookId, 5);
	EXPECT_EQ(lastHookName, "TITLEPIC");
	EXPECT_EQ(CallInt(_TexMan_OkForLocalization_VMPtr, { VMValue(-1), VMValue(&other) }), 0);
	EXPECT_EQ(lastHookId, -1) << "the id goes to the hook unchecked";
}

TEST_F(TexManNatives, GamePaletteFlagOfTheImageSource)
{
	FImageSource gamePalette;
	gamePalette.UsesGamePalette = true;
	FImageSource ownPalette;
	const FTextureID usesGame = Add("A", ETextureType::Wall, std::make_unique<MeasuredTexture>(8, 8, 8, -1, &gamePalette));
	const FTextureID usesOwn = Add("B", ETextureType::Wall, std::make_unique<MeasuredTexture>(8, 8, 8, -1, &ownPalette));
	const FTextureID noImage = Add("C", ETextureType::Wall, std::make_unique<MeasuredTexture>(8, 8, 8));
	const FTextureID noPixels = Add("D", ETextureType::Wall);

	EXPECT_EQ(CallInt(_TexMan_UseGamePalette_VMPtr, { VMValue(usesGame.GetIndex()) }), 1);
	EXPECT_EQ(CallInt(_TexMan_UseGamePalette_VMPtr, { VMValue(usesOwn.GetIndex()) }), 0);
	EXPECT_EQ(CallInt(_TexMan_UseGamePalette_VMPtr, { VMValue(noImage.GetIndex()) }), 0);
	EXPECT_EQ(CallInt(_TexMan_UseGamePalette_VMPtr, { VMValue(noPixels.GetIndex()) }), 0);
	for (int missing : MissingIds)
	{
		EXPECT_EQ(CallInt(_TexMan_UseGamePalette_VMPtr, { VMValue(missing) }), 0) << missing;
	}
}

TEST_F(TexManNatives, NamesOfNamedAndLumpTextures)
{
	testsupport::TempDir folder;
	const auto zip = folder.write("art.pk3", testsupport::ZipBuilder()
		.member("graphics/logo.png", std::string("not really a picture"))
		.member("graphics/other.png", std::string("neither"))
		.build());
	ASSERT_TRUE(fileSystem.InitSingleFile(zip.string().c_str()));
	const int logoLump = fileSystem.CheckNumForFullName("graphics/logo.png");
	const int otherLump = fileSystem.CheckNumForFullName("graphics/other.png");
	ASSERT_GE(logoLump, 0);
	ASSERT_GE(otherLump, 0);

	const FTextureID named = Add("STARTAN3", ETextureType::Wall, std::make_unique<MeasuredTexture>(64, 128, 128));
	const FTextureID logo = Add("", ETextureType::MiscPatch, std::make_unique<MeasuredTexture>(8, 8, 8, logoLump));
	TexMan.SetLinkedTexture(logoLump, TexMan.GetGameTexture(logo));
	// Made from a lump whose linked texture is another one: no name to give.
	const FTextureID stale = Add("", ETextureType::MiscPatch, std::make_unique<MeasuredTexture>(8, 8, 8, logoLump));
	const FTextureID unlinked = Add("", ETextureType::MiscPatch, std::make_unique<MeasuredTexture>(8, 8, 8, otherLump));
	const FTextureID noLump = Add("", ETextureType::MiscPatch, std::make_unique<MeasuredTexture>(8, 8, 8));

	EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(named.GetIndex()) }), "STARTAN3");
	EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(logo.GetIndex()) }), "graphics/logo.png");
	EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(stale.GetIndex()) }), "");
	EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(unlinked.GetIndex()) }), "");
	EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(noLump.GetIndex()) }), "");
	EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(0) }), "-");
	for (int missing : MissingIds)
	{
		EXPECT_EQ(CallString(_TexMan_GetName_VMPtr, { VMValue(missing) }), "") << missing;
	}
	EXPECT_EQ(TexMan.GetLinkedTexture(otherLump), nullptr);
	TexMan.SetLinkedTexture(logoLump, nullptr);
	EXPECT_EQ(TexMan.GetLinkedTexture(logoLump), nullptr);
}

TEST_F(TexManNatives, TextureLookupByNameAndUse)
{
	const FTextureID wall = Add("DOOR1", ETextureType::Wall);
	const FTextureID flat = Add("FLOOR1", ETextureType::Flat);
	const FString door = "door1";
	const FString floor = "FLOOR1";
	const FString none = "-";
	const FString missing = "NOSUCH";

	struct Case
	{
		const FString* name;
		int use;
		int flags;
		int expected;
	};
	const Case cases[] = {
		{ &door, int(ETextureType::Wall), 0, wall.GetIndex() },
		{ &door, int(ETextureType::Any), 0, wall.GetIndex() },
		{ &floor, int(ETextureType::Wall), 0, -1 },
		{ &floor, int(ETextureType::Wall), TEXMAN_TryAny, flat.GetIndex() },
		{ &none, int(ETextureType::Wall), 0, 0 },
		{ &missing, int(ETextureType::Any), TEXMAN_TryAny, -1 },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name->GetChars());
		EXPECT_EQ(CallInt(_TexMan_CheckForTexture_VMPtr, { VMValue(c.name), VMValue(c.use), VMValue(c.flags) }),
			c.expected);
	}

	// The direct entry keeps only the low byte of the use type.
	auto direct = reinterpret_cast<int (*)(const FString&, int, int)>(_TexMan_CheckForTexture_VMPtr->DirectEntry);
	ASSERT_NE(direct, nullptr);
	EXPECT_EQ(direct(floor, 0x100 | int(ETextureType::Flat), 0), flat.GetIndex());
	EXPECT_EQ(direct(floor, 0x100 | int(ETextureType::Wall), 0), -1);
}

TEST_F(TexManNatives, CanvasOfACanvasTexture)
{
	Add("-", TexUse_Null);
	Add("CAMTEX", TexUse_Wall, std::make_unique<FCanvasTexture>(64, 32));
	Add("NOCANVAS", TexUse_Wall);
	const FString name = "camtex";
	const FString other = "NOCANVAS";
	void* found = &found;
	Call(_TexMan_GetCanvas_VMPtr, { VMValue(&name) }, { VMReturn(&found) });
	ASSERT_NE(found, nullptr);
	auto* canvas = static_cast<FCanvas*>(found);
	EXPECT_EQ(canvas->drawer.GetWidth(), 64);
	EXPECT_EQ(canvas->drawer.GetHeight(), 32);
	void* again = nullptr;
	Call(_TexMan_GetCanvas_VMPtr, { VMValue(&name) }, { VMReturn(&again) });
	EXPECT_EQ(again, found) << "one canvas per canvas texture";
	Call(_TexMan_GetCanvas_VMPtr, { VMValue(&other) }, { VMReturn(&found) });
	EXPECT_EQ(found, nullptr);
}

}
