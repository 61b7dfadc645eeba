// The material of a user shader that supplies only GetTexCoord: the
// texture is sampled where it says, with the usual texture mode and layers.

vec2 GetTexCoord();

void SetupMaterial(inout Material material)
{
	vec2 st = GetTexCoord();
	material.Base = getTexel(st);
	material.Normal = ApplyNormalMap(st);
	ApplyLayers(material, st);
}
