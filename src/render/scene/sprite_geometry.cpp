// The quad of a sprite in the world: billboarding towards the view, turning
// towards the camera, roll, sprite offsets and the geometry of flat sprites;
// written as four vertices of the shared flat vertex buffer.

#include <cmath>

#include "console/cvars.h"
#include "draw2d/frame_buffer.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/flat_vertex_buffer.h"
#include "render/scene/hardware_settings.h"
#include "render/scene/sprite.h"
#include "utility/matrix3x4.h"
#include "world/actor.h"
#include "world/actor_flag_bits.h"

void HandleSpriteOffsets(Matrix3x4* matrix, const TRotator<float>* viewAngles, TVector2<float>* offset, bool withPitch)
{
	// The offset lies in the view's plane: X to the view's left, Y up, the
	// up direction leaning with the view's pitch when asked.
	// The hardware yaw is 270° less the view's.
	const double yaw = (270. - double(viewAngles->Yaw.Degrees())) * (M_PI / 180.);
	const double pitch = withPitch ? double(viewAngles->Pitch.Degrees()) * (M_PI / 180.) : 0.;
	const double leftX = -std::sin(yaw), leftY = std::cos(yaw);
	const double upX = std::cos(yaw) * std::sin(pitch), upY = std::sin(yaw) * std::sin(pitch), upZ = std::cos(pitch);
	matrix->Translate(float(offset->X * leftX + offset->Y * upX), float(offset->Y * upZ),
		float(offset->X * leftY + offset->Y * upY));
}

