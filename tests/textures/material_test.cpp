// Game textures as the hardware renderer sees them: material layers and
// shaders, the automatic layer search, default brightmaps, glow colours,
// sprite rectangles, sky boxes, raw single-patch pictures and the choice
// between a localised graphic and its text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/printf.h"
#include "filesystem/filesystem.h"
#include "image_test_support.h"
#include "support/print_capture.h"
#include "textures/hardware_texture.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "utility/string_table.h"

namespace
{

using imagetest::Column;
using imagetest::ImageFixture;
using imagetest::MakePatch;
using imagetest::Post;

// A w × h patch whose columns hold one pixel of the colour at rows
// top..top + length - 1 and nothing else.
std::vector<uint8_t> BandPatch(int width, int height, uint8_t top, uint8_t length, uint8_t colour, int left = 0,
	int topOffset = 0)
{
	std::vector<std::vector<uint8_t>> columns(size_t(width), Column({ Post(top, std::vector<uint8_t>(length, colour)) }));
	return MakePatch(width, height, columns, left, topOffset);
}

std::unique_ptr<FGameTexture> Plain(const char* name, ETextureType use, int width = 8, int height = 8)
{
	return std::make_unique<FGameTexture>(std::make_unique<FTexture>(width, height), name, use);
}

// An image source that draws nothing and says whether it is a single-part
// composite.
class FakeComposite : public FImageSource
{
public:
	FakeComposite(int width, int height, FImageSource* part) : Part(part)
	{
		Width = width;
		Height = height;
	}
	bool AllowsRawUse() override { return Part == nullptr; }
	FImageSource* GetFirstPartImage() override { return Part; }

	FImageSource* Part;
};

class MaterialFixture : public ImageFixture
{
protected:
	void SetUp() override
	{
		ImageFixture::SetUp();
		texManager.DeleteAll();
		// Texture 1 is the one-texel placeholder every material falls back on.
		placeholder = texManager.AddGameTexture(Plain("", TexUse_Null, 1, 1));
	}
	void TearDown() override
	{
		texManager.DeleteAll();
		UserShaderList.Clear();
		gl_customshader = true;
		ImageFixture::TearDown();
	}
	FTexture* Placeholder() const { return texManager.GetGameTexture(placeholder)->GetTexture(); }

