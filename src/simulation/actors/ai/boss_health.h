#pragma once
// Bosses of the cooperative game, which several players fight at once.

class AActor;

void A_ClassBossHealth(AActor* self);
