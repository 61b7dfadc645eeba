#pragma once
// Saves the GL state that post-processing changes (texture units and
// samplers, blending, scissor, depth test, multisampling, the program) and
// puts it back when it goes out of scope, so that the render state's caches
// stay true.

#include "render/opengl/entry_points.h"
#include "utility/tarray.h"

namespace OpenGLRenderer
{

class FGLPostProcessState
{
public:
	FGLPostProcessState();
	~FGLPostProcessState();
	FGLPostProcessState(const FGLPostProcessState&) = delete;
	FGLPostProcessState& operator=(const FGLPostProcessState&) = delete;

	// Saves the bindings of units up to count - 1 not saved yet and unbinds
	// them; ends with unit 0 active.
	void SaveTextureBindings(unsigned int numUnits);

private:
	GLint activeTex = 0;
	TArray<GLint> textureBinding;
	TArray<GLint> samplerBinding;
	GLboolean blendEnabled = false;
	GLboolean scissorEnabled = false;
	GLboolean depthEnabled = false;
	GLboolean multisampleEnabled = false;
	GLint currentProgram = 0;
	GLint blendEquationRgb = 0;
	GLint blendEquationAlpha = 0;
	GLint blendSrcRgb = 0;
	GLint blendSrcAlpha = 0;
	GLint blendDestRgb = 0;
	GLint blendDestAlpha = 0;
};

}