	FTextureID placeholder;
};

TEST_F(MaterialFixture, LayersFollowTheMapsATextureHas)
{
	FGameTexture* plain = texManager.GetGameTexture(texManager.AddGameTexture(Plain("PLAIN", TexUse_Wall)));
	FMaterial* material = FMaterial::ValidateTexture(plain, 0);
	ASSERT_NE(material, nullptr);
	ASSERT_EQ(material->NumLayers(), 4);
	MaterialLayerInfo* info = nullptr;
	material->GetLayer(0, 0, &info);
	EXPECT_EQ(info->LayerTex, plain->GetTexture());
	for (int i = 1; i < 4; i++)
	{
		material->GetLayer(i, 0, &info);
		EXPECT_EQ(info->LayerTex, Placeholder()) << "layer " << i;
	}
	EXPECT_EQ(material->GetLayerFlags(), 0);
	EXPECT_EQ(material->GetShaderIndex(), Shader_Default);
	EXPECT_EQ(FMaterial::ValidateTexture(plain, 0), material) << "made once, then cached";

	FGameTexture* bright = texManager.GetGameTexture(texManager.AddGameTexture(Plain("BRIGHT", TexUse_Wall)));
	bright->SetBrightmap(new FTexture(8, 8));
	FMaterial* brightMaterial = FMaterial::ValidateTexture(bright, 0);
	EXPECT_EQ(brightMaterial->GetLayerFlags(), TEXF_Brightmap);
	brightMaterial->GetLayer(1, 0, &info);
	EXPECT_EQ(info->LayerTex, bright->GetBrightmap());

	FGameTexture* pbr = texManager.GetGameTexture(texManager.AddGameTexture(Plain("PBR", TexUse_Wall)));
	FGameTextureLayers& layers = pbr->Layers();
	FTexture* maps[4] = { new FTexture(8, 8), new FTexture(8, 8), new FTexture(8, 8), new FTexture(8, 8) };
	layers.Normal.reset(maps[0]);
	layers.Metallic.reset(maps[1]);
	layers.Roughness.reset(maps[2]);
	layers.AmbientOcclusion.reset(maps[3]);
	layers.Glowmap.reset(new FTexture(8, 8));
	FMaterial* pbrMaterial = FMaterial::ValidateTexture(pbr, 0);
	EXPECT_EQ(pbrMaterial->GetShaderIndex(), Shader_PBR);
	ASSERT_EQ(pbrMaterial->NumLayers(), 8);
	for (int i = 0; i < 4; i++)
	{
		pbrMaterial->GetLayer(i + 1, 0, &info);
		EXPECT_EQ(info->LayerTex, maps[i]) << "map " << i;
	}
	EXPECT_EQ(pbrMaterial->GetLayerFlags(), TEXF_Glowmap);

	FGameTexture* specular = texManager.GetGameTexture(texManager.AddGameTexture(Plain("SHINE", TexUse_Wall)));
	specular->Layers().Normal.reset(new FTexture(8, 8));
	specular->Layers().Specular.reset(new FTexture(8, 8));
	EXPECT_EQ(FMaterial::ValidateTexture(specular, 0)->GetShaderIndex(), Shader_Specular);
	EXPECT_EQ(FMaterial::ValidateTexture(specular, 0)->NumLayers(), 6);

	// A warped texture keeps its warp shader and leaves its maps out.
	FGameTexture* warped = texManager.GetGameTexture(texManager.AddGameTexture(Plain("WARP", TexUse_Wall)));
	warped->Layers().Normal.reset(new FTexture(8, 8));
	warped->Layers().Specular.reset(new FTexture(8, 8));
	warped->SetWarpKind(2);
	EXPECT_EQ(FMaterial::ValidateTexture(warped, 0)->GetShaderIndex(), 2);
	EXPECT_EQ(FMaterial::ValidateTexture(warped, 0)->NumLayers(), 4);
}

TEST_F(MaterialFixture, UserShadersNeedTheSettingAndAMatchingMaterialType)
{
	UserShaderList.Push({ "shaders/glow.fp", Shader_Default, "", 0, 0 });
	UserShaderList.Push({ "shaders/pbr.fp", Shader_PBR, "", 0, 0 });
	auto make = [](const char* name, int shader) {
		FGameTexture* texture = texManager.GetGameTexture(texManager.AddGameTexture(Plain(name, TexUse_Wall)));
		texture->SetShaderIndex(shader);
		texture->Layers().CustomShaderTextures[0].reset(new FTexture(4, 4));
		texture->Layers().CustomShaderTextures[2].reset(new FTexture(4, 4));
		return texture;
	};
	FGameTexture* user = make("USER", Shader_FirstUser);
	FMaterial* material = FMaterial::ValidateTexture(user, 0);
	EXPECT_EQ(material->GetShaderIndex(), Shader_FirstUser);
	EXPECT_EQ(material->NumLayers(), 6) << "both custom textures follow the three fixed layers";
	MaterialLayerInfo* info = nullptr;
	material->GetLayer(5, 0, &info);
	EXPECT_EQ(info->LayerTex, user->GetLayers()->CustomShaderTextures[2].get());
	EXPECT_EQ(info->Clamping, 0);

	FGameTexture* mismatched = make("MISMATCH", Shader_FirstUser + 1);
	EXPECT_EQ(FMaterial::ValidateTexture(mismatched, 0)->GetShaderIndex(), Shader_Default)
		<< "the entry extends the PBR shader, which this texture does not use";
	FGameTexture* unknown = make("UNKNOWN", Shader_FirstUser + 7);
	EXPECT_EQ(FMaterial::ValidateTexture(unknown, 0)->GetShaderIndex(), Shader_Default);

	gl_customshader = false;
	FGameTexture* off = make("OFF", Shader_FirstUser);
	off->SetWarpKind(1);
	FMaterial* offMaterial = FMaterial::ValidateTexture(off, 0);
	EXPECT_EQ(offMaterial->GetShaderIndex(), 1) << "the shader of the first step stays";
	EXPECT_EQ(offMaterial->NumLayers(), 4);
}

// Counts the hardware textures made, by bytes per texel.
int indexedMade = 0;
int trueColorMade = 0;
IHardwareTexture* NewCountingHardwareTexture(int bytesPerTexel)
{
	(bytesPerTexel == 1 ? indexedMade : trueColorMade)++;
	return new IHardwareTexture();
}

TEST_F(MaterialFixture, ValidateTextureChoosesTheCacheSlot)
{
	EXPECT_EQ(FMaterial::ValidateTexture(nullptr, 0), nullptr);
	EXPECT_EQ(FMaterial::ValidateTexture(texManager.GetGameTexture(FTextureID(0)), 0), nullptr) << "the null texture";

	// A plain FTexture is no image texture, so it never expands.
	FGameTexture* texture = texManager.GetGameTexture(texManager.AddGameTexture(Plain("FLAGS", TexUse_Wall)));
	EXPECT_EQ(FMaterial::ValidateTexture(texture, TexBuf_Expand, false), nullptr) << "not made without create";
	FMaterial* expanded = FMaterial::ValidateTexture(texture, TexBuf_Expand);
	EXPECT_EQ(expanded->GetScaleFlags(), 0);
	EXPECT_EQ(texture->GetMaterial(0), expanded);

	FMaterial* indexed = FMaterial::ValidateTexture(texture, TexBuf_Indexed | TexBuf_Upscale);
	EXPECT_EQ(texture->GetMaterial(4), indexed);
	EXPECT_EQ(indexed->GetScaleFlags(), TexBuf_Indexed);
	EXPECT_EQ(indexed->GetShaderIndex(), Shader_Paletted);
	ASSERT_EQ(indexed->NumLayers(), 1);

	TextureBackendCallbacks saved = TextureBackendHooks;
	TextureBackendHooks.CreateHardwareTexture = &NewCountingHardwareTexture;
	indexedMade = trueColorMade = 0;
	IHardwareTexture* first = indexed->GetLayer(0, 5);
	EXPECT_NE(first, nullptr);
	EXPECT_EQ(indexed->GetLayer(0, 9), first) << "every translation asks for the untranslated indexed texture";
	EXPECT_EQ(indexedMade, 1);
	EXPECT_EQ(trueColorMade, 0);
	texture->GetTexture()->CleanHardwareTextures(true);
	TextureBackendHooks = saved;

	// The frame buffer makes the backend's materials once it is up.
	static FGameTexture* asked = nullptr;
	FMaterial* (*savedHook)(FGameTexture*, int) = CreateMaterialHook;
	CreateMaterialHook = [](FGameTexture* tex, int flags) {
		asked = tex;
		return new FMaterial(tex, flags);
	};
	FGameTexture* other = texManager.GetGameTexture(texManager.AddGameTexture(Plain("HOOKED", TexUse_Wall)));
	EXPECT_NE(FMaterial::ValidateTexture(other, 0), nullptr);
	EXPECT_EQ(asked, other);
	CreateMaterialHook = savedHook;
}

TEST_F(MaterialFixture, CanvasesAndScreenWrappers)
{
	auto* canvas = new FCanvasTexture(16, 16);
	FGameTexture* camera = texManager.GetGameTexture(texManager.AddGameTexture(std::make_unique<FGameTexture>(canvas, "CAM", TexUse_Wall)));
	camera->SetShaderIndex(Shader_FirstUser + 2);
	FMaterial* material = FMaterial::ValidateTexture(camera, 0);
	EXPECT_EQ(material->NumLayers(), 1) << "camera textures get no brightmap";
	MaterialLayerInfo* info = nullptr;
	material->GetLayer(0, 0, &info);
	EXPECT_EQ(info->Clamping, 9);
	EXPECT_EQ(material->GetShaderIndex(), Shader_FirstUser + 2);
	EXPECT_EQ(canvas->GetTranslucency(), 0);

	auto* wrapper = new FWrapperTexture(4, 4, 0);
	FGameTexture* screen = texManager.GetGameTexture(texManager.AddGameTexture(std::make_unique<FGameTexture>(wrapper, "SCREEN", TexUse_SWCanvas)));
	EXPECT_EQ(FMaterial::ValidateTexture(screen, 0)->GetShaderIndex(), Shader_Paletted);
	EXPECT_EQ(FMaterial::ValidateTexture(screen, 0)->NumLayers(), 1);
}

// A backend material that counts how often its descriptors were dropped.
class CountingMaterial : public FMaterial
{
public:
	using FMaterial::FMaterial;
	void DeleteDescriptors() override { dropped++; }
	int dropped = 0;
};

TEST_F(MaterialFixture, GameTextureUpkeep)
{
	FGameTexture* texture = texManager.GetGameTexture(texManager.AddGameTexture(Plain("KEEP", TexUse_Wall, 64, 64)));
	FMaterial* (*savedHook)(FGameTexture*, int) = CreateMaterialHook;
	CreateMaterialHook = [](FGameTexture* tex, int flags) -> FMaterial* { return new CountingMaterial(tex, flags); };
	auto* material = static_cast<CountingMaterial*>(FMaterial::ValidateTexture(texture, 0));
	CreateMaterialHook = savedHook;
	texture->CleanHardwareData(false);
	EXPECT_EQ(material->dropped, 1) << "the material stays, its descriptors go";
	EXPECT_EQ(texture->GetMaterial(0), material);

	// 64 texels shown as 41 units: 64 / 41 in floats times 41 falls just
	// short of 64, so the scale is nudged up.
	texture->ScaleToShownSize(41, 32);
	EXPECT_EQ(texture->GetDisplayWidth(), 41.f);
	EXPECT_GT(texture->GetScaleX(), 64.f / 41.f);
	EXPECT_EQ(int(texture->GetScaleX() * 41.f), 64);
	EXPECT_EQ(texture->GetScaleY(), 2.f);

	texture->Setup(new FTexture(16, 8));
	EXPECT_EQ(texture->GetTexelWidth(), 16);
	EXPECT_EQ(texture->GetDisplayHeight(), 8.f);
	EXPECT_EQ(texture->GetScaleX(), 1.f);
	EXPECT_EQ(texture->GetID().GetIndex(), -1) << "set again when the texture is registered";

	FloatRect* areas = nullptr;
	texture->GetTexture()->AreaCount = 2;
	EXPECT_EQ(texture->GetAreas(&areas), 2);
	texture->SetShaderIndex(Shader_FirstUser);
	EXPECT_EQ(texture->GetAreas(&areas), 0) << "a texture shader may draw anywhere";
	texture->GetTexture()->AreaCount = 0;
}

// Full-path lumps come from a folder mounted as a resource file.
class LayerFiles : public MaterialFixture
{
protected:
	bool MountFolder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
	{
		for (const auto& [path, data] : files)
		{
			folder.write("res/" + path, data);
		}
		std::vector<std::string> names = { (folder.path() / "res").string() };
		return fileSystem.InitMultipleFiles(names);
	}
	FGameTexture* Add(const char* name, FImageSource* image, ETextureType use = TexUse_Wall)
	{
		return texManager.GetGameTexture(texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(image), name, use)));
	}
};