bool HWSprite::CalculateVertices(HWDrawInfo* di, TVector3<float>* v, TVector3<double>* vp)
{
	const float pixelStretch = di->level != nullptr ? di->level->pixelstretch : 1.2f;
	const TVector3<float> center((x1 + x2) / 2, (y1 + y2) / 2, (z1 + z2) / 2);
	const uint32_t spriteType = actor != nullptr ? actor->renderflags & SpriteTypeMask : SpriteTypeFace;

	if (actor != nullptr && spriteType == SpriteTypeFlat)
	{
		Matrix3x4 mat;
		mat.MakeIdentity();
		mat.Translate(x, z, y);
		mat.Rotate(0, 1, 0, float(270. - angles.Yaw.Degrees()));
		mat.Rotate(1, 0, 0, float(-angles.Pitch.Degrees()));
		if (actor->renderflags & RF_ROLLCENTER)
		{
			mat.Translate(center.X - x, 0, center.Y - y);
			mat.Rotate(0, 1, 0, float(-angles.Roll.Degrees()));
			mat.Translate(-center.X, -z, -center.Y);
		}
		else
		{
			mat.Rotate(0, 1, 0, float(-angles.Roll.Degrees()));
			mat.Translate(-x, -z, -y);
		}
		v[0] = mat * TVector3<float>(x2, z, y2);
		v[1] = mat * TVector3<float>(x1, z, y2);
		v[2] = mat * TVector3<float>(x2, z, y1);
		v[3] = mat * TVector3<float>(x1, z, y1);
		return true;
	}

	const bool xyBillboard = !(actor != nullptr && (actor->renderflags & RF_FORCEYBILLBOARD)) &&
		(gl_billboard_mode == 1 || (actor != nullptr && (actor->renderflags & RF_FORCEXYBILLBOARD)));
	bool faceCamera;
	if (hw_force_cambbpref)
	{
		faceCamera = gl_billboard_faces_camera;
	}
	else if (gl_billboard_faces_camera)
	{
		faceCamera = true;
	}
	else
	{
		faceCamera = actor != nullptr && (actor->renderflags2 & RF2_BILLBOARDFACECAMERA) &&
			!(actor->renderflags2 & RF2_BILLBOARDNOFACECAMERA);
	}
	const bool roll = actor != nullptr && (actor->renderflags & RF_ROLLSPRITE);
	const bool wall = actor != nullptr && spriteType == SpriteTypeWall;
	const bool useOffsets = actor != nullptr && !(actor->renderflags & RF_ROLLCENTER);
	const bool isometric = actor != nullptr && (actor->renderflags2 & RF2_ISOMETRICSPRITES);
	const bool hasOffset = offsetX != 0 || offsetY != 0;
	const TVector3<float> d(x - center.X, y - center.Y, z - center.Z);
	const FRenderViewpoint& view = di->view;
	const float viewYaw = float(view.Angles.Yaw.Degrees());
	const float a = viewYaw * float(M_PI / 180.);
	const float rollDegrees = roll ? float(angles.Roll.Degrees()) : 0.f;
	TVector2<float> offset(offsetX, offsetY);

	Matrix3x4 mat;
	bool transformed = false;
	if (xyBillboard || wall || faceCamera)
	{
		mat.MakeIdentity();
		mat.Translate(center.X, center.Z, center.Y);
		mat.Scale(1, 1 / pixelStretch, 1);
		if (hasOffset)
		{
			HandleSpriteOffsets(&mat, &view.HWAngles, &offset, true);
		}
		if (faceCamera && !wall)
		{
			const double toSprite = std::atan2(vp->Y - center.Y, center.X - vp->X) * (180. / M_PI);
			mat.Rotate(0, 1, 0, float(viewYaw + toSprite));
		}
		const float viewPitch = float(view.Angles.Pitch.Degrees());
		if (wall)
		{
			if (roll)
			{
				const double yaw = angles.Yaw.Degrees() * (M_PI / 180.);
				if (useOffsets) mat.Translate(d.X, d.Z, d.Y);
				mat.Rotate(float(std::cos(yaw)), 0, float(std::sin(yaw)), rollDegrees);
				if (useOffsets) mat.Translate(-d.X, -d.Z, -d.Y);
			}
		}
		else if (roll)
		{
			if (useOffsets) mat.Translate(d.X, d.Z, d.Y);
			if (xyBillboard) mat.Rotate(-std::sin(a), 0, std::cos(a), -viewPitch);
			mat.Rotate(std::cos(a), 0, std::sin(a), rollDegrees);
			if (useOffsets) mat.Translate(-d.X, -d.Z, -d.Y);
		}
		else if (xyBillboard)
		{
			mat.Rotate(-std::sin(a), 0, std::cos(a), -viewPitch);
		}
		mat.Scale(1, pixelStretch, 1);
		mat.Translate(-center.X, -center.Z, -center.Y);
		transformed = true;
	}
	else if (roll || hasOffset || isometric)
	{
		mat.MakeIdentity();
		if (hasOffset)
		{
			HandleSpriteOffsets(&mat, &view.HWAngles, &offset, false);
		}
		if (roll)
		{
			mat.Translate(center.X, center.Z, center.Y);
			mat.Scale(1, 1 / pixelStretch, 1);
			if (useOffsets) mat.Translate(d.X, d.Z, d.Y);
			mat.Rotate(std::cos(a), 0, std::sin(a), rollDegrees);
			if (useOffsets) mat.Translate(-d.X, -d.Z, -d.Y);
			mat.Scale(1, pixelStretch, 1);
			mat.Translate(-center.X, -center.Z, -center.Y);
		}
		if (isometric && view.IsOrtho())
		{
			mat.Translate(center.X, z2, center.Y);
			mat.Rotate(-std::sin(a), 0, std::cos(a), -actor->IsoRotation);
			mat.Translate(-center.X, -z2, -center.Y);
		}
		transformed = true;
	}

	v[0] = TVector3<float>(x1, z1, y1);
	v[1] = TVector3<float>(x2, z1, y2);
	v[2] = TVector3<float>(x1, z2, y1);
	v[3] = TVector3<float>(x2, z2, y2);
	if (transformed)
	{
		for (int i = 0; i < 4; i++)
		{
			v[i] = mat * v[i];
		}
	}
	return false;
}

void HWSprite::CreateVertices(HWDrawInfo* di)
{
	if (modelFrame != nullptr || activeFrameBuffer == nullptr || activeFrameBuffer->flatVertices == nullptr)
	{
		return;
	}
	TVector3<float> corners[4];
	TVector3<double> viewPosition = di->view.Pos;
	depthBias = CalculateVertices(di, corners, &viewPosition);
	auto [vertices, index] = activeFrameBuffer->flatVertices->AllocVertices(4);
	if (vertices == nullptr)
	{
		return;
	}
	vertices[0].Set(corners[0].X, corners[0].Y, corners[0].Z, ul, vt);
	vertices[1].Set(corners[1].X, corners[1].Y, corners[1].Z, ur, vt);
	vertices[2].Set(corners[2].X, corners[2].Y, corners[2].Z, ul, vb);
	vertices[3].Set(corners[3].X, corners[3].Y, corners[3].Z, ur, vb);
	vertexIndex = int(index);
}
