#include "render/scene/gldefs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "console/colors.h"
#include "utility/printf.h"
#include "utility/scanner.h"
#include "filesystem/filesystem.h"
#include "level/dynamic_light.h"
#include "level/gamedefs/game_info.h"
#include "objects/class_registry.h"
#include "textures/textures.h"
#include "world/actor.h"
#include "world/light_defaults.h"
#include "world/state_lights.h"

namespace
{

const char* const CoreKeywords[] = { "pointlight", "pulselight", "flickerlight", "flickerlight2", "sectorlight",
	"object", "clearlights", "shader", "clearshaders", "skybox", "glow", "brightmap", "disable_fullbright",
	"hardwareshader", "detail", "#include", "material", "lightsizefactor", "colorization", nullptr };

enum
{
	TAG_POINTLIGHT,
	TAG_PULSELIGHT,
	TAG_FLICKERLIGHT,
	TAG_FLICKERLIGHT2,
	TAG_SECTORLIGHT,
	TAG_OBJECT,
	TAG_CLEARLIGHTS,
	TAG_SHADER,
	TAG_CLEARSHADERS,
	TAG_SKYBOX,
	TAG_GLOW,
	TAG_BRIGHTMAP,
	TAG_DISABLE_FB,
	TAG_HARDWARESHADER,
	TAG_DETAIL,
	TAG_INCLUDE,
	TAG_MATERIAL,
	TAG_LIGHTSIZEFACTOR,
	TAG_COLORIZATION,
};

const char* const LightTags[] = { "color", "size", "secondarySize", "offset", "chance", "interval", "scale", "frame",
	"light", "{", "}", "subtractive", "additive", "halo", "dontlightself", "attenuate", "dontlightactors", "spot",
	"noshadowmap", "dontlightothers", "dontlightmap", nullptr };

enum
{
	LIGHTTAG_COLOR,
	LIGHTTAG_SIZE,
	LIGHTTAG_SECSIZE,
	LIGHTTAG_OFFSET,
	LIGHTTAG_CHANCE,
	LIGHTTAG_INTERVAL,
	LIGHTTAG_SCALE,
	LIGHTTAG_FRAME,
	LIGHTTAG_LIGHT,
	LIGHTTAG_OPENBRACE,
	LIGHTTAG_CLOSEBRACE,
	LIGHTTAG_SUBTRACTIVE,
	LIGHTTAG_ADDITIVE,
	LIGHTTAG_HALO,
	LIGHTTAG_DONTLIGHTSELF,
	LIGHTTAG_ATTENUATE,
	LIGHTTAG_DONTLIGHTACTORS,
	LIGHTTAG_SPOT,
	LIGHTTAG_NOSHADOWMAP,
	LIGHTTAG_DONTLIGHTOTHERS,
	LIGHTTAG_DONTLIGHTMAP,
};

// The flag bit each switch keyword sets or clears.
uint32_t SwitchFlag(int tag)
{
	switch (tag)
	{
	case LIGHTTAG_SUBTRACTIVE: return LF_SUBTRACTIVE;
	case LIGHTTAG_ADDITIVE: return LF_ADDITIVE;
	case LIGHTTAG_DONTLIGHTSELF: return LF_DONTLIGHTSELF;
	case LIGHTTAG_DONTLIGHTACTORS: return LF_DONTLIGHTACTORS;
	case LIGHTTAG_NOSHADOWMAP: return LF_NOSHADOWMAP;
	case LIGHTTAG_DONTLIGHTOTHERS: return LF_LIGHTONLYTARGET;
	case LIGHTTAG_DONTLIGHTMAP: return LF_DONTLIGHTMAP;
	default: return 0;
	}
}

// Which keywords each light type takes beyond the common ones.
bool TypeTakes(int type, int tag)
{
	switch (tag)
	{
	case LIGHTTAG_SIZE: return type != SectorLight;
	case LIGHTTAG_SECSIZE: return type == PulseLight || type == FlickerLight || type == RandomFlickerLight;
	case LIGHTTAG_INTERVAL: return type == PulseLight || type == RandomFlickerLight;
	case LIGHTTAG_CHANCE: return type == FlickerLight;
	case LIGHTTAG_SCALE: return type == SectorLight;
	case LIGHTTAG_FRAME:
	case LIGHTTAG_LIGHT: return false;
	default: return true;
	}
}

const char* DefaultLumpForGame()
{
	switch (gameinfo.gametype)
	{
	case GAME_Doom: return "DOOMDEFS";
	case GAME_Heretic: return "HTICDEFS";
	case GAME_Hexen: return "HEXNDEFS";
	case GAME_Strife: return "STRFDEFS";
	case GAME_Chex: return "CHEXDEFS";
	default: return nullptr;
	}
}

FGameTexture* FindTexture(const char* name, ETextureType use, unsigned flags)
{
	const FTextureID id = TexMan.CheckForTexture(name, use, flags);
	return id.Exists() ? TexMan.GetGameTexture(id) : nullptr;
}

// Registers a finished sky box under its name, standing in for any texture
// of that name.
void AddSkyBox(std::unique_ptr<FSkyBox> skyBox, const char* name)
{
	skyBox->SetSize();
	TexMan.AddGameTexture(std::make_unique<FGameTexture>(std::unique_ptr<FTexture>(skyBox.release()), name,
							  TexUse_Override),
		true);
}

// The SKYBOXES lump: sky boxes of six faces, each "{ map texture }".
void ParseVavoomSkybox()
{
	const int lump = fileSystem.CheckNumForName("SKYBOXES");
	if (lump < 0)
	{
		return;
	}
	FScanner sc(lump);
	while (sc.GetString())
	{
		const FString name = sc.TokenText;
		auto skyBox = std::make_unique<FSkyBox>(name.GetChars());
		skyBox->FlipTopFace = true;
		bool failed = false;
		int faces = 0;
		sc.MustGetStringName("{");
		while (!sc.CheckString("}"))
		{
			sc.MustGetStringName("{");
			sc.MustGetStringName("map");
			sc.MustGetString();
			FGameTexture* face = FindTexture(sc.TokenText, TexUse_Wall, TexLookup_AnyUseType);
			if (face == nullptr)
			{
				sc.ScriptMessage("Texture '%s' not found in Vavoom skybox '%s'\n", sc.TokenText, name.GetChars());
				failed = true;
			}
			if (faces < 6)
			{
				skyBox->FaceTextures[faces] = face;
			}
			faces++;
			sc.MustGetStringName("}");
		}
		if (faces != 6)
		{
			sc.ScriptError("%s: Skybox definition requires 6 faces", name.GetChars());
		}
		if (!failed)
		{
			AddSkyBox(std::move(skyBox), name.GetChars());
		}
	}
}

} // namespace

