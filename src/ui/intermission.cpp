#include "ui/intermission.h"

#include "console/cvars.h"
#include "draw2d/draw.h"
#include "draw2d/drawer2d.h"
#include "draw2d/screen_geometry.h"
#include "draw2d/video.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/intermission_definitions.h"
#include "objects/class_registry.h"
#include "objects/object.h"
#include "filesystem/filesystem.h"
#include "ui/intermission/intermission_screens.h"
#include "objects/virtual_index.h"
#include "scripting/vm/functions.h"
#include "scripting/vm/vm.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "world/world_state.h"

CVAR(Bool, wi_percents, true, Archived)
CVAR(Bool, wi_showtotaltime, true, Archived)
CVAR(Int, wi_autoadvance, 0, ServerInfo)
CVAR(Bool, wi_cleantextscale, false, Archived)

FFinaleRequest LastFinaleRequest;
int FinaleRequestCount = 0;

DObject* F_StartFinale(const char* music, int musicOrder, int cdTrack, unsigned cdId, const char* flat,
	const char* text, bool textInLump, bool finalePic, bool lookupText, bool ending, FName endSequence)
{
	FFinaleRequest& request = LastFinaleRequest;
	request.music = music != nullptr ? music : "";
	request.musicOrder = musicOrder;
	request.cdTrack = cdTrack;
	request.cdId = cdId;
	request.flat = flat != nullptr ? flat : "";
	request.text = text != nullptr ? text : "";
	request.textInLump = textInLump;
	request.finalePic = finalePic;
	request.lookupText = lookupText;
	request.ending = ending;
	request.endSequence = endSequence;
	FinaleRequestCount++;

	if (text == nullptr || *text == 0 || endSequence == FName("Inter_Chess"))
	{
		FIntermissionDescriptor* sequence = ending ? FindIntermission(endSequence) : nullptr;
		return sequence != nullptr ? F_StartIntermission(sequence, 0, false, true) : nullptr;
	}

	auto* page = new FIntermissionActionTextscreen;
	if (textInLump)
	{
		const int lump = fileSystem.CheckNumForFullName(text, true);
		if (lump >= 0)
		{
			FileSys::FileData data = fileSystem.ReadFile(lump);
			page->mBodyText = FString(static_cast<const char*>(data.data()), data.size());
		}
		else
		{
			page->mBodyText.Format("Unknown text lump '%s'", text);
		}
	}
	else
	{
		page->mBodyText = lookupText ? FString("$") + text : FString(text);
	}
	page->mStartDelay = 10;
	// No flat: a black page.
	page->mBackdrop = flat != nullptr && *flat != 0 ? flat : "-";
	page->mTiledBackdrop = !finalePic;
	if (music != nullptr && *music != 0)
	{
		page->mMusicName = music;
		page->mMusicSubsong = musicOrder;
	}
	if (cdTrack >= 1)
	{
		page->mCdAudioTrack = cdTrack;
		page->mCdDiscId = int(cdId);
	}
	auto* sequence = new FIntermissionDescriptor;
	sequence->mSteps.Push(page);
	if (ending)
	{
		sequence->mNextSequence = endSequence;
		sequence->mSteps.Push(new FIntermissionActionWiper);
	}
	return F_StartIntermission(sequence, 0, true, ending && endSequence != NAME_None);
}

DObject* F_StartIntermission(FName name, int state)
{
	FIntermissionDescriptor* sequence = FindIntermission(name);
	if (sequence == nullptr || sequence->mSteps.Size() == 0
		|| sequence->mSteps[0]->mKind == EIntermissionStep::GotoTitle)
	{
		return nullptr;
	}
	return F_StartIntermission(sequence, state, false, false);
}

