// ANIMDEFS lumps: animations by range or picture list, warping textures,
// camera and canvas textures, sky offsets and fire textures; switches and
// animated doors go to their own readers.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "filesystem/filesystem.h"
#include "textures/fire_texture.h"
#include "textures/palette.h"
#include "textures/texture_animator.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{
constexpr unsigned AnimDefsLookup = TEXMAN_Overridable | TEXMAN_TryAny;

// Times in tics, as milliseconds; a negative time is no time.
uint32_t TicsToMilliseconds(double tics)
{
	return uint32_t(std::clamp(tics * 1000 / 35, 0.0, 4294967295.0));
}

// A frame given by its number within the animation rather than by name.
bool IsFrameNumber(const char* text)
{
	if (text[0] == 0) return false;
	for (const char* c = text; *c != 0; c++)
	{
		if (!isdigit(uint8_t(*c)) && *c != '-') return false;
	}
	return true;
}

bool HasLongName(const FGameTexture* texture)
{
	return texture != nullptr && (texture->GetFlags() & GTex_FullName) != 0;
}
} // namespace

void FTextureAnimator::InitAnimDefs()
{
	int lastLump = 0;
	int lump;
	while ((lump = fileSystem.FindLump("ANIMDEFS", &lastLump)) != -1)
	{
		FScanner sc(lump);
		while (sc.GetString())
		{
			if (sc.Compare("flat"))
			{
				ParseAnim(sc, TexUse_Flat);
			}
			else if (sc.Compare("texture"))
			{
				ParseAnim(sc, TexUse_Wall);
			}
			else if (sc.Compare("switch"))
			{
				ProcessSwitchDef(sc);
			}
			else if (sc.Compare("warp") || sc.Compare("warp2"))
			{
				ParseWarp(sc);
			}
			else if (sc.Compare("cameratexture") || sc.Compare("canvastexture"))
			{
				ParseCameraTexture(sc);
			}
			else if (sc.Compare("animatedDoor"))
			{
				ParseAnimatedDoor(sc);
			}
			else if (sc.Compare("skyoffset"))
			{
				sc.MustGetString();
				const FTextureID picnum = TexMan.CheckForTexture(sc.TokenText, TexUse_Wall, AnimDefsLookup);
				sc.MustGetNumber();
				if (FGameTexture* texture = TexMan.GetGameTexture(picnum); texture != nullptr && picnum.isValid())
				{
					texture->SetSkyOffset(sc.Number);
				}
			}
			else if (sc.Compare("firetexture"))
			{
				ParseFireTexture(sc);
			}
			else
			{
				sc.ScriptError(nullptr);
			}
		}
	}
}

void FTextureAnimator::ParseAnim(FScanner& sc, ETextureType usetype)
{
	bool optional = false;
	bool missing = false;
	sc.MustGetString();
	if (sc.Compare("optional"))
	{
		optional = true;
		sc.MustGetString();
	}
	const FString name = sc.TokenText;
	const FTextureID picnum = TexMan.CheckForTexture(name.GetChars(), usetype, AnimDefsLookup);
	FGameTexture* base = picnum.isValid() ? TexMan.GetGameTexture(picnum) : nullptr;
	if (!picnum.Exists())
	{
		if (optional)
		{
			missing = true;
		}
		else
		{
			Printf(200, "ANIMDEFS: Can't find %s\n", name.GetChars());
		}
	}
	if (base != nullptr)
	{
		base->SetFlags(GTex_NoDecals);
	}

	TArray<FAnimDef::FAnimFrame> frames;
	FAnimDef* ani = nullptr;
	bool defined = false;
	int type = -1;
	while (sc.GetString())
	{
		if (sc.Compare("allowdecals"))
		{
			if (base != nullptr) base->ClearFlags(GTex_NoDecals);
		}
		else if (sc.Compare("Oscillate"))
		{
			if (type == FAnimDef::ANIM_Random)
			{
				sc.ScriptError("You cannot use \"random\" and \"oscillate\" together in a single animation.");
			}
			type = FAnimDef::ANIM_OscillateUp;
		}
		else if (sc.Compare("Random"))
		{
			if (type == FAnimDef::ANIM_OscillateUp)
			{
				sc.ScriptError("You cannot use \"random\" and \"oscillate\" together in a single animation.");
			}
			type = FAnimDef::ANIM_Random;
		}
		else if (sc.Compare("range"))
		{
			if (HasLongName(base))
			{
				sc.ScriptError("You cannot use \"range\" for long texture names.");
			}
			if (defined)
			{
				sc.ScriptError("You can only use one \"range\" per animation.");
			}
			if (frames.Size() > 0)
			{
				sc.ScriptError("You cannot use \"pic\" and \"range\" together in a single animation.");
			}
			defined = true;
			ani = ParseRangeAnim(sc, picnum, usetype, missing);
		}
		else if (sc.Compare("notrim"))
		{
			if (!picnum.isValid())
			{
				sc.ScriptError("NoTrim: %s is not a sprite", name.GetChars());
			}
			if (base == nullptr)
			{
				sc.ScriptError("NoTrim: %s not found", name.GetChars());
				continue;
			}
			base->SetFlags(GTex_NoTrim);
		}
		else if (sc.Compare("pic"))
		{
			if (defined)
			{
				sc.ScriptError("You cannot use \"pic\" and \"range\" together in a single animation.");
			}
			ParsePicAnim(sc, picnum, usetype, missing, frames);
		}
		else
		{
			sc.UnGet();
			break;
		}
	}

	if (!defined && picnum.isValid() && frames.Size() > 0)
	{
		if (frames.Size() < 2)
		{
			sc.ScriptError("Animation needs at least 2 frames");
		}
		ani = AddComplexAnim(picnum, frames);
	}
	if (ani != nullptr && type >= 0)
	{
		if (type == FAnimDef::ANIM_OscillateUp && ani->AnimType == FAnimDef::ANIM_Backward)
		{
			ani->AnimType = FAnimDef::ANIM_OscillateDown;
		}
		else
		{
			ani->AnimType = uint8_t(type);
		}
	}
}

