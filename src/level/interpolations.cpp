#include "level/interpolations.h"

#include "level/polyobjects.h"

#include "utility/checks.h"

void FInterpolation::DelRef()
{
	VELMOR_CHECK(refcount > 0);
	if (--refcount == 0)
	{
		Detach();
		delete this;
	}
}

void FInterpolation::ForceRelease()
{
	Detach();
	delete this;
}

void FWallScrollInterpolation::Detach()
{
	if (side->textures[part].interpolation == this)
	{
		side->textures[part].interpolation = nullptr;
	}
}

FInterpolation* side_t::SetInterpolation(int position)
{
	VELMOR_CHECK_INDEX(position, 3);
	part& texture = textures[position];
	if (texture.interpolation == nullptr)
	{
		texture.interpolation = new FWallScrollInterpolation(this, position);
	}
	texture.interpolation->AddRef();
	return texture.interpolation;
}

void FSectorPlaneInterpolation::Detach()
{
	if (sector->planeInterpolations[position] == this)
	{
		sector->planeInterpolations[position] = nullptr;
	}
}

FInterpolation* sector_t::SetInterpolation(int position, bool attach)
{
	VELMOR_CHECK_INDEX(position, 4);
	FInterpolation*& interpolation = planeInterpolations[position];
	if (interpolation == nullptr)
	{
		interpolation = new FSectorPlaneInterpolation(this, position);
	}
	if (attach)
	{
		interpolation->AddRef();
	}
	return interpolation;
}

void FPolyobjInterpolation::Detach()
{
	if (poly->interpolation == this)
	{
		poly->interpolation = nullptr;
	}
}

FInterpolation* FPolyObj::SetInterpolation()
{
	if (interpolation == nullptr)
	{
		interpolation = new FPolyobjInterpolation(this);
	}
	interpolation->AddRef();
	return interpolation;
}
