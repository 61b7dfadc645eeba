#pragma once
// The colour grading of the present pass, the one both hardware back ends
// apply when they copy the finished picture to the screen.

#include "render/postprocess/final_passes.h"

// The present shader's values from the player's settings: gamma, contrast,
// brightness and saturation clamped to what the shader takes, and the grey
// formula; without gamma (copies that must stay as they are) the neutral
// values instead. The dither's step count follows gl_dither_bpc. The
// picture's scale is 1 and its offset 0, with HDR output off: the back end
// sets those for its buffers and swap chain.
PPPresentUniforms PresentGrading(bool applyGamma);
