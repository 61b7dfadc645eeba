#include "render/opengl/render_state.h"

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "render/opengl/buffers.h"
#include "render/opengl/hardware_texture.h"
#include "render/opengl/renderer.h"
#include "render/opengl/shader.h"
#include "draw2d/bone_buffer.h"
#include "render/scene/draw_2d.h"
#include "render/scene/light_buffer.h"
#include "render/scene/render_stats.h"
#include "render/scene/viewpoint_buffer.h"
#include "textures/material.h"
#include "textures/textures.h"
#include "utility/printf.h"
#include "render/scene/hardware_settings.h"

namespace OpenGLRenderer
{

FGLRenderState glRenderState;

namespace
{

const GLenum Primitives[] = {GL_POINTS, GL_LINES, GL_TRIANGLES, GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP};
const GLenum BlendFactors[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_COLOR,
	GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
// Operation 0 draws nothing and has no GL equation.
const GLenum BlendEquations[] = {0, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};

const VSMatrix IdentityMatrix;

// One developer message per run, however many draws find no program.
bool noProgramReported = false;

void ReportNoProgram()
{
	if (!noProgramReported)
	{
		noProgramReported = true;
		DPrintf(1, "No shader program for this draw (a pass or material without one): it is left out\n");
	}
}

template <class T>
bool Changed(CachedUniform<T>& uniform, const T& value)
{
	if (uniform.value == value)
	{
		return false;
	}
	uniform.value = value;
	return uniform.location >= 0;
}

void SendFloat(CachedUniform<float>& uniform, float value)
{
	if (Changed(uniform, value)) glUniform1f(uniform.location, value);
}

void SendInt(CachedUniform<int>& uniform, int value)
{
	if (Changed(uniform, value)) glUniform1i(uniform.location, value);
}

void SendVector(CachedUniform<FVector4>& uniform, const FVector4& value)
{
	if (Changed(uniform, value)) glUniform4fv(uniform.location, 1, &value.X);
}

void SendVector2(CachedUniform<TVector2<float>>& uniform, const TVector2<float>& value)
{
	if (Changed(uniform, value)) glUniform2fv(uniform.location, 1, &value.X);
}

void SendPlane(GLint location, const FVector4& value)
{
	if (location >= 0) glUniform4fv(location, 1, &value.X);
}

} // namespace

void FGLRenderState::Reset()
{
	ResetFields();
	lastDepthClamp = true;
	mGlossiness = mSpecularLevel = mShaderTimer = 0;
	mEffectState = 0;
	mTempTM = 0;
	stRenderStyle = LegacyRenderStyles[STYLE_Normal];
	stSrcBlend = stDstBlend = stBlendEquation = -1;
	activeShader = nullptr;
	// A material freed with an earlier frame buffer may come back at the same
	// address; its textures must then be bound again.
	mLastMaterial = nullptr;
	mLastClamp = 0;
	mLastTranslation = 0;
	maxBoundMaterial = -1;
	mCurrentVertexBuffer = nullptr;
	mCurrentVertexOffsets[0] = mCurrentVertexOffsets[1] = 0;
	mCurrentIndexBuffer = nullptr;
}

void FGLRenderState::ApplyBlendMode()
{
	mSkipDraw = false;
	if (mRenderStyle == stRenderStyle && stBlendEquation != -1)
	{
		return;
	}
	int source = BlendFactors[mRenderStyle.sourceFactor % 10];
	int destination = BlendFactors[mRenderStyle.destFactor % 10];
	int equation = 0;
	const int operation = mRenderStyle.operation & 15;
	if (operation >= 4)
	{
		// The shaders carry these operations out themselves.
		source = GL_DST_COLOR;
		destination = GL_ONE_MINUS_SRC_ALPHA;
		equation = GL_FUNC_ADD;
	}
	else
	{
		equation = int(BlendEquations[operation]);
	}
	if (equation == 0)
	{
		// A style that draws nothing: GL has no equation for it, so the draw
		// is skipped instead of raising an error.
		mSkipDraw = true;
		return;
	}
	if (source != stSrcBlend || destination != stDstBlend)
	{
		glBlendFunc(GLenum(source), GLenum(destination));
	}
	if (equation != stBlendEquation)
	{
		glBlendEquation(GLenum(equation));
	}
	stSrcBlend = source;
	stDstBlend = destination;
	stBlendEquation = equation;
	stRenderStyle = mRenderStyle;
}

void FGLRenderState::ApplyState()
{
	ApplyBlendMode();
	const bool split = SwitchIsOn(RSW_Split);
	if (split != stSplitEnabled)
	{
		ToggleState(GL_CLIP_DISTANCE3, split);
		ToggleState(GL_CLIP_DISTANCE4, split);
		stSplitEnabled = split;
	}
	if (mMaterial.mChanged)
	{
		ApplyMaterial(mMaterial.mMaterial, mMaterial.mClampMode, mMaterial.mTranslation, mMaterial.mOverrideShader);
		mMaterial.mChanged = false;
	}
	if (mBias.mChanged)
	{
		if (mBias.mFactor == 0 && mBias.mUnits == 0)
		{
			glDisable(GL_POLYGON_OFFSET_FILL);
		}
		else
		{
			glEnable(GL_POLYGON_OFFSET_FILL);
		}
		glPolygonOffset(mBias.mFactor, mBias.mUnits);
		mBias.mChanged = false;
	}
}

void FGLRenderState::ApplyBuffers()
{
	if (mVertexBuffer != mCurrentVertexBuffer || mVertexOffsets[0] != mCurrentVertexOffsets[0] ||
		mVertexOffsets[1] != mCurrentVertexOffsets[1])
	{
		if (auto* vertices = dynamic_cast<GLVertexBuffer*>(mVertexBuffer))
		{
			vertices->Bind(mVertexOffsets);
		}
		mCurrentVertexBuffer = mVertexBuffer;
		mCurrentVertexOffsets[0] = mVertexOffsets[0];
		mCurrentVertexOffsets[1] = mVertexOffsets[1];
	}
	if (mIndexBuffer != mCurrentIndexBuffer)
	{
		if (auto* indices = dynamic_cast<GLIndexBuffer*>(mIndexBuffer))
		{
			indices->Bind();
		}
		mCurrentIndexBuffer = mIndexBuffer;
	}
}

bool FGLRenderState::Apply()
{
	ApplyState();
	ApplyBuffers();
	return ApplyShader();
}

bool FGLRenderState::ApplyShader()
{
	int fogValue = 0;
	if (mFogEnabled == 2)
	{
		fogValue = -3;
	}
	else if (mFogEnabled != 0)
	{
		fogValue = (mFogColor.d & 0xffffff) == 0 ? int(gl_fogmode) : -int(gl_fogmode);
	}

	int textureMode = mTextureMode == TM_NORMAL && mTempTM == TM_OPAQUE ? TM_OPAQUE : mTextureMode;
	int flags = mTextureModeFlags;
	if (!SwitchIsOn(RSW_Brightmap))
	{
		flags &= ~(TEXF_Brightmap | TEXF_Glowmap);
	}
	if (mTextureClamp != 0)
	{
		flags |= TEXF_ClampY;
	}
	textureMode |= flags;

	FShaderManager* shaders = glRenderer != nullptr ? glRenderer->mShaderManager : nullptr;
	FShader* shader = nullptr;
	if (shaders != nullptr)
	{
		if (mSpecialEffect >= 0)
		{
			shader = shaders->BindEffect(mSpecialEffect, mPassType);
		}
		else
		{
			const unsigned index = SwitchIsOn(RSW_Texture) ? unsigned(mEffectState) : 6u;
			shader = shaders->GetReduced(index, mAlphaThreshold >= 0.f, mPassType, ShaderSkips(fogValue, textureMode, levelHasLightmap));
			if (shader != nullptr)
			{
				shader->Bind();
			}
		}
	}
	activeShader = shader;
	if (shader == nullptr)
	{
		return false;
	}

	glVertexAttrib4fv(2, &mStreamData.uVertexColor.X);
	glVertexAttrib4fv(4, &mStreamData.uVertexNormal.X);

	SendFloat(shader->muDesaturation, mStreamData.uDesaturationFactor);
	SendInt(shader->muFogEnabled, fogValue);
	SendInt(shader->muTextureMode, textureMode);
	SendVector(shader->muLightParms, FVector4(mLightParms[0], mLightParms[1], mLightParms[2], mLightParms[3]));
	SendVector(shader->muFogColor, mStreamData.uFogColor);
	SendVector(shader->muObjectColor, mStreamData.uObjectColor);
	SendVector(shader->muDynLightColor, mStreamData.uDynLightColor);
	SendVector(shader->muAddColor, mStreamData.uAddColor);
	SendVector(shader->muTextureAddColor, mStreamData.uTextureAddColor);
	SendVector(shader->muTextureModulateColor, mStreamData.uTextureModulateColor);
	SendVector(shader->muTextureBlendColor, mStreamData.uTextureBlendColor);
	SendFloat(shader->muInterpolationFactor, mStreamData.uInterpolationFactor);
	const int64_t frameTime = activeFrameBuffer != nullptr ? activeFrameBuffer->frameTime : 0;
	SendFloat(shader->muTimer, float(double(frameTime - int64_t(mFirstFrame)) * double(mShaderTimer) / 1000.));
	SendFloat(shader->muAlphaThreshold, mAlphaThreshold);
	SendVector2(shader->muClipSplit, TVector2<float>(mClipSplit[0], mClipSplit[1]));
	SendVector2(shader->muSpecularMaterial, TVector2<float>(mGlossiness, mSpecularLevel));
	SendPlane(shader->detailparms_index, mStreamData.uDetailParms);

	if (SwitchIsOn(RSW_Glow) || shader->currentglowstate)
	{
		SendPlane(shader->glowtopcolor_index, mStreamData.uGlowTopColor);
		SendPlane(shader->glowbottomcolor_index, mStreamData.uGlowBottomColor);
		SendPlane(shader->glowtopplane_index, mStreamData.uGlowTopPlane);
		SendPlane(shader->glowbottomplane_index, mStreamData.uGlowBottomPlane);
		shader->currentglowstate = SwitchIsOn(RSW_Glow);
	}
	if (SwitchIsOn(RSW_Gradient) || shader->currentgradientstate)
	{
		SendVector(shader->muObjectColor2, mStreamData.uObjectColor2);
		SendPlane(shader->gradienttopplane_index, mStreamData.uGradientTopPlane);
		SendPlane(shader->gradientbottomplane_index, mStreamData.uGradientBottomPlane);
		shader->currentgradientstate = SwitchIsOn(RSW_Gradient);
	}
	if (SwitchIsOn(RSW_Split) || shader->currentsplitstate)
	{
		SendPlane(shader->splittopplane_index, mStreamData.uSplitTopPlane);
		SendPlane(shader->splitbottomplane_index, mStreamData.uSplitBottomPlane);
		shader->currentsplitstate = SwitchIsOn(RSW_Split);
	}

	if (SwitchIsOn(RSW_TextureMatrix))
	{
		if (shader->texturematrix_index >= 0) glUniformMatrix4fv(shader->texturematrix_index, 1, GL_FALSE, mTextureMatrix.get());
		shader->currentTextureMatrixState = true;
	}
	else if (shader->currentTextureMatrixState)
	{
		if (shader->texturematrix_index >= 0) glUniformMatrix4fv(shader->texturematrix_index, 1, GL_FALSE, IdentityMatrix.get());
		shader->currentTextureMatrixState = false;
	}
	if (SwitchIsOn(RSW_ModelMatrix))
	{
		VSMatrix normalMatrix;
		normalMatrix.computeNormalMatrix(mModelMatrix);
		if (shader->modelmatrix_index >= 0) glUniformMatrix4fv(shader->modelmatrix_index, 1, GL_FALSE, mModelMatrix.get());
		if (shader->normalmodelmatrix_index >= 0) glUniformMatrix4fv(shader->normalmodelmatrix_index, 1, GL_FALSE, normalMatrix.get());
		shader->currentModelMatrixState = true;
	}
	else if (shader->currentModelMatrixState)
	{
		if (shader->modelmatrix_index >= 0) glUniformMatrix4fv(shader->modelmatrix_index, 1, GL_FALSE, IdentityMatrix.get());
		if (shader->normalmodelmatrix_index >= 0) glUniformMatrix4fv(shader->normalmodelmatrix_index, 1, GL_FALSE, IdentityMatrix.get());
		shader->currentModelMatrixState = false;
	}

	int lightIndex = mLightIndex;
	FLightBuffer* lights = activeFrameBuffer != nullptr ? activeFrameBuffer->lights : nullptr;
	if (lightIndex >= 0 && lights != nullptr && !lights->storageBuffer)
	{
		size_t start = 0, size = 0;
		lightIndex = lights->GetBinding(unsigned(lightIndex), &start, &size);
		if (start != mLastLightBufferIndex || lights->pipelineCount > 1)
		{
			mLastLightBufferIndex = start;
			lights->currentBuffer->BindRange(this, start, size);
		}
	}
	SendInt(shader->muLightIndex, lightIndex);

	int boneIndex = mBoneIndexBase;
	BoneBuffer* bones = activeFrameBuffer != nullptr ? activeFrameBuffer->bones : nullptr;
	if (boneIndex >= 0 && bones != nullptr && !bones->storageBuffer)
	{
		size_t start = 0, size = 0;
		boneIndex = bones->GetBinding(unsigned(boneIndex), &start, &size);
		if (start != mLastBoneBufferIndex || bones->pipelineCount > 1)
		{
			mLastBoneBufferIndex = start;
			bones->currentBuffer->BindRange(this, start, size);
		}
	}
	SendInt(shader->muBoneIndexBase, boneIndex);
	return true;
}

void FGLRenderState::ApplyMaterial(FMaterial* material, int clampMode, int translation, int overrideShader)
{
	if (material == nullptr)
	{
		return;
	}
	FGameTexture* source = material->Source();
	FTexture* base = source->GetTexture();
	mTempTM = base != nullptr && base->isHardwareCanvas() ? TM_OPAQUE : TM_NORMAL;
	if (base != nullptr && base->isHardwareCanvas())
	{
		static_cast<FCanvasTexture*>(base)->needsUpdate = true;
	}
	mEffectState = overrideShader >= 0 ? overrideShader : material->GetShaderIndex();
	mShaderTimer = source->GetShaderSpeed();
	mGlossiness = source->GetGlossiness();
	mSpecularLevel = source->GetSpecularLevel();

	if (source->GetUseType() == TexUse_SWCanvas)
	{
		clampMode = CLAMP_NOFILTER;
	}
	else if (base != nullptr && base->isHardwareCanvas())
	{
		clampMode = CLAMP_CAMTEX;
	}
	else if (clampMode <= CLAMP_XY && (source->GetWarpKind() != 0 || source->GetShaderIndex() > 14))
	{
		clampMode = CLAMP_NONE;
	}

	if (material == mLastMaterial && clampMode == mLastClamp && translation == mLastTranslation)
	{
		return;
	}
	mLastMaterial = material;
	mLastClamp = clampMode;
	mLastTranslation = translation;

	int highest = 0;
	MaterialLayerInfo* layer = nullptr;
	auto* texture = static_cast<FHardwareTexture*>(material->GetLayer(0, translation, &layer));
	if (texture != nullptr && layer != nullptr &&
		texture->BindOrCreate(layer->LayerTex, 0, clampMode, translation, layer->ScaleFlags))
	{
		if ((layer->ScaleFlags & TexBuf_Indexed) != 0)
		{
			for (int i = 1; i < 3 && i < material->NumLayers(); i++)
			{
				auto* extra = static_cast<FHardwareTexture*>(material->GetLayer(i, translation, &layer));
				if (extra != nullptr) extra->Bind(i, false);
			}
			highest = 2;
		}
		else
		{
			for (int i = 1; i < material->NumLayers(); i++)
			{
				auto* extra = static_cast<FHardwareTexture*>(material->GetLayer(i, 0, &layer));
				if (extra != nullptr && layer != nullptr)
				{
					extra->BindOrCreate(layer->LayerTex, i, clampMode, 0, layer->ScaleFlags);
				}
			}
			highest = material->NumLayers() - 1;
		}
	}
	if (highest < maxBoundMaterial)
	{
		FHardwareTexture::Unbind(highest + 1);
		maxBoundMaterial = highest;
	}
}

void FGLRenderState::Draw(int primitive, int first, int count, bool apply)
{
	if (apply && !Apply())
	{
		ReportNoProgram();
		return;
	}
	if (mSkipDraw || primitive < 0 || primitive > DT_TriangleStrip)
	{
		return;
	}
	drawcallsTime.Clock();
	glDrawArrays(Primitives[primitive], first, count);
	drawcallsTime.Unclock();
}

void FGLRenderState::DrawIndexed(int primitive, int first, int count, bool apply)
{
	if (apply && !Apply())
	{
		ReportNoProgram();
		return;
	}
	if (mSkipDraw || primitive < 0 || primitive > DT_TriangleStrip)
	{
		return;
	}
	drawcallsTime.Clock();
	glDrawElements(Primitives[primitive], count, GL_UNSIGNED_INT,
		reinterpret_cast<const void*>(size_t(first) * sizeof(uint32_t)));
	drawcallsTime.Unclock();
}

bool FGLRenderState::SetDepthClamp(bool on)
{
	const bool previous = lastDepthClamp;
	ToggleState(GL_DEPTH_CLAMP, on);
	lastDepthClamp = on;
	return previous;
}

void FGLRenderState::SetDepthMask(bool on)
{
	glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void FGLRenderState::SetDepthFunc(int func)
{
	static const GLenum functions[] = {GL_LESS, GL_LEQUAL, GL_ALWAYS};
	if (func >= 0 && func < 3) glDepthFunc(functions[func]);
}

void FGLRenderState::SetDepthRange(float minimum, float maximum)
{
	glDepthRange(double(minimum), double(maximum));
}

void FGLRenderState::SetColorMask(bool r, bool g, bool b, bool a)
{
	glColorMask(r ? GL_TRUE : GL_FALSE, g ? GL_TRUE : GL_FALSE, b ? GL_TRUE : GL_FALSE, a ? GL_TRUE : GL_FALSE);
}

void FGLRenderState::SetStencil(int offset, int operation, int flags)
{
	static const GLenum operations[] = {GL_KEEP, GL_INCR, GL_DECR};
	const int stencilValue = activeFrameBuffer != nullptr ? activeFrameBuffer->stencilValue : 0;
	glStencilFunc(GL_EQUAL, stencilValue + offset, ~0u);
	glStencilOp(GL_KEEP, GL_KEEP, operations[operation >= 0 && operation < 3 ? operation : 0]);
	if (flags != -1)
	{
		const GLboolean color = (flags & 1) != 0 ? GL_FALSE : GL_TRUE;
		glColorMask(color, color, color, color);
		glDepthMask((flags & 2) != 0 ? GL_FALSE : GL_TRUE);
	}
}

void FGLRenderState::SetCulling(int mode)
{
	if (mode == 0)
	{
		glDisable(GL_CULL_FACE);
		return;
	}
	glEnable(GL_CULL_FACE);
	glFrontFace(mode == 1 ? GL_CCW : GL_CW);
}

void FGLRenderState::EnableClipDistance(int number, bool on)
{
	ToggleState(GLenum(GL_CLIP_DISTANCE0 + number), on);
}

void FGLRenderState::Clear(int targets)
{
	GLbitfield bits = 0;
	if ((targets & CT_Depth) != 0)
	{
		glClearDepth(1.0);
		bits |= GL_DEPTH_BUFFER_BIT;
	}
	if ((targets & CT_Stencil) != 0)
	{
		glClearStencil(0);
		bits |= GL_STENCIL_BUFFER_BIT;
	}
	if ((targets & CT_Color) != 0)
	{
		const float* color = activeFrameBuffer != nullptr ? activeFrameBuffer->sceneClearColor : nullptr;
		if (color != nullptr) glClearColor(color[0], color[1], color[2], color[3]);
		bits |= GL_COLOR_BUFFER_BIT;
	}
	glClear(bits);
}

void FGLRenderState::EnableStencil(bool on)
{
	ToggleState(GL_STENCIL_TEST, on);
}

void FGLRenderState::SetScissor(int x, int y, int width, int height)
{
	if (width < 0)
	{
		glDisable(GL_SCISSOR_TEST);
		return;
	}
	glEnable(GL_SCISSOR_TEST);
	glScissor(x, y, width, height);
}

void FGLRenderState::SetViewport(int x, int y, int width, int height)
{
	glViewport(x, y, width, height);
}

void FGLRenderState::EnableDepthTest(bool on)
{
	ToggleState(GL_DEPTH_TEST, on);
}

void FGLRenderState::EnableMultisampling(bool on)
{
	ToggleState(GL_MULTISAMPLE, on);
}

void FGLRenderState::EnableLineSmooth(bool on)
{
	ToggleState(GL_LINE_SMOOTH, on);
}

void FGLRenderState::EnableDrawBuffers(int count, bool apply)
{
	count = count < 1 ? 1 : count > 3 ? 3 : count;
	if (count != mNumDrawBuffers)
	{
		static const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
		glDrawBuffers(count, buffers);
		mNumDrawBuffers = count;
	}
	if (apply) Apply();
}

void FGLRenderState::ClearScreen()
{
	const bool multisample = glIsEnabled(GL_MULTISAMPLE) == GL_TRUE;
	if (activeFrameBuffer != nullptr && activeFrameBuffer->viewpoints != nullptr)
	{
		activeFrameBuffer->viewpoints->Set2D(*this, activeFrameBuffer->GetWidth(), activeFrameBuffer->GetHeight(), 0);
	}
	SetColor(0, 0, 0, 1);
	SetDesaturation(0);
	const bool applied = Apply();
	glDisable(GL_MULTISAMPLE);
	glDisable(GL_DEPTH_TEST);
	if (applied)
	{
		glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
	}
	else
	{
		ReportNoProgram();
	}
	glEnable(GL_DEPTH_TEST);
	if (multisample) glEnable(GL_MULTISAMPLE);
}

}
