// The composite definitions of TEXTURES lumps: a name, a size and a block of
// properties and patch entries, each patch with its own drawing options.

#include <algorithm>
#include <memory>
#include <new>

#include "console/colors.h"
#include "textures/bitmap.h"
#include "textures/multipatch_build.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{
// A coordinate read from a definition, kept within what a part can store.
int16_t ClampCoordinate(int value)
{
	return int16_t(std::clamp(value, -32768, 32767));
}

// An identity translation in the image arena, where the composite that will
// own it lives too.
FRemapTable* NewTranslation()
{
	auto* table = new (ImageMemory.Alloc(sizeof(FRemapTable))) FRemapTable;
	table->MakeIdentity();
	return table;
}

void ParseTranslation(FScanner& sc, BuildInfo& info, TexPartBuild& part)
{
	static const char* const maps[] = { "gold", "red", "green", "blue", "inverse", nullptr };
	info.Complex = true;
	part.Translation = nullptr;
	part.Blend = 0;
	sc.MustGetString();
	const int map = sc.MatchString(maps);
	if (map >= 0)
	{
		part.Blend = uint32_t(int(PBM_SpecialColormap) + int(GOLDCOLORMAP) + map);
		return;
	}
	if (sc.Compare("ICE"))
	{
		part.Blend = uint32_t(PBM_IceRamp);
		return;
	}
	if (sc.Compare("DESATURATE"))
	{
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		part.Blend = uint32_t(1 + std::clamp(sc.Number, 1, 31));
		return;
	}
	part.Translation = NewTranslation();
	for (;;)
	{
		try
		{
			part.Translation->AddToTranslation(sc.TokenText);
		}
		catch (const CRecoverableError& error)
		{
			sc.ScriptMessage("Error in translation '%s':\n\x1cK%s\n", sc.TokenText, error.GetMessage());
		}
		if (!sc.CheckString(","))
		{
			break;
		}
		sc.MustGetString();
	}
}

void ParseColormap(FScanner& sc, TexPartBuild& part)
{
	float values[6] = {};
	for (int i = 0; i < 3; i++)
	{
		if (i > 0) sc.MustGetStringName(",");
		sc.MustGetFloat();
		values[i] = float(sc.Float);
	}
	if (sc.CheckString(","))
	{
		for (int i = 3; i < 6; i++)
		{
			if (i > 3) sc.MustGetStringName(",");
			sc.MustGetFloat();
			values[i] = float(sc.Float);
		}
	}
	else
	{
		// Three values give the colour at white; black stays black.
		for (int i = 0; i < 3; i++)
		{
			values[i + 3] = values[i];
			values[i] = 0;
		}
	}
	const int index = AddSpecialColormap(GPalette.GameColors, values[0], values[1], values[2], values[3], values[4], values[5]);
	part.Blend = uint32_t(PBM_SpecialColormap + index);
}

void ParseBlend(FScanner& sc, BuildInfo& info, TexPartBuild& part)
{
	info.Complex = true;
	part.Translation = nullptr;
	part.Blend = 0;
	if (sc.CheckNumber())
	{
		const int r = sc.Number;
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		const int g = sc.Number;
		sc.MustGetStringName(",");
		sc.MustGetNumber();
		const int b = sc.Number;
		part.Blend = uint32_t(r * 65536 + g * 256 + b);
	}
	else
	{
		sc.MustGetString();
		FScriptPosition position(sc);
		part.Blend = uint32_t(V_GetColor(sc.TokenText, &position));
	}
	if (sc.CheckString(","))
	{
		sc.MustGetFloat();
		if (sc.Float > 0)
		{
			part.Blend.a = uint8_t(ScaledWithin(sc.Float, 255, 1, 254));
		}
		else
		{
			part.Blend = 0;
		}
	}
	else
	{
		part.Blend.a = 255;
	}
}
} // namespace

void FMultipatchTextureBuilder::ParsePatch(FScanner& sc, BuildInfo& info, TexPartBuild& part, TexInit& init)
{
	sc.MustGetString();
	init.TexName = sc.TokenText;
	sc.MustGetStringName(",");
	sc.MustGetNumber();
	part.OriginX = ClampCoordinate(sc.Number);
	sc.MustGetStringName(",");
	sc.MustGetNumber();
	part.OriginY = ClampCoordinate(sc.Number);

	int mirror = 0;
	if (sc.CheckString("{"))
	{
		for (;;)
		{
			sc.MustGetString();
			if (sc.Compare("}"))
			{
				break;
			}
			if (sc.Compare("flipx"))
			{
				mirror |= 1;
			}
			else if (sc.Compare("flipy"))
			{
				mirror |= 2;
			}
			else if (sc.Compare("rotate"))
			{
				sc.MustGetNumber();
				// Truncating remainder: 270 becomes -90, and -180 stays out
				// of the accepted set.
				const int64_t turned = (int64_t(sc.Number) + 90) % 360 - 90;
				if (turned != -90 && turned != 0 && turned != 90 && turned != 180)
				{
					sc.ScriptError("Rotation must be a multiple of 90 degrees.");
				}
				part.Rotate = uint8_t((turned / 90) & 3);
			}
			else if (sc.Compare("Translation"))
			{
				ParseTranslation(sc, info, part);
			}
			else if (sc.Compare("Colormap"))
			{
				ParseColormap(sc, part);
			}
			else if (sc.Compare("Blend"))
			{
				ParseBlend(sc, info, part);
			}
			else if (sc.Compare("alpha"))
			{
				sc.MustGetFloat();
				part.Alpha = int32_t(std::clamp(sc.Float * 65536, 0.0, 65536.0));
			}
			else if (sc.Compare("style"))
			{
				static const char* const styles[] = { "copy", "translucent", "add", "subtract", "reversesubtract",
					"modulate", "copyalpha", "copynewalpha", "overlay", nullptr };
				sc.MustGetString();
				part.op = uint8_t(sc.MustMatchString(styles));
				if (part.op != bCopy)
				{
					info.Complex = true;
				}
			}
			else if (sc.Compare("useoffsets"))
			{
				init.UseOffsets = true;
			}
		}
	}
	if (mirror & 2)
	{
		part.Rotate = uint8_t(((part.Rotate & 3) + 2) & 3);
		mirror ^= 1;
	}
	if (mirror & 1)
	{
		part.Rotate |= 4;
	}
}

