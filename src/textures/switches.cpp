// Switches (pairs of on and off states, from ANIMDEFS switch blocks and the
// binary SWITCHES lump) and animated doors (ANIMDEFS animatedDoor blocks),
// with the lookups the play simulation uses and the savegame form of a door.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "filesystem/filesystem.h"
#include "objects/serializer.h"
#include "textures/game_hooks.h"
#include "textures/texture_animator.h"
#include "textures/texture_serializer.h"
#include "utility/printf.h"
#include "utility/scanner.h"

namespace
{
constexpr unsigned SwitchLookup = TEXMAN_Overridable | TEXMAN_TryAny;

// Game words of a switch block and the type bits they stand for.
constexpr int AnyGame = 0xFF;

// A state and its frames in one block, freed with free().
struct SwitchDeleter
{
	void operator()(FSwitchDef* def) const { free(def); }
};
using SwitchPointer = std::unique_ptr<FSwitchDef, SwitchDeleter>;

SwitchPointer NewSwitchDef(const TArray<FSwitchDef::frame>& frames)
{
	const size_t size = sizeof(FSwitchDef) + sizeof(FSwitchDef::frame) * frames.Size();
	void* block = malloc(size);
	if (block == nullptr) abort();
	auto* def = new (block) FSwitchDef;
	def->NumFrames = uint16_t(frames.Size());
	def->frames = reinterpret_cast<FSwitchDef::frame*>(def + 1);
	for (unsigned i = 0; i < frames.Size(); i++)
	{
		def->frames[i] = frames[i];
	}
	return SwitchPointer(def);
}

bool IsFrameNumber(const char* text)
{
	if (text[0] == 0) return false;
	for (const char* c = text; *c != 0; c++)
	{
		if (!isdigit(uint8_t(*c)) && *c != '-') return false;
	}
	return true;
}
} // namespace

FSwitchDef* FTextureAnimator::ParseSwitchDef(FScanner& sc, bool ignoreBad)
{
	FSoundID sound;
	bool soundGiven = false;
	bool bad = false;
	TArray<FSwitchDef::frame> frames;
	while (sc.GetString())
	{
		if (sc.Compare("sound"))
		{
			if (soundGiven)
			{
				sc.ScriptError("Switch state already has a sound");
			}
			soundGiven = true;
			sc.MustGetString();
			sound = GlobalSoundEngine->FindSound(sc.TokenText);
		}
		else if (sc.Compare("pic"))
		{
			sc.MustGetString();
			const FTextureID picnum = TexMan.CheckForTexture(sc.TokenText, TexUse_Wall, SwitchLookup);
			if (!picnum.Exists() && !ignoreBad)
			{
				// A missing frame drops the state; the block is read on.
				bad = true;
			}
			FSwitchDef::frame frame = { 0, 0, picnum };
			sc.MustGetString();
			if (sc.Compare("tics"))
			{
				sc.MustGetNumber();
				frame.TimeMin = uint16_t(sc.Number & 65535);
			}
			else if (sc.Compare("rand"))
			{
				sc.MustGetNumber();
				int min = sc.Number & 65535;
				sc.MustGetNumber();
				int max = sc.Number & 65535;
				if (min > max) std::swap(min, max);
				frame.TimeMin = uint16_t(min);
				frame.TimeRnd = uint16_t(max - min + 1);
			}
			else
			{
				sc.ScriptError("Must specify a duration for switch frame");
			}
			frames.Push(frame);
		}
		else
		{
			sc.UnGet();
			break;
		}
	}
	if (frames.Size() == 0)
	{
		sc.ScriptError("Switch state needs at least one frame");
		return nullptr;
	}
	if (bad)
	{
		return nullptr;
	}
	SwitchPointer def = NewSwitchDef(frames);
	def->Sound = sound;
	return def.release();
}

