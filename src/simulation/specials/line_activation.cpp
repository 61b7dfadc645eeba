#include "simulation/specials/line_activation.h"

TArray<FLineActivation> LineActivations;

bool P_ActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3*)
{
	LineActivations.Push({ line, activator, side, activationType });
	return false;
}