void FMultipatchTextureBuilder::ParseTexture(FScanner& sc, ETextureType usetype, int deflump)
{
	const bool wasCMode = sc.CMode;
	sc.SetCMode(true);
	// Listed only once complete: a definition cut short by an error has no
	// game texture to resolve.
	auto info = std::make_unique<BuildInfo>();
	BuildInfo& build = *info;
	build.Textual = true;

	bool silent = false;
	sc.MustGetString();
	if (sc.Compare("optional"))
	{
		sc.MustGetString();
		if (sc.Compare(","))
		{
			// A texture really named "optional".
			sc.UnGet();
			build.Name = "optional";
		}
		else
		{
			silent = true;
			build.Name = sc.TokenText;
		}
	}
	else
	{
		build.Name = sc.TokenText;
	}
	build.Name.ToUpper();
	sc.MustGetStringName(",");
	sc.MustGetNumber();
	build.Width = sc.Number;
	sc.MustGetStringName(",");
	sc.MustGetNumber();
	build.Height = sc.Number;
	build.DefinitionLump = deflump;

	bool offset2Set = false;
	if (sc.CheckString("{"))
	{
		for (;;)
		{
			sc.MustGetString();
			if (sc.Compare("}"))
			{
				break;
			}
			if (sc.Compare("XScale"))
			{
				sc.MustGetFloat();
				build.ScaleX = sc.Float;
				if (build.ScaleX == 0) sc.ScriptError("Texture %s is defined with null x-scale\n", build.Name.GetChars());
			}
			else if (sc.Compare("YScale"))
			{
				sc.MustGetFloat();
				build.ScaleY = sc.Float;
				if (build.ScaleY == 0) sc.ScriptError("Texture %s is defined with null y-scale\n", build.Name.GetChars());
			}
			else if (sc.Compare("WorldPanning"))
			{
				build.WorldPanning = true;
			}
			else if (sc.Compare("NullTexture"))
			{
				usetype = TexUse_Null;
			}
			else if (sc.Compare("NoDecals"))
			{
				build.NoDecals = true;
			}
			else if (sc.Compare("NoTrim"))
			{
				build.NoTrim = true;
			}
			else if (sc.Compare("Patch") || sc.Compare("Sprite") || sc.Compare("Graphic"))
			{
				const ETextureType partUse = sc.Compare("Patch") ? TexUse_WallPatch
					: sc.Compare("Sprite")                      ? TexUse_Sprite
																: TexUse_Graphic;
				TexPartBuild part;
				TexInit init;
				init.Position = FScriptPosition(sc);
				ParsePatch(sc, build, part, init);
				if (init.TexName.IsNotEmpty())
				{
					init.UseType = partUse;
					init.Silent = silent;
					init.HasLine = true;
					build.Parts.Push(part);
					build.Inits.Push(init);
				}
			}
			else if (sc.Compare("Offset"))
			{
				sc.MustGetNumber();
				build.LeftOffset[0] = sc.Number;
				sc.MustGetStringName(",");
				sc.MustGetNumber();
				build.TopOffset[0] = sc.Number;
				if (!offset2Set)
				{
					build.LeftOffset[1] = build.LeftOffset[0];
					build.TopOffset[1] = build.TopOffset[0];
				}
			}
			else if (sc.Compare("Offset2"))
			{
				sc.MustGetNumber();
				build.LeftOffset[1] = sc.Number;
				sc.MustGetStringName(",");
				sc.MustGetNumber();
				build.TopOffset[1] = sc.Number;
				offset2Set = true;
			}
			else
			{
				sc.ScriptError("Unknown texture property '%s'", sc.TokenText);
			}
		}
	}
	if (!IsValidImageSize(build.Width, build.Height))
	{
		Printf("Texture %s has invalid dimensions (%d, %d)\n", build.Name.GetChars(), build.Width, build.Height);
		build.Width = build.Height = 1;
		usetype = TexUse_Null;
	}
	MakeTexture(build, usetype);
	BuiltTextures.Push(info.release());
	sc.SetCMode(wasCMode);
}
