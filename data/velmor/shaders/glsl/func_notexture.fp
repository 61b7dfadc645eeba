// Untextured surfaces and 2D fills: the colours alone.

vec4 ProcessTexel()
{
	return ApplyTextureColors(vec4(1.0));
}

void SetupMaterial(inout Material material)
{
	material.Base = ProcessTexel();
	material.Normal = normalize(vWorldNormal.xyz);
}