void ParseGLDefs()
{
	ClearLightDefinitions();
	const char* defaultLump = DefaultLumpForGame();
	ParseVavoomSkybox();
	LoadGLDefs(defaultLump);
}

void LoadGLDefs(const char* defaultLump)
{
	// The names are those of the game the process started with.
	static const char* const names[] = { "GLDEFS", defaultLump, nullptr };
	const FLightDefinitionIndexScope index;
	TArray<FLightAssociation> associations;
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLumpMulti(const_cast<const char**>(names), &lastLump)) != -1)
	{
		GLDefsParser parser(lump, associations);
		parser.DoParseDefs();
	}
	InitializeActorLights(associations);
}

GLDefsParser::GLDefsParser(int lump, TArray<FLightAssociation>& associations)
	: GLDefsParser(lump, associations, ownIncludes)
{
}

GLDefsParser::GLDefsParser(int lump, TArray<FLightAssociation>& associations, std::vector<int>& includeStack)
	: sc(lump), workingLump(lump), LightAssociations(associations), includes(includeStack)
{
}

void GLDefsParser::DoParseDefs()
{
	includes.push_back(workingLump);
	while (sc.GetString())
	{
		const int tag = sc.MatchString(CoreKeywords);
		switch (tag)
		{
		case TAG_POINTLIGHT: ParseLight(PointLight); break;
		case TAG_PULSELIGHT: ParseLight(PulseLight); break;
		case TAG_FLICKERLIGHT: ParseLight(FlickerLight); break;
		case TAG_FLICKERLIGHT2: ParseLight(RandomFlickerLight); break;
		case TAG_SECTORLIGHT: ParseLight(SectorLight); break;
		case TAG_OBJECT: ParseObject(); break;
		case TAG_CLEARLIGHTS:
		case TAG_CLEARSHADERS:
		case TAG_DISABLE_FB: break;
		case TAG_SHADER: sc.MustGetString(); break;
		case TAG_SKYBOX: ParseGldefSkybox(); break;
		case TAG_GLOW: ParseGlow(); break;
		case TAG_BRIGHTMAP: ParseBrightmap(); break;
		case TAG_HARDWARESHADER: ParseHardwareShader(); break;
		case TAG_DETAIL: ParseDetail(); break;
		case TAG_INCLUDE: ParseInclude(); break;
		case TAG_MATERIAL: ParseMaterial(); break;
		case TAG_LIGHTSIZEFACTOR:
			sc.MustGetFloat();
			lightSizeFactor = float(sc.Float);
			break;
		case TAG_COLORIZATION: ParseColorization(); break;
		default: sc.ScriptError("Error parsing defs.  Unknown tag: %s.\n", sc.TokenText);
		}
	}
	includes.pop_back();
}

