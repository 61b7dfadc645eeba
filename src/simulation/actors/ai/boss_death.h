#pragma once
// What the level does when a boss dies, the kill-everything massacre, the
// pain sound and the boss health of cooperative games.

class AActor;

// False while any other actor of the class (or of a class replacing the
// same one) lives, or when no player does.
bool CheckBossDeath(AActor* actor);
void A_BossDeath(AActor* actor);
void A_Pain(AActor* self);
// Bosses of the cooperative game, which several players fight at once.
void A_ClassBossHealth(AActor* self);
