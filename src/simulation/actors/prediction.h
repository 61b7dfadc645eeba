#pragma once
// The console player's prediction: what spawning needs of it until the
// prediction itself exists.

#include "utility/vectors.h"

// Where the last prediction left the view, so that the next one can smooth
// the step; tic -1 when there is nothing to smooth from.
struct FPredictionLast
{
	TVector3<double> pos{ 0, 0, 0 };
	int portalGroup = 0;
	int gametic = -1;
};
extern FPredictionLast PredictionLast;

// A new pawn of the console player starts without smoothing.
void P_PredictionLerpReset();
