#include "simulation/specials/actor_calls.h"

constinit FSpecialActorCalls SpecialActorCalls;
