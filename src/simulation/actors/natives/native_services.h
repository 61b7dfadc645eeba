#pragma once
// The parameter record of the decal spray, and the table through which the
// action natives of actors reach the renderer above them: render/scene fills
// ClearPastViewer at start-up (InstallSceneHooks, render/scene/hook_fills.cpp).
// A program without it keeps no view to interpolate.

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
	// Forgets the interpolation of the view from the previous camera.
	void (*ClearPastViewer)(AActor* camera);
};
extern FActorNativeServices ActorNativeServices;
FActorNativeServices DefaultActorNativeServices();

// The camera changed: the view must not interpolate from the old one.
void ClearPastViewer(AActor* camera);
