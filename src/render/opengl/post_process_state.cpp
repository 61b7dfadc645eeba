#include "render/opengl/post_process_state.h"

namespace OpenGLRenderer
{

FGLPostProcessState::FGLPostProcessState()
{
	glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTex);
	glActiveTexture(GL_TEXTURE0);
	SaveTextureBindings(1);

	glGetBooleanv(GL_BLEND, &blendEnabled);
	glGetBooleanv(GL_SCISSOR_TEST, &scissorEnabled);
	glGetBooleanv(GL_DEPTH_TEST, &depthEnabled);
	glGetBooleanv(GL_MULTISAMPLE, &multisampleEnabled);
	glGetIntegerv(GL_CURRENT_PROGRAM, &currentProgram);
	glGetIntegerv(GL_BLEND_EQUATION_RGB, &blendEquationRgb);
	glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEquationAlpha);
	glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
	glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
	glGetIntegerv(GL_BLEND_DST_RGB, &blendDestRgb);
	glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestAlpha);

	glDisable(GL_MULTISAMPLE);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
}

void FGLPostProcessState::SaveTextureBindings(unsigned int numUnits)
{
	while (textureBinding.Size() < numUnits)
	{
		const unsigned unit = textureBinding.Size();
		GLint texture = 0;
		GLint sampler = 0;
		glActiveTexture(GL_TEXTURE0 + unit);
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
		glBindTexture(GL_TEXTURE_2D, 0);
		textureBinding.Push(texture);
		glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
		glBindSampler(unit, 0);
		samplerBinding.Push(sampler);
	}
	glActiveTexture(GL_TEXTURE0);
}

FGLPostProcessState::~FGLPostProcessState()
{
	const auto restore = [](GLenum capability, GLboolean enabled) {
		if (enabled) glEnable(capability);
		else glDisable(capability);
	};
	restore(GL_BLEND, blendEnabled);
	restore(GL_SCISSOR_TEST, scissorEnabled);
	restore(GL_DEPTH_TEST, depthEnabled);
	restore(GL_MULTISAMPLE, multisampleEnabled);

	glBlendEquationSeparate(GLenum(blendEquationRgb), GLenum(blendEquationAlpha));
	glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDestRgb), GLenum(blendSrcAlpha), GLenum(blendDestAlpha));
	glUseProgram(GLuint(currentProgram));

	for (unsigned i = 0; i < textureBinding.Size(); i++)
	{
		glActiveTexture(GL_TEXTURE0 + i);
		glBindTexture(GL_TEXTURE_2D, 0);
	}
	for (unsigned i = 0; i < samplerBinding.Size(); i++)
	{
		glBindSampler(i, GLuint(samplerBinding[i]));
	}
	for (unsigned i = 0; i < textureBinding.Size(); i++)
	{
		glActiveTexture(GL_TEXTURE0 + i);
		glBindTexture(GL_TEXTURE_2D, GLuint(textureBinding[i]));
	}
	glActiveTexture(GLenum(activeTex));
}

}