TEST_F(LayerFiles, AutoMaterialsFollowTheNamingConvention)
{
	ASSERT_TRUE(MountFolder({ { "walls/wall1.lmp", BandPatch(8, 8, 0, 8, 3) },
		{ "textures/wall1.png.lmp", BandPatch(8, 8, 0, 8, 3) },
		{ "brightmaps/auto/WALL1.lmp", BandPatch(8, 8, 0, 8, 5) },
		{ "brightmaps/textures/wall1.lmp", BandPatch(8, 8, 0, 8, 6) },
		{ "materials/normalmaps/auto/WALL1.lmp", BandPatch(8, 8, 0, 8, 7) },
		{ "materials/ao/auto/wall1.dat", BandPatch(8, 8, 0, 8, 8) } }));
	FImageSource* image = FImageSource::GetImage(fileSystem.CheckNumForFullName("walls/wall1.lmp"), false);
	ASSERT_NE(image, nullptr);

	FGameTexture* shortName = Add("WALL1", image);
	shortName->AddAutoMaterials();
	ASSERT_NE(shortName->GetBrightmap(), nullptr);
	EXPECT_EQ(shortName->GetBrightmap()->GetSourceLump(), fileSystem.CheckNumForFullName("brightmaps/auto/WALL1.lmp"));
	ASSERT_NE(shortName->GetLayers(), nullptr);
	EXPECT_EQ(shortName->GetLayers()->Normal->GetSourceLump(), fileSystem.CheckNumForFullName("materials/normalmaps/auto/WALL1.lmp"));
	EXPECT_EQ(shortName->GetLayers()->AmbientOcclusion->GetSourceLump(), fileSystem.CheckNumForFullName("materials/ao/auto/wall1.dat"));
	EXPECT_FALSE(shortName->GetLayers()->Specular);
	EXPECT_NE(shortName->GetFlags() & GTex_AutoMaterialsAdded, 0u);

	FGameTexture* fullName = Add("textures/wall1.png", image);
	fullName->SetFlags(GTex_FullName);
	fullName->AddAutoMaterials();
	ASSERT_NE(fullName->GetBrightmap(), nullptr);
	EXPECT_EQ(fullName->GetBrightmap()->GetSourceLump(), fileSystem.CheckNumForFullName("brightmaps/textures/wall1.lmp"))
		<< "the extension is not compared";

	FGameTexture* explicitMap = Add("WALL1", image);
	FTexture* own = new FTexture(8, 8);
	explicitMap->SetBrightmap(own);
	explicitMap->AddAutoMaterials();
	EXPECT_EQ(explicitMap->GetBrightmap(), own);
	EXPECT_NE(explicitMap->GetLayers()->Normal.get(), nullptr) << "the empty layers are still filled";

	// A layer stays valid while the texture it came from stays in the table,
	// and the search runs once.
	FGameTexture* again = Add("WALL1", image);
	again->SetFlags(GTex_AutoMaterialsAdded);
	again->AddAutoMaterials();
	EXPECT_EQ(again->GetBrightmap(), nullptr);
}