void GLDefsParser::ParseInclude()
{
	sc.MustGetString();
	const int lump = fileSystem.CheckNumForFullName(sc.TokenText, true);
	if (lump == -1)
	{
		sc.ScriptError("Lump '%s' not found", sc.TokenText);
	}
	// A lump that includes itself, directly or further down, would recurse
	// until the stack ran out.
	if (includes.size() >= MaxIncludeDepth || std::find(includes.begin(), includes.end(), lump) != includes.end())
	{
		sc.ScriptError("Recursive #include of '%s'", sc.TokenText);
	}
	GLDefsParser included(lump, LightAssociations, includes);
	included.set_LightSizeFactor(lightSizeFactor);
	included.DoParseDefs();
}

void GLDefsParser::ParseLight(int type)
{
	sc.MustGetString();
	const FName name(sc.TokenText);
	sc.MustGetString();
	if (!sc.Compare("{"))
	{
		sc.ScriptError("Expected '{'.\n");
	}
	auto definition = std::make_unique<FLightDefaults>();
	definition->Name = name;
	definition->Type = ELightType(type);
	ScriptDepth++;
	while (ScriptDepth > 0)
	{
		sc.MustGetString();
		const int tag = sc.MatchString(LightTags);
		if (tag < 0 || !TypeTakes(type, tag))
		{
			sc.ScriptError("Unknown tag: %s\n", sc.TokenText);
		}
		switch (tag)
		{
		case LIGHTTAG_OPENBRACE: ScriptDepth++; break;
		case LIGHTTAG_CLOSEBRACE: ScriptDepth--; break;
		case LIGHTTAG_COLOR:
			for (int i = 0; i < 3; i++)
			{
				sc.MustGetFloat();
				definition->Args[LIGHT_RED + i] = ScaledWithin(sc.Float, 255, 0, 255);
			}
			break;
		case LIGHTTAG_OFFSET:
		{
			double parts[3];
			for (double& part : parts)
			{
				sc.MustGetFloat();
				part = sc.Float;
			}
			// The second number is the height.
			definition->Offset = TVector3<double>(parts[0], parts[2], parts[1]);
			break;
		}
		case LIGHTTAG_SIZE:
			sc.MustGetNumber();
			definition->Args[LIGHT_INTENSITY] = std::clamp(sc.Number, 1, 1024);
			break;
		case LIGHTTAG_SECSIZE:
			sc.MustGetNumber();
			definition->Args[LIGHT_SECONDARY_INTENSITY] = std::clamp(sc.Number, 1, 1024);
			break;
		case LIGHTTAG_INTERVAL:
			sc.MustGetFloat();
			definition->Param = type == PulseLight ? double(float(sc.Float) * 35.f) : sc.Float * 360.;
			break;
		case LIGHTTAG_CHANCE:
			sc.MustGetFloat();
			definition->Param = sc.Float * 360.;
			break;
		case LIGHTTAG_SCALE:
			sc.MustGetFloat();
			definition->Args[LIGHT_INTENSITY] = ScaledWithin(sc.Float, 255, 1, 1024);
			break;
		case LIGHTTAG_ATTENUATE:
			sc.MustGetNumber();
			definition->Attenuate = sc.Number != 0 ? 1 : 0;
			if (sc.Number != 0) definition->LightFlags |= LF_ATTENUATE;
			else definition->LightFlags &= ~uint32_t(LF_ATTENUATE);
			break;
		case LIGHTTAG_SPOT:
			sc.MustGetFloat();
			definition->SpotInnerAngle = float(sc.Float);
			sc.MustGetFloat();
			definition->SpotOuterAngle = float(sc.Float);
			definition->LightFlags |= LF_SPOT;
			break;
		case LIGHTTAG_HALO: sc.MustGetNumber(); break;
		default:
			sc.MustGetNumber();
			if (sc.Number != 0) definition->LightFlags |= SwitchFlag(tag);
			else definition->LightFlags &= ~SwitchFlag(tag);
			break;
		}
	}
	if (type == PulseLight || type == FlickerLight || type == RandomFlickerLight)
	{
		int* args = definition->Args;
		if (args[LIGHT_SECONDARY_INTENSITY] < args[LIGHT_INTENSITY])
		{
			std::swap(args[LIGHT_INTENSITY], args[LIGHT_SECONDARY_INTENSITY]);
			definition->Swapped = type != RandomFlickerLight;
		}
	}
	AddLightDefaults(definition.release(), lightSizeFactor);
}

