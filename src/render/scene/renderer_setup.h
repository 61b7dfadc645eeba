#pragma once
// Start-up and shut-down of the scene renderer's process-wide tables.

class FRenderer;

// The software renderer's object, made by R_Init through its maker
// (render/scene/software_entry.h); null before and after, and in a program
// without the software renderer.
extern FRenderer* SWRenderer;

// Once per start-up pass, after the textures and fonts are loaded: the
// screen size in effect and the software renderer.
void R_Init();
// At the end of the run.
void R_Shutdown();
