#pragma once
// The game's side of the sound engine (game/flow/game_sound.cpp).

class AActor;

// Moves the listener to the actor (none: no valid listener) and updates
// every channel with the level's time.
void S_UpdateSounds(AActor* listener);
// The same from the console player's camera: what the main loop runs after
// each batch of tics.
void S_UpdateCameraSounds();
