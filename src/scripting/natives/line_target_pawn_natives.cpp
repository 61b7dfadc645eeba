// The bleeding of a line target and the printable name of a player class.

#include "scripting/natives/native_adapter.h"
#include "simulation/actors/player_classes.h"
#include "simulation/movement/line_trace.h"
#include "simulation/movement/wall_blood.h"
#include "world/actor.h"

namespace linetargetpawn
{

void TraceBleed(FTranslatedLineTarget* self, int damage, AActor* missile)
{
	if (missile == nullptr) NullParam("missile");
	P_TraceBleed(damage, self, missile);
}

// A null class has no name to print.
FString PrintableDisplayName(PClassActor* cls)
{
	return cls != nullptr ? GetPrintableDisplayName(cls) : FString();
}


using _FTranslatedLineTarget = FTranslatedLineTarget;

VELMOR_NATIVE_FIELD(_FTranslatedLineTarget, linetarget)
VELMOR_NATIVE_FIELD(_FTranslatedLineTarget, sourceangle)
VELMOR_NATIVE_FIELD(_FTranslatedLineTarget, attackangle)
VELMOR_NATIVE_FIELD(_FTranslatedLineTarget, unlinked)

VELMOR_NATIVE_DIRECT(_FTranslatedLineTarget, TraceBleed, TraceBleed)
{
	VELMOR_NATIVE_SELF(FTranslatedLineTarget);
	auto* missile = paramCount > 2 ? static_cast<AActor*>(param[2].a) : nullptr;
	if (missile == nullptr) NullParam("\"missile\"");
	TraceBleed(self, paramCount > 1 ? param[1].i : 0, missile);
	return 0;
}

VELMOR_NATIVE_STATIC(APlayerPawn, GetPrintableDisplayName, PrintableDisplayName)

} // namespace linetargetpawn
