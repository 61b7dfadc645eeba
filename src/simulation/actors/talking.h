#pragma once
// Talking to the actor a player faces.

class AActor;

// Starts a dialogue with the talker the player's pawn faces (straight
// ahead or 5.625 degrees to either side); false when none starts.
bool P_TalkFacing(AActor* player);
// Whether the actor would talk now: it has a dialogue, lives and is not
// fighting.
bool CanTalk(const AActor* actor);
