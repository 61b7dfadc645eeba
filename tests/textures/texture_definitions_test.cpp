// TEXTURES lumps: composite definitions with their part options, patch
// resolution, and the statements remap, define, notrim and #include.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_search.h"
#include "texture_fixture.h"
#include "textures/multipatch_texture.h"
#include "utility/engine_errors.h"

namespace
{

using namespace texturetest;
using testsupport::Contains;

class TextureDefinitions : public TextureLoadFixture
{
protected:
	// Patches PA (index 1) and PB (index 2), 8 x 8, with a TEXTURES lump.
	bool MountDefinitions(const std::string& definitions, Lumps extra = {})
	{
		Lumps lumps = { { "P_START", {} }, { "PA", SolidPatch(8, 8, 1, 3, 5) }, { "PB", SolidPatch(8, 8, 2) }, { "P_END", {} },
			{ "TEXTURES", Text(definitions) } };
		lumps.insert(lumps.end(), extra.begin(), extra.end());
		return MountFiles({ lumps });
	}

	// The message of the recoverable error the load ends with, or "" when it
	// ends normally.
	std::string LoadError()
	{
		texManager.Init();
		PrintCapture capture;
		try
		{
			texManager.AddTextures(nullptr, nullptr, nullptr);
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}

	const CompositePart& PartOf(const char* name, int index)
	{
		FGameTexture* texture = Find(name, TexUse_Override, TexLookup_AnyUseType);
		EXPECT_NE(texture, nullptr) << name;
		auto* image = dynamic_cast<FMultiPatchTexture*>(texture->GetTexture()->GetSourceImage());
		EXPECT_NE(image, nullptr) << name << " is a composite";
		return image->GetPart(index);
	}
};

TEST_F(TextureDefinitions, PartOptions)
{
	ASSERT_TRUE(MountDefinitions(R"(
		texture ROT270, 16, 16 { patch PA, 0, 0 { rotate 270 } }
		texture FLIPY, 16, 16 { patch PA, 0, 0 { flipy } }
		texture ROT90FLIPX, 16, 16 { patch PA, 0, 0 { rotate 90 flipx } }
		texture DESAT0, 16, 16 { patch PA, 0, 0 { Translation "DESATURATE", 0 } }
		texture DESAT99, 16, 16 { patch PA, 0, 0 { Translation "DESATURATE", 99 } }
		texture GOLD, 16, 16 { patch PA, 0, 0 { Translation "gold" } }
		texture ICED, 16, 16 { patch PA, 0, 0 { Translation "ICE" } }
		texture BLENDED, 16, 16 { patch PA, 0, 0 { Blend "ff0000", 1.0 } }
		texture NOBLEND, 16, 16 { patch PA, 0, 0 { Blend "ff0000", 0 } }
		texture HUGEALPHA, 16, 16 { patch PA, 0, 0 { Blend "ff0000", 8888888 } }
		texture MODULATE, 16, 16 { patch PA, 0, 0 { Blend 0, 255, 0 } }
		texture COLORMAP, 16, 16 { patch PA, 0, 0 { Colormap 1.5, 0.75, 0 } }
		texture HALF, 16, 16 { patch PA, 0, 0 { alpha 0.5 } }
		texture ADDED, 16, 16 { patch PA, 0, 0 { style add } }
		texture OFFSETS, 16, 16 { patch PA, 4, 6 { useoffsets unknownword } }
	)"));
	// Colour names need the X11R6RGB lump, which this data lacks; the
	// colour text is read all the same.
	const std::string printed = Load();
	EXPECT_FALSE(Contains(printed, "patch")) << printed;
	EXPECT_EQ(PartOf("ROT270", 0).Rotate, 3);
	EXPECT_EQ(PartOf("FLIPY", 0).Rotate, 6) << "two quarter turns, mirrored";
	EXPECT_EQ(PartOf("ROT90FLIPX", 0).Rotate, 5);
	EXPECT_EQ(PartOf("DESAT0", 0).Blend.d, 2u);
	EXPECT_EQ(PartOf("DESAT99", 0).Blend.d, 32u);
	EXPECT_EQ(PartOf("GOLD", 0).Blend.d, 34u);
	EXPECT_EQ(PartOf("ICED", 0).Blend.d, 1u);
	EXPECT_EQ(PartOf("BLENDED", 0).Blend.d, 0xFEFF0000u);
	EXPECT_EQ(PartOf("NOBLEND", 0).Blend.d, 0u);
	EXPECT_EQ(PartOf("HUGEALPHA", 0).Blend.d, 0xFEFF0000u) << "an alpha beyond any int is clamped first";
	EXPECT_EQ(PartOf("MODULATE", 0).Blend.d, 0xFF00FF00u);
	EXPECT_EQ(PartOf("COLORMAP", 0).Blend.d, 34u) << "the gold colormap is found, not added";
	EXPECT_EQ(PartOf("HALF", 0).Alpha, 32768);
	EXPECT_EQ(PartOf("ADDED", 0).Op, bAdd);
	EXPECT_EQ(PartOf("OFFSETS", 0).OriginX, 1) << "PA's own offsets (3, 5) are taken off";
	EXPECT_EQ(PartOf("OFFSETS", 0).OriginY, 1);

	auto complexOf = [&](const char* name) {
		return dynamic_cast<FMultiPatchTexture*>(Find(name, TexUse_Override)->GetTexture()->GetSourceImage())->IsComplex();
	};
	EXPECT_TRUE(complexOf("DESAT0"));
	EXPECT_TRUE(complexOf("BLENDED"));
	EXPECT_FALSE(complexOf("COLORMAP")) << "a colormap stays in 8 bits";
	EXPECT_FALSE(complexOf("HALF")) << "alpha alone is not complex";
	EXPECT_TRUE(complexOf("ADDED")) << "a copy operation other than copy is";
}

TEST_F(TextureDefinitions, DefinitionProperties)
{
	ASSERT_TRUE(MountDefinitions(R"(
		walltexture PROPS, 32, 16
		{
			XScale 2
			YScale 0.5
			WorldPanning
			NoDecals
			Offset 3, 4
			patch PA, 0, 0
			patch PB, 8, 0
		}
		sprite TWOSETS, 8, 8 { Offset2 1, 2 Offset 5, 6 patch PA, 0, 0 }
		graphic NULLTEX, 8, 8 { NullTexture patch PA, 0, 0 }
		texture optional MISSING, 8, 8 { patch NOSUCH, 0, 0 }
		texture LOUD, 8, 8 { patch NOSUCH, 0, 0 }
		texture optional, 8, 8 { patch PA, 0, 0 }
	)"));
	const std::string printed = Load();
	FGameTexture* props = Find("PROPS", TexUse_Wall);
	ASSERT_NE(props, nullptr);
	EXPECT_EQ(props->GetScaleX(), 2.f);
	EXPECT_EQ(props->GetDisplayWidth(), 16.f);
	EXPECT_EQ(props->GetDisplayHeight(), 32.f);
	EXPECT_TRUE(props->useWorldPanning());
	EXPECT_NE(props->GetFlags() & GTex_NoDecals, 0u);
	EXPECT_EQ(props->GetTexelLeftOffset(1), 3) << "Offset sets both pairs";

	FGameTexture* sets = Find("TWOSETS", TexUse_Sprite);
	ASSERT_NE(sets, nullptr);
	EXPECT_EQ(sets->GetTexelLeftOffset(0), 5);
	EXPECT_EQ(sets->GetTexelLeftOffset(1), 1) << "after Offset2, Offset leaves the second pair";

	EXPECT_EQ(texManager.CheckForTexture("NULLTEX", TexUse_Graphic, 0), FTextureID(-1));
	EXPECT_FALSE(Contains(printed, "NOSUCH' in texture 'MISSING")) << "optional: silent";
	EXPECT_TRUE(Contains(printed, "Unknown patch 'NOSUCH' in texture 'LOUD'")) << printed;
	EXPECT_NE(Find("OPTIONAL", TexUse_Override), nullptr) << "a texture really named optional";
}

TEST_F(TextureDefinitions, ScannerErrors)
{
	struct Case
	{
		const char* definitions;
		const char* message;
	};
	const Case cases[] = {
		{ "texture A, 8, 8 { patch PA, 0, 0 { rotate -180 } }", "Rotation must be a multiple of 90 degrees." },
		{ "texture A, 8, 8 { XScale 0 }", "Texture A is defined with null x-scale\n" },
		{ "texture A, 8, 8 { YScale 0 }", "Texture A is defined with null y-scale\n" },
		{ "texture A, 8, 8 { Bright }", "Unknown texture property 'Bright'" },
		{ "texture A, 8, 8 { patch PA, 0, 0 { style sideways } }", "Unknown keyword 'sideways'" },
		{ "notrim UNKNOWN", "NoTrim: UNKNOWN is not a sprite" },
		{ "#include NOWHERE", "Lump 'NOWHERE' not found" },
		{ "something", "Texture definition expected, found 'something'" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.definitions);
		ASSERT_TRUE(MountDefinitions(c.definitions));
		const std::string message = LoadError();
		EXPECT_TRUE(Contains(message, c.message)) << message;
		EXPECT_TRUE(Contains(message, "TEXTURES")) << "the lump is named";
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
}

TEST_F(TextureDefinitions, RecursiveIncludesAreRefused)
{
	struct Case
	{
		const char* what;
		Lumps lumps;
	};
	const Case cases[] = {
		{ "itself", { { "A", Text("#include A") } } },
		{ "a cycle", { { "A", Text("#include B") }, { "B", Text("#include A") } } },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(MountDefinitions("#include A", c.lumps));
		const std::string message = LoadError();
		EXPECT_TRUE(Contains(message, "Recursive #include of 'A'")) << message;
		texManager.DeleteAll();
		fileSystem.DeleteAll();
	}
	// The same lump twice one after the other is no cycle.
	ASSERT_TRUE(MountDefinitions("#include A #include A", { { "A", Text("texture INCL, 8, 8 { patch PA, 0, 0 }") } }));
	EXPECT_EQ(LoadError(), "");
	EXPECT_NE(Find("INCL", TexUse_Override), nullptr);
}

TEST_F(TextureDefinitions, ResolutionOfPatchNames)
{
	ASSERT_TRUE(MountDefinitions(R"(
		texture LOOPA, 8, 8 { patch LOOPB, 0, 0 }
		texture LOOPB, 8, 8 { patch LOOPA, 0, 0 }
		texture INNER, 16, 8 { patch PA, 0, 0 patch PB, 8, 0 }
		texture OUTER, 16, 8 { patch INNER, 0, 0 { rotate 180 } }
		texture PB, 8, 8 { patch PB, 0, 0 { rotate 90 } }
		texture WIDE, 70000, 8 { patch PA, 0, 0 }
	)"));
	const std::string printed = Load();
	EXPECT_TRUE(Contains(printed, "2 Unresolved textures remain\n")) << printed;
	EXPECT_TRUE(Contains(printed, "LOOPA\n"));
	EXPECT_TRUE(Contains(printed, "LOOPB\n"));
	EXPECT_EQ(texManager.CheckForTexture("LOOPA", TexUse_Any, TexLookup_Unfiltered), FTextureID(-1)) << "left nameless";
	EXPECT_TRUE(Contains(printed, "Texture WIDE has invalid dimensions (70000, 8)\n")) << printed;

	FGameTexture* outer = Find("OUTER", TexUse_Override);
	ASSERT_NE(outer, nullptr);
	const TArray<uint8_t> pixels = Pixels(outer);
	EXPECT_EQ(pixels[0], 2) << "a composite of a composite, turned: PB's texels come first";
	EXPECT_EQ(pixels[15 * 8], 1);

	// A definition that names itself takes the older picture of that name.
	FGameTexture* self = Find("PB", TexUse_Override);
	ASSERT_NE(self, nullptr);
	EXPECT_EQ(Pixels(self)[0], 2);
}

TEST_F(TextureDefinitions, RemapDefineAndNotrim)
{
	ASSERT_TRUE(MountFiles({
		{ { "P_START", {} }, { "STARTAN3", SolidPatch(16, 16, 1) }, { "P_END", {} },
			{ "F_START", {} }, { "STARTAN3", std::vector<uint8_t>(4096, 3) }, { "F_END", {} },
			{ "S_START", {} }, { "TROOA1", SolidPatch(8, 8, 1) }, { "S_END", {} },
			{ "PNAMES", Pnames({ "STARTAN3" }) },
			{ "TEXTURE1", DirectoryLump({ { "FIRST", 8, 8, { { 0, 0, 0 } } }, { "STARTAN3", 32, 32, { { 0, 0, 0 } } },
							  { "SKY1", 32, 32, { { 0, 0, 0 } } } }) } },
		{ { "textures/startan3.png", SolidPatch(64, 64, 7) }, { "graphics/sky1.lmp", SolidPatch(64, 16, 8) },
			{ "textures.txt", Text("remap wall LONGNAMEXYZ nothing\n"
								   "remap wall STARTAN3 textures/startan3.png\n"
								   "define SKY1 force32bit 1024 128\n"
								   "notrim TROOA1\n") } },
	}));
	const std::string printed = Load();
	EXPECT_TRUE(Contains(printed, "Attempting to remap non-existent texture LONGNAME to nothing\n")) << printed;

	FGameTexture* wall = Find("STARTAN3", TexUse_Wall);
	ASSERT_NE(wall, nullptr);
	EXPECT_EQ(wall->GetUseType(), TexUse_Wall) << "the replacement keeps the use type";
	EXPECT_EQ(wall->GetTexelWidth(), 64);
	EXPECT_EQ(wall->GetDisplayWidth(), 32.f) << "shown at the replaced texture's size";
	EXPECT_EQ(wall->GetScaleX(), 2.f);
	EXPECT_EQ(Pixels(wall)[0], 7);
	FGameTexture* flat = Find("STARTAN3", TexUse_Flat);
	ASSERT_NE(flat, nullptr);
	EXPECT_EQ(Pixels(flat)[0], 3) << "a flat is no wall";
	FGameTexture* override = texManager.GetGameTexture(texManager.CheckForTexture("STARTAN3", TexUse_Override, 0));
	ASSERT_NE(override, nullptr);
	EXPECT_EQ(override->GetDisplayWidth(), 64.f) << "the textures/ picture, replaced by itself";

	// The graphic SKY1 of the second file is replaced in its place, not
	// joined by another texture of that name.
	TArray<FTextureID> skies;
	texManager.ListTextures("SKY1", skies, true);
	ASSERT_EQ(skies.Size(), 2u);
	EXPECT_EQ(texManager.GetGameTexture(skies[1])->GetUseType(), TexUse_Wall);
	FGameTexture* defined = texManager.GetGameTexture(skies[0]);
	EXPECT_EQ(defined->GetDisplayWidth(), 1024.f);
	EXPECT_EQ(defined->GetDisplayHeight(), 128.f);
	EXPECT_EQ(defined->GetUseType(), TexUse_Override);
	EXPECT_EQ(Pixels(defined)[0], 8);

	EXPECT_NE(Find("TROOA1", TexUse_Sprite)->GetFlags() & GTex_NoTrim, 0u);
}

} // namespace