void GLDefsParser::ParseObject()
{
	sc.MustGetString();
	const FString actorName = sc.TokenText;
	PClass* cls = PClass::FindClass(FName(sc.TokenText, true));
	if (cls == nullptr || !cls->IsDescendantOf(RUNTIME_CLASS(AActor)))
	{
		sc.ScriptMessage("Warning: dynamic lights attached to non-existent actor %s\n", actorName.GetChars());
	}
	sc.MustGetString();
	if (!sc.Compare("{"))
	{
		sc.ScriptError("Expected '{'.\n");
	}
	ScriptDepth++;
	while (ScriptDepth > 0)
	{
		sc.MustGetString();
		switch (sc.MatchString(LightTags))
		{
		case LIGHTTAG_OPENBRACE: ScriptDepth++; break;
		case LIGHTTAG_CLOSEBRACE: ScriptDepth--; break;
		case LIGHTTAG_FRAME: ParseFrame(actorName); break;
		default: sc.ScriptError("Unknown tag: %s\n", sc.TokenText);
		}
	}
}

void GLDefsParser::ParseFrame(const FString& actorName)
{
	sc.MustGetString();
	if (strlen(sc.TokenText) > 8)
	{
		sc.ScriptError("Name longer than 8 characters: %s\n", sc.TokenText);
	}
	FString frameName = sc.TokenText;
	frameName.ToUpper();
	sc.MustGetString();
	if (!sc.Compare("{"))
	{
		sc.ScriptError("Expected '{'.\n");
	}
	const int startDepth = ScriptDepth;
	ScriptDepth++;
	while (ScriptDepth > startDepth)
	{
		sc.MustGetString();
		switch (sc.MatchString(LightTags))
		{
		case LIGHTTAG_OPENBRACE: ScriptDepth++; break;
		case LIGHTTAG_CLOSEBRACE: ScriptDepth--; break;
		case LIGHTTAG_LIGHT:
			sc.MustGetString();
			AddLightAssociation(actorName.GetChars(), frameName.GetChars(), sc.TokenText);
			break;
		default: sc.ScriptError("Unknown tag: %s\n", sc.TokenText);
		}
	}
}

void GLDefsParser::AddLightAssociation(const char* actor, const char* frame, const char* light)
{
	const FName actorName(actor);
	for (FLightAssociation& association : LightAssociations)
	{
		if (association.ActorName == actorName && association.FrameName.CompareNoCase(frame) == 0)
		{
			association.Light = FName(light);
			return;
		}
	}
	LightAssociations.Push({ actorName, frame, FName(light) });
}

void GLDefsParser::ParseGldefSkybox()
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	auto skyBox = std::make_unique<FSkyBox>(name.GetChars());
	if (sc.CheckString("fliptop"))
	{
		skyBox->FlipTopFace = true;
	}
	sc.MustGetStringName("{");
	int faces = 0;
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (faces < 6)
		{
			skyBox->FaceTextures[faces] = TexMan.GetGameTexture(
				TexMan.GetTextureID(sc.TokenText, TexUse_Wall, TexLookup_AnyUseType | TexLookup_AllowOverride));
		}
		faces++;
	}
	if (faces != 3 && faces != 6)
	{
		sc.ScriptError("%s: Skybox definition requires either 3 or 6 faces", name.GetChars());
	}
	AddSkyBox(std::move(skyBox), name.GetChars());
}

