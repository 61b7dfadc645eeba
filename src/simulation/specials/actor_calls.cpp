#include "simulation/specials/actor_calls.h"

FSpecialActorCalls SpecialActorCalls;
