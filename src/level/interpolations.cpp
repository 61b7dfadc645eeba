#include "level/interpolations.h"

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