void GLDefsParser::ParseGlow()
{
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("FLATS") || sc.Compare("WALLS"))
		{
			const ETextureType use = sc.Compare("FLATS") ? TexUse_Flat : TexUse_Wall;
			sc.MustGetStringName("{");
			while (!sc.CheckString("}"))
			{
				sc.MustGetString();
				if (FGameTexture* texture = FindTexture(sc.TokenText, use, TexLookup_AnyUseType))
				{
					texture->SetFlags(GTex_Glowing | GTex_AutoGlowColor | GTex_FullbrightGlow);
				}
			}
		}
		else if (sc.Compare("TEXTURE"))
		{
			sc.SetCMode(true);
			sc.MustGetString();
			FGameTexture* texture = FindTexture(sc.TokenText, TexUse_Flat, TexLookup_AnyUseType);
			sc.MustGetStringName(",");
			sc.MustGetString();
			FScriptPosition position(sc);
			const PalEntry color = uint32_t(V_GetColor(sc.TokenText, &position));
			if (sc.CheckString(","))
			{
				if (sc.CheckNumber())
				{
					if (texture != nullptr) texture->SetGlowHeight(sc.Number);
					if (sc.CheckString(","))
					{
						sc.MustGetStringName("fullbright");
						if (texture != nullptr) texture->SetFlags(GTex_FullbrightGlow);
					}
				}
				else
				{
					sc.MustGetStringName("fullbright");
					if (texture != nullptr) texture->SetFlags(GTex_FullbrightGlow);
				}
			}
			sc.SetCMode(false);
			if (texture != nullptr && uint32_t(color) != 0)
			{
				texture->SetFlags(GTex_Glowing);
				texture->ClearFlags(GTex_AutoGlowColor);
				texture->SetGlowColor(color);
			}
		}
	}
}

int GLDefsParser::ParseTextureUse()
{
	sc.MustGetString();
	if (sc.Compare("texture")) return int(TexUse_Wall);
	if (sc.Compare("flat")) return int(TexUse_Flat);
	if (sc.Compare("sprite")) return int(TexUse_Sprite);
	sc.UnGet();
	return int(TexUse_Any);
}

bool GLDefsParser::PassesFileTests(FGameTexture* texture, bool iwad, bool thiswad) const
{
	if (!iwad && !thiswad)
	{
		return true;
	}
	const int lump = texture->GetTexture() != nullptr ? texture->GetTexture()->GetSourceLump() : -1;
	if (lump < 0)
	{
		return false;
	}
	const int file = fileSystem.GetFileContainer(lump);
	return (iwad && file <= fileSystem.lastIwadFile) || (thiswad && file == fileSystem.GetFileContainer(workingLump));
}

void GLDefsParser::ParseBrightmap()
{
	const ETextureType use = ETextureType(ParseTextureUse());
	sc.MustGetString();
	FGameTexture* texture = FindTexture(sc.TokenText, use, TexLookup_AnyUseType | TexLookup_AllowOverride);
	const char* textureName = texture != nullptr ? texture->GetName().GetChars() : "(null)";
	FGameTexture* brightmap = nullptr;
	bool iwad = false;
	bool thiswad = false;
	bool disableFullbright = false;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		if (sc.Compare("disablefullbright"))
		{
			disableFullbright = true;
		}
		else if (sc.Compare("thiswad"))
		{
			thiswad = true;
		}
		else if (sc.Compare("iwad"))
		{
			iwad = true;
		}
		else if (sc.Compare("map"))
		{
			sc.MustGetString();
			if (brightmap != nullptr)
			{
				Printf("Multiple brightmap definitions in texture %s\n", textureName);
			}
			brightmap = FindTexture(sc.TokenText, TexUse_Any, TexLookup_AnyUseType);
			if (brightmap == nullptr)
			{
				Printf("Brightmap '%s' not found in texture '%s'\n", sc.TokenText, textureName);
			}
		}
	}
	if (texture == nullptr || !PassesFileTests(texture, iwad, thiswad))
	{
		return;
	}
	if (brightmap != nullptr)
	{
		texture->SetBrightmap(brightmap->GetTexture());
	}
	if (disableFullbright) texture->SetFlags(GTex_DisableFullbright);
	else texture->ClearFlags(GTex_DisableFullbright);
}

