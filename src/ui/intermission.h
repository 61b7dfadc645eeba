#pragma once
// The screens between levels as the game starts them: the text screens and
// slideshows of the intermission controller, and the statistics screen.

#include "utility/fstring.h"
#include "utility/name.h"

class DObject;
struct wbstartstruct_t;

// What a text screen was asked to show; kept for the controller that plays
// it, and read by the game's checks of which text a level change chose.
struct FFinaleRequest
{
	FString music;
	int musicOrder = 0;
	int cdTrack = 0;
	unsigned cdId = 0;
	FString flat;
	FString text;
	bool textInLump = false;
	bool finalePic = false;
	bool lookupText = false;
	bool ending = false;
	FName endSequence = NAME_None;
};
extern FFinaleRequest LastFinaleRequest;
// Text screens asked for since start-up.
extern int FinaleRequestCount;

// The controller of a text screen (an end of the game when ending is set,
// with the finale that endSequence names); null while the intermission
// screens are not loaded.
DObject* F_StartFinale(const char* music, int musicOrder, int cdTrack, unsigned cdId, const char* flat,
	const char* text, bool textInLump, bool finalePic, bool lookupText, bool ending, FName endSequence);
// The controller of a named intermission or slideshow in the state.
DObject* F_StartIntermission(FName name, int state);
// The statistics screen for the record; null while its class is not loaded.
DObject* WI_Start(wbstartstruct_t* statistics);