FAnimDef* FTextureAnimator::ParseRangeAnim(FScanner& sc, FTextureID picnum, ETextureType usetype, bool missing)
{
	FTextureID framenum = ParseFramenum(sc, picnum, usetype, missing);
	uint32_t min = 0;
	uint32_t max = 0;
	ParseTime(sc, min, max);
	if (!framenum.isValid() || !picnum.isValid() || framenum == picnum)
	{
		return nullptr;
	}
	if (HasLongName(TexMan.GetGameTexture(framenum)))
	{
		sc.ScriptError("You cannot use \"range\" for long texture names.");
	}
	uint8_t type = FAnimDef::ANIM_Forward;
	FTextureID low = picnum;
	if (framenum.GetIndex() < picnum.GetIndex())
	{
		type = FAnimDef::ANIM_Backward;
		FGameTexture* base = TexMan.GetGameTexture(picnum);
		FGameTexture* frame = TexMan.GetGameTexture(framenum);
		if (base != nullptr && frame != nullptr)
		{
			if ((base->GetFlags() & GTex_NoDecals) != 0) frame->SetFlags(GTex_NoDecals);
			else frame->ClearFlags(GTex_NoDecals);
		}
		low = framenum;
		framenum = picnum;
	}
	FAnimDef* ani = AddSimpleAnim(low, framenum.GetIndex() - low.GetIndex() + 1, min, max - min);
	if (ani != nullptr)
	{
		ani->AnimType = type;
	}
	return ani;
}

void FTextureAnimator::ParsePicAnim(FScanner& sc, FTextureID picnum, ETextureType usetype, bool missing,
	TArray<FAnimDef::FAnimFrame>& frames)
{
	const FTextureID framenum = ParseFramenum(sc, picnum, usetype, missing);
	uint32_t min = 0;
	uint32_t max = 0;
	ParseTime(sc, min, max);
	if (picnum.isValid() && framenum.isValid())
	{
		frames.Push({ min, max - min, framenum });
	}
}

FTextureID FTextureAnimator::ParseFramenum(FScanner& sc, FTextureID basepicnum, ETextureType usetype, bool allowMissing)
{
	sc.MustGetString();
	if (IsFrameNumber(sc.TokenText))
	{
		const long number = strtol(sc.TokenText, nullptr, 10);
		return basepicnum + int(std::clamp<long>(number - 1, -65536, 65536));
	}
	const FTextureID framenum = TexMan.CheckForTexture(sc.TokenText, usetype, AnimDefsLookup);
	if (!framenum.Exists() && !allowMissing)
	{
		sc.ScriptError("Unknown texture %s", sc.TokenText);
	}
	return framenum;
}

void FTextureAnimator::ParseTime(FScanner& sc, uint32_t& min, uint32_t& max)
{
	sc.MustGetString();
	if (sc.Compare("tics"))
	{
		sc.MustGetFloat();
		min = max = TicsToMilliseconds(sc.Float);
	}
	else if (sc.Compare("rand"))
	{
		sc.MustGetFloat();
		min = TicsToMilliseconds(sc.Float);
		sc.MustGetFloat();
		max = std::max(min, TicsToMilliseconds(sc.Float));
	}
	else
	{
		sc.ScriptError("Must specify a duration for animation frame");
	}
}

