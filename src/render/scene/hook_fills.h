#pragma once
// The hook tables of the layers below that the scene fills: the release of
// what the renderers built from a level (LevelRenderDataHooks), the actors'
// camera change (ActorNativeServices) and the shadow-map pass's node count
// (PPShadowMapNodeCount). Called once at start-up with the other folders'
// installers, in layer order (main/program_hooks.cpp, or a test program's
// set-up).

void InstallSceneHooks();
