#pragma once
// The model definitions (MODELDEF) that replace sprite frames with models.

// Reads the model definitions; run at start-up after the sprites and skins
// exist, as definitions name sprite frames.
void InitModels();