TEST_F(LayerFiles, DefaultBrightmapNeedsAFullbrightPixel)
{
	ASSERT_TRUE(Mount({ { "LIT", BandPatch(4, 4, 0, 4, 9) }, { "DARK", BandPatch(4, 4, 0, 4, 10) } }));
	const int white = paletteMatcher.PickColor(255, 255, 255);
	GPalette.GlobalBrightmap.MakeIdentity();
	for (int i = 0; i < 256; i++)
	{
		GPalette.GlobalBrightmap.IndexMap[i] = uint8_t(i == 9 ? white : 0);
	}
	GPalette.GlobalBrightmapPresent = true;
	const int savedDeveloper = developer;
	const int savedLevel = DeveloperLevel;
	developer = 4;
	DeveloperLevel = 4;

	FImageSource* lit = FImageSource::GetImage(Lump("LIT"), false);
	FImageSource* dark = FImageSource::GetImage(Lump("DARK"), false);
	ASSERT_TRUE(lit != nullptr && dark != nullptr && lit->UsesGamePalette);
	PrintCapture capture;
	FGameTexture* litWall = Add("LIT", lit);
	litWall->CreateDefaultBrightmap();
	EXPECT_EQ(capture.Take(), "brightmap created for texture 'LIT'\n");
	ASSERT_NE(litWall->GetBrightmap(), nullptr);
	EXPECT_EQ(FMaterial::ValidateTexture(litWall, 0)->GetLayerFlags(), TEXF_Brightmap);

	FGameTexture* darkWall = Add("DARK", dark);
	darkWall->CreateDefaultBrightmap();
	EXPECT_EQ(capture.Take(), "No bright pixels found in texture 'DARK'\n");
	EXPECT_EQ(darkWall->GetBrightmap(), nullptr);
	darkWall->CreateDefaultBrightmap();
	EXPECT_EQ(capture.Take(), "") << "the test runs once";

	DeveloperLevel = 3;
	developer = 3;
	Add("DARK", dark)->CreateDefaultBrightmap();
	EXPECT_EQ(capture.Take(), "") << "the miss is reported at level 4 only";

	for (ETextureType use : { TexUse_Graphic, TexUse_FontChar, ETextureType::Decal })
	{
		FGameTexture* graphic = Add("LIT", lit, use);
		graphic->CreateDefaultBrightmap();
		EXPECT_EQ(graphic->GetBrightmap(), nullptr) << int(use);
	}
	EXPECT_EQ(capture.Take(), "");

	GPalette.GlobalBrightmapPresent = false;
	developer = savedDeveloper;
	DeveloperLevel = savedLevel;
}

