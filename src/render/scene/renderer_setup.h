#pragma once
// Start-up and shut-down of the scene renderer's process-wide tables.

// Once per start-up pass, after the textures and fonts are loaded.
void R_Init();
// At the end of the run.
void R_Shutdown();
