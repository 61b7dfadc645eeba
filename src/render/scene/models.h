#pragma once
// The model definitions (MODELDEF) that replace sprite frames with models.

// Reads the model definitions; run at start-up after the sprites and skins
// exist, as definitions name sprite frames.
void InitModels();

struct player_t;

// The player's weapon has a model to draw into the scene.
bool IsHUDModelForPlayerAvailable(player_t* player);