TEST_F(LayerFiles, GlowColourAndSpriteExpansion)
{
	ASSERT_TRUE(Mount({ { "RED", BandPatch(4, 4, 0, 4, 200) }, { "SPRITE", BandPatch(6, 8, 2, 3, 7, 3, 20) } }));
	// A texture without an image source shows black texels.
	FGameTexture* black = texManager.GetGameTexture(texManager.AddGameTexture(Plain("BLACK", TexUse_Wall)));
	black->SetFlags(GTex_Glowing);
	float rgb[3] = { 1, 1, 1 };
	black->GetGlowColor(rgb);
	EXPECT_FALSE(black->isGlowing());
	EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.f);

	FGameTexture* red = Add("RED", FImageSource::GetImage(Lump("RED"), false));
	red->SetFlags(GTex_Glowing);
	red->GetGlowColor(rgb);
	EXPECT_TRUE(red->isGlowing());
	// Colour 200 is (200, 55, 100): the brightest channel becomes 153.
	EXPECT_FLOAT_EQ(rgb[0], 153 / 255.f);
	EXPECT_FLOAT_EQ(rgb[1], 42 / 255.f);

	FImageSource* spriteImage = FImageSource::GetImage(Lump("SPRITE"), false);
	FGameTexture* shaded = Add("SPRITE", spriteImage, TexUse_Sprite);
	shaded->SetShaderIndex(Shader_FirstUser);
	EXPECT_FALSE(shaded->ShouldExpandSprite());
	FGameTexture* mismatched = Add("SPRITE", spriteImage, TexUse_Sprite);
	mismatched->SetBrightmap(new FTexture(12, 16));
	EXPECT_FALSE(mismatched->ShouldExpandSprite());
	FGameTexture* matching = Add("SPRITE", spriteImage, TexUse_Sprite);
	matching->SetBrightmap(new FTexture(6, 8));
	EXPECT_TRUE(matching->ShouldExpandSprite());
	FGameTexture* glowing = Add("SPRITE", spriteImage, TexUse_Sprite);
	glowing->Layers().Glowmap.reset(new FTexture(3, 8));
	EXPECT_FALSE(glowing->ShouldExpandSprite());
	EXPECT_FALSE(texManager.GetGameTexture(texManager.AddGameTexture(Plain("PLAIN", TexUse_Sprite)))->ShouldExpandSprite())
		<< "only image textures expand";
}

