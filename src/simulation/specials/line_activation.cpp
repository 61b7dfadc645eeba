#include "simulation/specials/line_activation.h"

TArray<FLineActivation> LineActivations;
void (*LineActivationEffect)(const FLineActivation& activation) = nullptr;

bool P_ActivateLine(line_t* line, AActor* activator, int side, int activationType, const DVector3*)
{
	const FLineActivation call = { line, activator, side, activationType };
	LineActivations.Push(call);
	if (LineActivationEffect != nullptr)
	{
		LineActivationEffect(call);
	}
	return false;
}

bool P_PredictLine(line_t*, AActor*, int, int)
{
	return false;
}