namespace
{

// The class the game names for the kind of game, or the engine's own for it
// when that is missing or no status screen; null while the scripts are not
// loaded.
PClass* StatusScreenClass()
{
	PClass* base = PClass::FindClass(FName("StatusScreen"));
	if (base == nullptr)
	{
		return nullptr;
	}
	const FName named = deathmatch ? gameinfo.statusscreen_dm
		: multiplayer            ? gameinfo.statusscreen_coop
								 : gameinfo.statusscreen_single;
	PClass* cls = PClass::FindClass(named);
	if (cls != nullptr && cls->IsDescendantOf(base))
	{
		return cls;
	}
	Printf("Status screen class %s not found - reverting to default\n", named.GetChars());
	cls = PClass::FindClass(FName(deathmatch ? "DeathmatchStatusScreen"
			: multiplayer                    ? "CoopStatusScreen"
											 : "RavenStatusScreen"));
	if (cls == nullptr || !cls->IsDescendantOf(base))
	{
		I_FatalError("Cannot create status screen");
	}
	return cls;
}

void SetScriptInt(DObject* object, const char* field, int value)
{
	if (auto* slot = static_cast<int*>(object->ScriptVar(FName(field), nullptr)))
	{
		*slot = value;
	}
}

void SetScriptFloat(DObject* object, const char* field, double value)
{
	if (auto* slot = static_cast<double*>(object->ScriptVar(FName(field), nullptr)))
	{
		*slot = value;
	}
}

}

DObject* WI_Start(wbstartstruct_t* statistics)
{
	PClass* cls = StatusScreenClass();
	if (cls == nullptr)
	{
		return nullptr;
	}
	DObject* screen = cls->CreateNew();

	// The screen lays itself out for 320x200 while it starts.
	const int savedX = CleanXfac, savedY = CleanYfac, savedWidth = CleanWidth, savedHeight = CleanHeight;
	const int screenWidth = drawer2D != nullptr ? drawer2D->GetWidth() : 320;
	const int screenHeight = drawer2D != nullptr ? drawer2D->GetHeight() : 200;
	if (screenWidth > 0 && screenHeight > 0)
	{
		V_CalcCleanFacs(320, 200, screenWidth, screenHeight, &CleanXfac, &CleanYfac);
		CleanWidth = screenWidth / CleanXfac;
		CleanHeight = screenHeight / CleanYfac;
	}
	struct RestoreCleanScale
	{
		int x, y, width, height;
		~RestoreCleanScale()
		{
			CleanXfac = x;
			CleanYfac = y;
			CleanWidth = width;
			CleanHeight = height;
		}
	} restore{savedX, savedY, savedWidth, savedHeight};

	static PClass* startOwner = nullptr;
	static uint32_t startSlot = 0xFFFFFFFFu;
	PClass* base = PClass::FindClass(FName("StatusScreen"));
	if (base != startOwner)
	{
		startOwner = base;
		startSlot = GetVirtualIndex(base, "Start");
	}
	if (startSlot < cls->Virtuals.Size() && cls->Virtuals[startSlot] != nullptr)
	{
		VMValue params[] = {screen, static_cast<void*>(statistics)};
		VMCall(cls->Virtuals[startSlot], params, 2, nullptr, 0);
	}

	// The engine's own Doom and Raven screens draw their texts at the
	// classic size over a frame as wide as the screen's shape allows.
	const FName className = cls->ClassName;
	if (!wi_cleantextscale && (className == FName("DoomStatusScreen") || className == FName("RavenStatusScreen")))
	{
		int wrapWidth = int(ActiveRatio(screenWidth, screenHeight) * 0.75 * 320);
		if (wrapWidth > 336)
		{
			wrapWidth -= 16;
		}
		SetScriptInt(screen, "cwidth", 320);
		SetScriptInt(screen, "cheight", 200);
		SetScriptInt(screen, "scalemode", 3);
		SetScriptFloat(screen, "scalefactorx", 1);
		SetScriptFloat(screen, "scalefactory", 1);
		SetScriptInt(screen, "wrapwidth", wrapWidth);
	}
	return screen;
}