TEST_F(LayerFiles, SpriteRectanglesFollowTheTrimAndTheOffsetSet)
{
	// 6 × 8 with visible rows 2..4 in every column, offsets (3, 20).
	ASSERT_TRUE(Mount({ { "SPRITE", BandPatch(6, 8, 2, 3, 7, 3, 20) } }));
	FImageSource* image = FImageSource::GetImage(Lump("SPRITE"), false);
	FGameTexture* sprite = Add("SPRITE", image, TexUse_Sprite);
	EXPECT_EQ(sprite->GetTexelLeftOffset(0), 3);
	EXPECT_EQ(sprite->GetTexelTopOffset(1), 20);
	sprite->SetOffsets(1, 5, 30);

	// Change callbacks run only once start-up enables them.
	FBaseCVar::EnableCallbacks();
	r_spriteadjust = 2;
	sprite->SetupSpriteData();
	const SpriteRectInfo* info = sprite->GetSpriteInfo();
	ASSERT_NE(info, nullptr);
	EXPECT_FLOAT_EQ(info[0].SpriteRect.left, -5);
	EXPECT_FLOAT_EQ(info[0].SpriteRect.top, -30);
	EXPECT_FLOAT_EQ(info[0].SpriteRect.width, 6);
	ASSERT_TRUE(info[1].Trimmed);
	EXPECT_EQ(info[1].FrameWidth, 8);
	EXPECT_EQ(info[1].FrameHeight, 10);
	EXPECT_EQ(info[1].Trim[1], 2);
	EXPECT_EQ(info[1].Trim[3], 3);
	// One texel of frame, then the three visible rows from row 2.
	EXPECT_FLOAT_EQ(info[1].SpriteRect.left, -6);
	EXPECT_FLOAT_EQ(info[1].SpriteRect.top, -31 + 2);
	EXPECT_FLOAT_EQ(info[1].SpriteRect.width, 8);
	EXPECT_FLOAT_EQ(info[1].SpriteRect.height, 10 - 5);
	EXPECT_FLOAT_EQ(info[1].RangeV[0], 0.2f);
	EXPECT_FLOAT_EQ(info[1].RangeV[1], 1 - 3 / 10.f);

	struct Case
	{
		int value;
		int hardware;
		int software;
	};
	for (const Case c : { Case{ 2, 1, 0 }, Case{ 1, 0, 1 }, Case{ 3, 1, 1 }, Case{ 0, 0, 0 } })
	{
		r_spriteadjust = c.value;
		EXPECT_EQ(hwSpriteOffsetSet, c.hardware) << c.value;
		EXPECT_EQ(swSpriteOffsetSet, c.software) << c.value;
	}
	r_spriteadjust = 1;
	EXPECT_FLOAT_EQ(info[0].SpriteRect.left, -3) << "the setting moves textures whose offset sets differ";
	EXPECT_FLOAT_EQ(info[1].RangeV[1], 1 - 3 / 10.f) << "recomputing does not shrink the range again";
	r_spriteadjust = 2;
	FBaseCVar::DisableCallbacks();

	FGameTexture* untrimmed = Add("SPRITE", image, TexUse_Sprite);
	untrimmed->SetFlags(GTex_NoTrim);
	untrimmed->SetupSpriteData();
	EXPECT_FALSE(untrimmed->GetSpriteInfo()[1].Trimmed);
	EXPECT_FLOAT_EQ(untrimmed->GetSpriteInfo()[1].SpriteRect.height, 10);
}

