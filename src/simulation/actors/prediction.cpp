#include "simulation/actors/prediction.h"

FPredictionLast PredictionLast;

void P_PredictionLerpReset()
{
	PredictionLast = FPredictionLast();
}
