#pragma once
// What the choice of the back end fills: the frame buffers the video driver
// makes (Priv::CreateOpenGLFrameBuffer, Priv::CreateVulkanFrameBuffer) with
// the setting that prefers one (Priv::VulkanPreferred), and the software
// renderer's entry into the scene (SoftwareRendererMakers). Called once at
// start-up with the other folders' installers, in layer order
// (main/program_hooks.cpp, or a test program's set-up).

#include "console/cvars.h"

void InstallBackendHooks();

EXTERN_CVAR(Int, vid_preferbackend)