void FTextureAnimator::ProcessSwitchDef(FScanner& sc)
{
	int gameMask = AnyGame;
	sc.MustGetString();
	if (sc.Compare("doom"))
	{
		// Chex Quest shares Doom's switches; an episode number may follow.
		gameMask = 1 | 16;
		sc.CheckNumber();
	}
	else if (sc.Compare("heretic"))
	{
		gameMask = 2;
	}
	else if (sc.Compare("hexen"))
	{
		gameMask = 4;
	}
	else if (sc.Compare("strife"))
	{
		gameMask = 8;
	}
	else if (!sc.Compare("any"))
	{
		sc.UnGet();
	}
	sc.MustGetString();
	const FString name = sc.TokenText;
	const FTextureID picnum = TexMan.CheckForTexture(name.GetChars(), TexUse_Wall, SwitchLookup);

	SwitchPointer on;
	SwitchPointer off;
	bool quest = false;
	while (sc.GetString())
	{
		if (sc.Compare("quest"))
		{
			quest = true;
		}
		else if (sc.Compare("on"))
		{
			if (on != nullptr)
			{
				sc.ScriptError("Switch already has an on state");
			}
			on.reset(ParseSwitchDef(sc, !picnum.Exists()));
		}
		else if (sc.Compare("off"))
		{
			if (off != nullptr)
			{
				sc.ScriptError("Switch already has an off state");
			}
			off.reset(ParseSwitchDef(sc, !picnum.Exists()));
		}
		else
		{
			sc.UnGet();
			break;
		}
	}
	if (on == nullptr || !picnum.Exists() || (gameMask & TextureGameType()) == 0)
	{
		return;
	}
	if (off == nullptr)
	{
		// Without an off state the switch shows its own texture again at
		// once.
		TArray<FSwitchDef::frame> frames;
		frames.Push({ 0, 0, picnum });
		off = NewSwitchDef(frames);
		off->Sound = on->Sound;
	}
	on->PreTexture = picnum;
	off->PreTexture = on->frames[on->NumFrames - 1].Texture;
	if (on->PreTexture == off->PreTexture)
	{
		sc.ScriptError("The on state for switch %s must end with a texture other than %s", name.GetChars(), name.GetChars());
		return;
	}
	on->QuestPanel = quest;
	off->QuestPanel = quest;
	FSwitchDef* first = on.release();
	FSwitchDef* second = off.release();
	AddSwitchPair(first, second);
}

void FTextureAnimator::AddSwitchPair(FSwitchDef* def1, FSwitchDef* def2)
{
	FSwitchDef* sw1 = nullptr;
	FSwitchDef* sw2 = nullptr;
	unsigned index1 = ~0u;
	unsigned index2 = ~0u;
	for (unsigned i = mSwitchDefs.Size(); i-- > 0;)
	{
		if (sw1 == nullptr && mSwitchDefs[i]->PreTexture == def1->PreTexture)
		{
			index1 = i;
			sw1 = mSwitchDefs[i];
		}
		else if (sw2 == nullptr && mSwitchDefs[i]->PreTexture == def2->PreTexture)
		{
			index2 = i;
			sw2 = mSwitchDefs[i];
		}
		if (sw1 != nullptr && sw2 != nullptr)
		{
			break;
		}
	}
	def1->PairDef = def2;
	def2->PairDef = def1;
	if (sw1 != nullptr && sw2 != nullptr && sw1->PairDef == sw2 && sw2->PairDef == sw1)
	{
		// A redefinition of the same pair takes its place.
		free(sw1);
		free(sw2);
		mSwitchDefs[index1] = def1;
		mSwitchDefs[index2] = def2;
		return;
	}
	// An earlier state that shares only one texture can never match again.
	if (sw1 != nullptr) sw1->PreTexture.SetInvalid();
	if (sw2 != nullptr) sw2->PreTexture.SetInvalid();
	mSwitchDefs.Push(def1);
	mSwitchDefs.Push(def2);
}

void FTextureAnimator::InitSwitchList()
{
	const int lump = fileSystem.CheckNumForName("SWITCHES");
	if (lump != -1)
	{
		const FileSys::FileData data = fileSystem.ReadFile(lump);
		const uint8_t* bytes = data.bytes();
		constexpr size_t RecordSize = 20;
		// The list ends at a record of episode 0, or at the end of the lump;
		// a partial record at the end is no record.
		for (size_t at = 0; at + RecordSize <= data.size(); at += RecordSize)
		{
			const uint8_t* record = bytes + at;
			if ((record[18] | record[19] << 8) == 0)
			{
				break;
			}
			char offName[10] = {};
			char onName[10] = {};
			memcpy(offName, record, 9);
			memcpy(onName, record + 9, 9);
			if (strcasecmp(offName, onName) == 0)
			{
				Printf("Switch %s in SWITCHES has the same 'on' state\n", offName);
				continue;
			}
			const FTextureID offTexture = TexMan.CheckForTexture(offName, TexUse_Wall, SwitchLookup);
			const FTextureID onTexture = TexMan.CheckForTexture(onName, TexUse_Wall, SwitchLookup);
			if (!offTexture.Exists() || !onTexture.Exists())
			{
				continue;
			}
			TArray<FSwitchDef::frame> frames;
			frames.Push({ 0, 0, onTexture });
			SwitchPointer toOn = NewSwitchDef(frames);
			toOn->PreTexture = offTexture;
			frames[0].Texture = offTexture;
			SwitchPointer toOff = NewSwitchDef(frames);
			toOff->PreTexture = onTexture;
			FSwitchDef* first = toOn.release();
			FSwitchDef* second = toOff.release();
			AddSwitchPair(first, second);
		}
	}
	mSwitchDefs.ShrinkToFit();
	std::stable_sort(mSwitchDefs.begin(), mSwitchDefs.end(),
		[](const FSwitchDef* a, const FSwitchDef* b) { return a->PreTexture.GetIndex() < b->PreTexture.GetIndex(); });
}