void GLDefsParser::ParseColorization()
{
	static const char* const blendModes[] = { "none", "alpha", "screen", "overlay", "hardlight", nullptr };
	sc.MustGetString();
	const FName name(sc.TokenText);
	// Commas stand apart from the colours and modes they follow.
	sc.SetCMode(true);
	PalEntry addColor = 0;
	PalEntry modulateColor = 0xffffff;
	int multiplier = 1;
	PalEntry blendColor = 0;
	int blendAlpha = 0;
	int blendMode = 0;
	bool invert = false;
	float desaturation = 0;
	sc.MustGetStringName("{");
	while (!sc.CheckString("}"))
	{
		sc.MustGetString();
		const auto readColor = [this]() {
			sc.MustGetString();
			FScriptPosition position(sc);
			return PalEntry(uint32_t(V_GetColor(sc.TokenText, &position)));
		};
		if (sc.Compare("DesaturationFactor"))
		{
			sc.MustGetFloat();
			desaturation = float(sc.Float);
		}
		else if (sc.Compare("AddColor"))
		{
			addColor = readColor();
		}
		else if (sc.Compare("ModulateColor"))
		{
			modulateColor = readColor();
			if (sc.CheckString(","))
			{
				sc.MustGetNumber();
				multiplier = sc.Number;
			}
		}
		else if (sc.Compare("BlendColor"))
		{
			blendColor = readColor();
			sc.MustGetStringName(",");
			sc.MustGetString();
			blendMode = sc.MustMatchString(blendModes);
			if (blendMode == 1)
			{
				sc.MustGetStringName(",");
				sc.MustGetFloat();
				blendAlpha = int(std::clamp(sc.Float, 0., 1.) * 255);
			}
		}
		else if (sc.Compare("invert"))
		{
			invert = true;
		}
		else
		{
			sc.ScriptError("Unknown token '%s'", sc.TokenText);
		}
	}
	sc.SetCMode(false);
	if (blendMode == 0 && !invert && (uint32_t(addColor) & 0xffffff) == 0 &&
		(uint32_t(modulateColor) & 0xffffff) == 0xffffff && multiplier == 1 && desaturation == 0)
	{
		// A colorization that changes nothing takes back an earlier one.
		TexMan.RemoveTextureManipulation(name);
		return;
	}
	TextureManipulation manipulation;
	manipulation.AddColor = (uint32_t(addColor) & 0xffffff) | uint32_t(blendMode | (invert ? 8 : 0) | 16) << 24;
	manipulation.ModulateColor = (uint32_t(modulateColor) & 0xffffff) | uint32_t(multiplier & 255) << 24;
	manipulation.BlendColor = (uint32_t(blendColor) & 0xffffff) | uint32_t(blendAlpha) << 24;
	manipulation.DesaturationFactor = desaturation;
	TexMan.InsertTextureManipulation(name, manipulation);
}

void GLDefsParser::ParseDetail()
{
	// Detail textures are not drawn; the block is read so that what follows
	// it parses.
	while (true)
	{
		sc.MustGetString();
		if (sc.Compare("}"))
		{
			return;
		}
		if (!sc.Compare("walls") && !sc.Compare("flats"))
		{
			continue;
		}
		if (!sc.CheckString("{"))
		{
			sc.MustGetString();
			for (int i = 0; i < 4 && sc.CheckFloat(); i++)
			{
			}
			sc.MustGetStringName("{");
		}
		while (!sc.CheckString("}"))
		{
			sc.MustGetString();
			int numbers = 0;
			if (sc.CheckFloat())
			{
				numbers = 1;
			}
			else
			{
				sc.MustGetString();
				if (sc.Compare("}"))
				{
					sc.UnGet();
					continue;
				}
			}
			for (; numbers < 4 && sc.CheckFloat(); numbers++)
			{
			}
		}
	}
}
