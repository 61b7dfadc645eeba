#pragma once
// The parameter record of the decal spray, and the table through which the
// action natives of actors reach the layers above them: the hud fills
// MidPrint and SetMugShotState (hud/world_hooks.cpp), render/scene fills
// ClearPastViewer, FindModel, LoadSkin and ModelIdentity
// (render/scene/actor_view_hooks.cpp). A program without them prints
// nothing, shows no face and has no models.

#include <cstdint>

#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/vectors.h"

class AActor;

struct FDecalSpray
{
	FString name;
	double distance = 0;
	TVector3<double> offset;
	TVector3<double> direction;
	bool useBloodColor = false;
	uint32_t decalColor = 0;
	uint32_t translation = 0;
};

struct FActorNativeServices
{
	// A centred message in the named font (None: the default), shown for
	// con_midtime seconds.
	void (*MidPrint)(FName font, const char* text, bool bold);
	// The status bar face of the console player's view.
	void (*SetMugShotState)(const char* stateName);

	// The model definitions: the index of a model in the loaded list (-1
	// when it cannot be loaded) and a skin's texture (0 for none).
	int (*FindModel)(const char* path, const char* modelFile);
	int (*LoadSkin)(const char* path, const char* skinFile);
	// The path and file name that FindModel takes for a loaded model;
	// false for an index that names no loaded model.
	bool (*ModelIdentity)(int modelID, FString* path, FString* modelFile);

	// Forgets the interpolation of the view from the previous camera.
	void (*ClearPastViewer)(AActor* camera);
};
extern FActorNativeServices ActorNativeServices;
FActorNativeServices DefaultActorNativeServices();

// The camera changed: the view must not interpolate from the old one.
void ClearPastViewer(AActor* camera);
