#pragma once
// The console player's prediction: in a network game the local commands of
// the latest tics are known before the other players' arrive, so after the
// real tics of a frame the local pawn alone runs ahead on them for drawing,
// and before the next real tics that run is undone exactly. When a new
// prediction disagrees with the previous one for the same tic, the view is
// pulled back like a rubber band, or snapped.

#include "console/cvars.h"
#include "utility/vectors.h"

class AActor;
struct player_t;

// Where the last prediction left the view, so that the next one can smooth
// the step; tic -1 when there is nothing to smooth from.
struct FPredictionLast
{
	TVector3<double> pos{ 0, 0, 0 };
	int portalGroup = 0;
	int gametic = -1;
};
extern FPredictionLast PredictionLast;

EXTERN_CVAR(Float, cl_rubberband_scale)
EXTERN_CVAR(Float, cl_rubberband_threshold)
EXTERN_CVAR(Float, cl_rubberband_minmove)
EXTERN_CVAR(Float, cl_rubberband_limit)

// Runs the console player's pawn ahead over the tics from gametic to
// maketic - 1 on the local commands; does nothing outside a network game,
// in demos and timed runs, for a player who is not alive or not the console
// player, while a prediction is in force, or when no command is ahead.
void P_PredictPlayer(player_t* player);
// Undoes the prediction in force, if any: the pawn, its player, the random
// generators and every list the pawn was linked into are as before it.
void P_UnPredictPlayer();
// A new pawn of the console player starts without smoothing.
void P_PredictionLerpReset();
// The rubber-band step: the pawn's position pulled towards from by the part
// of the distance that scale leaves, no more than the distance less minMove;
// no pull at or below max(threshold, minMove).
void P_LerpCalculate(AActor* pawn, const TVector3<double>& from, TVector3<double>& result, float scale,
	float threshold, float minMove);