TEST_F(LayerFiles, SkyBoxesRawPicturesAndUpscaleMarks)
{
	ASSERT_TRUE(Mount({ { "SKY1", BandPatch(16, 8, 0, 8, 4) }, { "FACE", BandPatch(4, 4, 0, 4, 4) } }));
	FImageSource* skyImage = FImageSource::GetImage(Lump("SKY1"), false);
	FGameTexture* sky = Add("SKY1", skyImage);

	FSkyBox box("SKY1");
	EXPECT_EQ(box.ReplacedTexture, sky);
	box.SetSize();
	EXPECT_EQ(box.GetSourceImage(), skyImage);
	EXPECT_EQ(box.GetTexelWidth(), 16);
	FSkyBox unnamed("NOSKY");
	EXPECT_EQ(unnamed.ReplacedTexture, nullptr);
	FGameTexture* face = Add("FACE", FImageSource::GetImage(Lump("FACE"), false));
	unnamed.FaceTextures[0] = face;
	unnamed.SetSize();
	EXPECT_EQ(unnamed.ReplacedTexture, face);
	EXPECT_EQ(unnamed.GetTexelHeight(), 4);

	// A composite of one patch of its own size is drawn as that patch.
	auto* single = new FakeComposite(16, 8, skyImage);
	const FTextureID composite = texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(single), "ONEPATCH", TexUse_Wall));
	const FTextureID raw = texManager.GetRawTexture(composite, true);
	EXPECT_EQ(raw, composite) << "nothing made without a lookup";
	const FTextureID made = texManager.GetRawTexture(composite);
	ASSERT_NE(made, composite);
	EXPECT_EQ(texManager.GetGameTexture(made)->GetTexture()->GetSourceImage(), skyImage);
	EXPECT_EQ(texManager.GetGameTexture(made)->GetName(), "");
	EXPECT_EQ(texManager.GetRawTexture(composite), made);
	EXPECT_EQ(texManager.GetRawTexture(made), made);
	EXPECT_EQ(texManager.CheckForTexture("ONEPATCH", TexUse_Wall), composite);

	auto* offsize = new FakeComposite(32, 8, skyImage);
	const FTextureID wide = texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(offsize), "WIDE", TexUse_Wall));
	EXPECT_EQ(texManager.GetRawTexture(wide), wide);
	const FTextureID flat = texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(single), "FLAT", TexUse_Flat));
	EXPECT_EQ(texManager.GetRawTexture(flat), flat);

	// Adding a texture decides its upscale mark, unless the mark is held.
	auto marked = Plain("MARKED", TexUse_Wall);
	marked->SetUpscaleFlag(2);
	FGameTexture* byHand = texManager.GetGameTexture(texManager.AddGameTexture(std::move(marked)));
	EXPECT_EQ(byHand->GetUpscaleFlag(), 2);
	EXPECT_EQ(sky->GetUpscaleFlag(), 1);

	// A texture that goes away takes its lump link with it.
	{
		FGameTexture linked(new FImageTexture(FImageSource::GetImage(Lump("FACE"), false)), "FACE");
		texManager.SetLinkedTexture(Lump("FACE"), &linked);
		EXPECT_EQ(texManager.GetLinkedTexture(Lump("FACE")), &linked);
	}
	EXPECT_EQ(texManager.GetLinkedTexture(Lump("FACE")), nullptr);
	texManager.SetLinkedTexture(Lump("FACE"), FTextureManager::NoPicture);
	{
		FGameTexture other(new FImageTexture(FImageSource::GetImage(Lump("FACE"), false)), "FACE");
	}
	EXPECT_EQ(texManager.GetLinkedTexture(Lump("FACE")), FTextureManager::NoPicture) << "another texture's link stays";
}

TEST_F(LayerFiles, LocalisedGraphicsOrTheirText)
{
	ASSERT_TRUE(Mount({ { "M_TITLE", BandPatch(4, 4, 0, 4, 4) } }));
	const int savedLastIwad = fileSystem.lastIwadFile;
	fileSystem.lastIwadFile = 0;
	const FTextureID title = texManager.AddGameTexture(std::make_unique<FGameTexture>(std::make_unique<FImageTexture>(FImageSource::GetImage(Lump("M_TITLE"), false)), "M_TITLE", TexUse_Graphic));
	LocalStrings.InsertString(0, default_table, FName("ONLYDEFAULT"), "Default");
	LocalStrings.InsertString(0, MakeLanguageId('e', 'n'), FName("TRANSLATED"), "Translated");
	LocalStrings.UpdateLanguage("en");

	struct Case
	{
		const char* substitute;
		int mode;
		bool graphic;
	};
	const Case cases[] = {
		{ "plain text", 4, true },
		{ "$NOSUCHLABEL", 4, true },
		{ "$ONLYDEFAULT", 4, false },
		{ "$ONLYDEFAULT", 2, true },
		{ "$TRANSLATED", 2, false },
		{ "$TRANSLATED", 3, false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(texManager.OkForLocalization(title, c.substitute, c.mode), c.graphic) << c.substitute << " mode " << c.mode;
	}
	fileSystem.lastIwadFile = -1;
	EXPECT_TRUE(texManager.OkForLocalization(title, "$TRANSLATED", 3)) << "a graphic of an add-on file stays";

	const FTextureID variant = texManager.AddGameTexture(Plain("M_TITLE_X", TexUse_Graphic));
	texManager.AddLocalizedVariant(title.GetIndex(), MakeLanguageId('e', 'n', 'u'), variant.GetIndex());
	EXPECT_TRUE(texManager.OkForLocalization(title, "$TRANSLATED", 4)) << "a localised picture exists";
	// The variants outlive the table; point this one back at itself so that
	// later tables of this program see no variant.
	texManager.AddLocalizedVariant(title.GetIndex(), MakeLanguageId('e', 'n', 'u'), title.GetIndex());
	LocalStrings.DeleteString(default_table, FName("ONLYDEFAULT"));
	LocalStrings.DeleteString(MakeLanguageId('e', 'n'), FName("TRANSLATED"));
	fileSystem.lastIwadFile = savedLastIwad;
}

} // namespace

