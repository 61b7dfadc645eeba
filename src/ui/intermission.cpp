#include "ui/intermission.h"

#include "objects/class_registry.h"
#include "objects/object.h"
#include "filesystem/filesystem.h"
#include "ui/intermission/intermission_definitions.h"
#include "ui/intermission/intermission_screens.h"

FFinaleRequest LastFinaleRequest;
int FinaleRequestCount = 0;

namespace
{

// The script classes that play the screens; null until the scripts that
// define them are loaded.
DObject* CreateScreenObject(const char* className)
{
	PClass* cls = PClass::FindClass(className);
	return cls != nullptr ? cls->CreateNew() : nullptr;
}

}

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
		|| sequence->mSteps[0]->mScreenClass == GotoTitleStepMarker)
	{
		return nullptr;
	}
	return F_StartIntermission(sequence, state, false, false);
}

DObject* WI_Start(wbstartstruct_t*)
{
	return CreateScreenObject("StatusScreen");
}
