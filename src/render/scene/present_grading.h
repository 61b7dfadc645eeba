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

struct IntRect;

// Settings under which the present pass changes no colour: gamma,
// contrast and saturation 1, brightness 0, no dither and no HDR output.
bool IsNeutralPresent(const PPPresentUniforms& values);

// Whether a frame's picture may be drawn straight into the window, the
// present pass left out, as far as the settings go: one eye, a letterbox
// that is the screen itself (no scaling or offset), neutral present values
// and no post-processing step that would read the scene buffer. The back
// end adds what its own buffers need.
bool PictureNeedsNoPresentPass(const IntRect& screen, const IntRect& letterbox);