FSwitchDef* FTextureAnimator::FindSwitch(FTextureID texture)
{
	if (!texture.Exists())
	{
		return nullptr;
	}
	unsigned low = 0;
	unsigned high = mSwitchDefs.Size();
	while (low < high)
	{
		const unsigned mid = (low + high) / 2;
		const int index = mSwitchDefs[mid]->PreTexture.GetIndex();
		if (index == texture.GetIndex())
		{
			return mSwitchDefs[mid];
		}
		if (index < texture.GetIndex()) low = mid + 1;
		else high = mid;
	}
	return nullptr;
}

void FTextureAnimator::ParseAnimatedDoor(FScanner& sc)
{
	sc.MustGetString();
	FDoorAnimation door;
	door.BaseTexture = TexMan.CheckForTexture(sc.TokenText, TexUse_Wall, SwitchLookup);
	const bool missing = !door.BaseTexture.Exists();
	bool noDecals = true;
	TArray<FTextureID> frames;
	while (sc.GetString())
	{
		if (sc.Compare("opensound"))
		{
			sc.MustGetString();
			door.OpenSound = FName(sc.TokenText);
		}
		else if (sc.Compare("closesound"))
		{
			sc.MustGetString();
			door.CloseSound = FName(sc.TokenText);
		}
		else if (sc.Compare("pic"))
		{
			sc.MustGetString();
			FTextureID frame;
			if (IsFrameNumber(sc.TokenText))
			{
				const long number = strtol(sc.TokenText, nullptr, 10);
				frame = door.BaseTexture + int(std::clamp<long>(number - 1, -65536, 65536));
			}
			else
			{
				frame = TexMan.CheckForTexture(sc.TokenText, TexUse_Wall, SwitchLookup);
				if (!frame.Exists() && !missing)
				{
					sc.ScriptError("Unknown texture %s", sc.TokenText);
				}
			}
			frames.Push(frame);
		}
		else if (sc.Compare("allowdecals"))
		{
			noDecals = false;
		}
		else
		{
			sc.UnGet();
			break;
		}
	}
	if (missing)
	{
		return;
	}
	if (FGameTexture* texture = TexMan.GetGameTexture(door.BaseTexture))
	{
		if (noDecals) texture->SetFlags(GTex_NoDecals);
		else texture->ClearFlags(GTex_NoDecals);
	}
	door.NumTextureFrames = int(frames.Size());
	door.TextureFrames = static_cast<FTextureID*>(ImageMemory.Alloc(sizeof(FTextureID) * std::max(frames.Size(), 1u)));
	for (unsigned i = 0; i < frames.Size(); i++)
	{
		door.TextureFrames[i] = frames[i];
	}
	mAnimatedDoors.Push(door);
}

FDoorAnimation* FTextureAnimator::FindAnimatedDoor(FTextureID picnum)
{
	for (FDoorAnimation& door : mAnimatedDoors)
	{
		if (door.BaseTexture == picnum)
		{
			return &door;
		}
	}
	return nullptr;
}

FSerializer& Serialize(FSerializer& arc, const char* key, FDoorAnimation*& value, FDoorAnimation** /*defval*/)
{
	FTextureID texture = value != nullptr ? value->BaseTexture : FTextureID(0);
	Serialize(arc, key, texture, nullptr);
	if (arc.isReading())
	{
		value = texture.isValid() ? texAnimator.FindAnimatedDoor(texture) : nullptr;
	}
	return arc;
}