void FTextureAnimator::ParseWarp(FScanner& sc)
{
	const bool type2 = sc.Compare("warp2");
	sc.MustGetString();
	ETextureType usetype = TexUse_Wall;
	if (sc.Compare("flat"))
	{
		usetype = TexUse_Flat;
	}
	else if (sc.Compare("texture"))
	{
		usetype = TexUse_Wall;
	}
	else
	{
		sc.ScriptError(nullptr);
		return;
	}
	sc.MustGetString();
	const FTextureID picnum = TexMan.CheckForTexture(sc.TokenText, usetype, AnimDefsLookup);
	FGameTexture* warper = picnum.isValid() ? TexMan.GetGameTexture(picnum) : nullptr;
	if (warper == nullptr)
	{
		return;
	}
	if (HasLongName(warper))
	{
		sc.ScriptError("You cannot use \"warp\" for long texture names.");
	}
	if (warper->GetWarpKind() == 0)
	{
		warper->SetWarpKind(type2 ? 2 : 1);
	}
	if (sc.CheckFloat())
	{
		warper->SetShaderSpeed(float(sc.Float));
	}
	warper->SetFlags(GTex_NoDecals);
	if (sc.CheckString("allowdecals"))
	{
		warper->ClearFlags(GTex_NoDecals);
	}
}

void FTextureAnimator::ParseCameraTexture(FScanner& sc)
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	sc.MustGetNumber();
	const int width = sc.Number;
	sc.MustGetNumber();
	const int height = sc.Number;
	if (!IsValidImageSize(width, height))
	{
		// A render target of no size, or of more than a texture can hold.
		sc.ScriptError("Texture %s has invalid dimensions (%d, %d)", name.GetChars(), width, height);
	}
	const FTextureID picnum =
		TexMan.CheckForTexture(name.GetChars(), TexUse_Flat, AnimDefsLookup | TexLookup_ShortNamesOnly);
	auto* canvas = new FCanvasTexture(width, height);
	auto viewer = std::make_unique<FGameTexture>(canvas, name.GetChars(), TexUse_Wall);
	FGameTexture* made = viewer.get();
	float fitWidth = float(width);
	float fitHeight = float(height);
	if (picnum.Exists() && TexMan.GetGameTexture(picnum) != nullptr)
	{
		const FGameTexture* old = TexMan.GetGameTexture(picnum);
		fitWidth = old->GetDisplayWidth();
		fitHeight = old->GetDisplayHeight();
		TexMan.ReplaceTexture(picnum, std::move(viewer));
	}
	else
	{
		TexMan.AddGameTexture(std::move(viewer));
	}
	if (sc.CheckString("hdr"))
	{
		canvas->HdrCanvas = true;
	}
	if (sc.CheckString("fit"))
	{
		sc.MustGetNumber();
		fitWidth = float(sc.Number);
		sc.MustGetNumber();
		fitHeight = float(sc.Number);
	}
	if (sc.CheckString("WorldPanning"))
	{
		made->SetFlags(GTex_WorldPanning);
	}
	if (fitWidth > 0 && fitHeight > 0)
	{
		made->ScaleToShownSize(fitWidth, fitHeight);
	}
}

void FTextureAnimator::ParseFireTexture(FScanner& sc)
{
	sc.MustGetString();
	const FString name = sc.TokenText;
	sc.MustGetStringName("tics");
	sc.MustGetFloat();
	const uint32_t duration = TicsToMilliseconds(sc.Float);

	auto* fire = new FireTexture();
	auto texture = std::make_unique<FGameTexture>(fire, name.GetChars(), TexUse_Wall);
	texture->SetFlags(GTex_NoDecals);
	if (sc.CheckString("allowdecals"))
	{
		texture->ClearFlags(GTex_NoDecals);
	}
	// The colour list may stand in braces.
	const bool braced = sc.CheckString("{");
	TArray<PalEntry> palette;
	bool translucent = false;
	while (sc.GetString())
	{
		PalEntry color;
		if (sc.Compare("color"))
		{
			int parts[4];
			for (int& part : parts)
			{
				sc.MustGetNumber();
				part = sc.Number;
			}
			color = PalEntry(uint8_t(parts[3]), uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]));
			translucent = translucent || (color.a != 0 && color.a != 255);
		}
		else if (sc.Compare("palette"))
		{
			sc.MustGetNumber();
			color = GPalette.GameColors[sc.Number & 255];
			color.a = (color.d & 0xFFFFFF) == 0 ? 0 : 255;
		}
		else if (braced && sc.Compare("}"))
		{
			break;
		}
		else
		{
			sc.UnGet();
			break;
		}
		if (palette.Size() >= 256)
		{
			sc.ScriptError("Too many colors specified!");
		}
		palette.Push(color);
	}
	if (palette.Size() == 0)
	{
		// The bottom row is the hottest colour; without colours there is
		// none to show.
		sc.ScriptError("Fire texture needs at least one color");
	}
	fire->SetPalette(palette);
	fire->Translucency = translucent ? 1 : 0;
	mFireTextures.Push({ duration, 0, texture.get() });
	TexMan.AddGameTexture(std::move(texture));
}