namespace
{

TEST_F(MaterialFixture, TableSideStoresLiveUntilDeleteAll)
{
	const FTextureID wall = texManager.AddGameTexture(Plain("WALL", TexUse_Wall));
	const FTextureID paletted = texManager.AddGameTexture(Plain("WALLPAL", TexUse_Wall));
	EXPECT_EQ(texManager.GetPalettedVariant(wall), -1);
	texManager.SetPalettedVariant(wall, paletted);
	EXPECT_EQ(texManager.GetPalettedVariant(wall), paletted.GetIndex());
	texManager.SetPalettedVariant(wall, FTextureID(0x7fffffff));
	EXPECT_EQ(texManager.GetPalettedVariant(wall), -1) << "a variant outside the table is none";
	texManager.SetPalettedVariant(FTextureID(-5), paletted);
	EXPECT_EQ(texManager.GetPalettedVariant(FTextureID(texManager.NumTextures())), -1);

	TArray<uint8_t>& tiles = texManager.GetNewBuildTileData();
	tiles.Resize(4096);
	const uint8_t* pixels = tiles.Data();
	for (int i = 0; i < 20; i++) texManager.GetNewBuildTileData();
	EXPECT_EQ(tiles.Data(), pixels) << "more tile files never move the first one's pixels";
	EXPECT_EQ(texManager.NumBuildTileFiles(), 21u);

	TextureManipulation first;
	first.DesaturationFactor = 0.5f;
	texManager.InsertTextureManipulation(FName("WALL"), first);
	first.DesaturationFactor = 1;
	texManager.InsertTextureManipulation(FName("wall"), first);
	ASSERT_NE(texManager.GetTextureManipulation(FName("WALL")), nullptr);
	EXPECT_EQ(texManager.GetTextureManipulation(FName("WALL"))->DesaturationFactor, 1.f);
	EXPECT_EQ(texManager.GetTextureManipulation(FName("OTHER")), nullptr);

	texManager.DeleteAll();
	EXPECT_EQ(texManager.NumBuildTileFiles(), 0u);
	EXPECT_EQ(texManager.GetTextureManipulation(FName("WALL")), nullptr);
}

} // namespace

TEST(HardwareTextureSlots, UntranslatedPlainUsesFixedSlotsOthersAreKeyed)
{
	FHardwareTextureSlots slots;
	FHardwareTextureSlots::Slot& plain = slots.GetSlot(0, 0);
	FHardwareTextureSlots::Slot& expanded = slots.GetSlot(0, TexBuf_Expand);
	EXPECT_NE(&plain, &expanded);
	EXPECT_EQ(&slots.GetSlot(0, 0), &plain) << "the same fixed slot each time";
	EXPECT_EQ(plain.Key, 0);

	FHardwareTextureSlots::Slot& upscaled = slots.GetSlot(0, TexBuf_Upscale);
	EXPECT_EQ(upscaled.Key, 0x2000000) << "upscaled copies are keyed by their flags";
	EXPECT_EQ(&slots.GetSlot(0, TexBuf_Upscale), &upscaled);
	FHardwareTextureSlots::Slot& negative = slots.GetSlot(-1, 0);
	EXPECT_EQ(uint32_t(negative.Key), 0x80000000u);
	FHardwareTextureSlots::Slot& luminosity = slots.GetSlot(0x40000000 | (3 << 17) | 0x02f0, 0);
	EXPECT_EQ(luminosity.Key, 0xFF0006);
}
