#include "ui/intermission.h"

#include "objects/class_registry.h"
#include "objects/object.h"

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
	return CreateScreenObject("IntermissionController");
}

DObject* F_StartIntermission(FName, int)
{
	return CreateScreenObject("IntermissionController");
}

DObject* WI_Start(wbstartstruct_t*)
{
	return CreateScreenObject("StatusScreen");
}
