#pragma once
// Start-up and shut-down of the scene renderer's process-wide tables.

class FSoftwareRenderer;

// The software renderer's object, made by R_Init; null before and after.
extern FSoftwareRenderer* SWRenderer;

// Once per start-up pass, after the textures and fonts are loaded: the
// screen size in effect and the software renderer.
void R_Init();
// At the end of the run.
void R_Shutdown();
