// Translucent shimmer: the shape keeps a trace of its own colours under
// flowing darkness.

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	float amount = 0.5 + 0.25 * sin(vTexCoord.s * 19.0 + timer * 2.7) + 0.25 * sin(vTexCoord.t * 29.0 - timer * 1.9);
	return vec4(texel.rgb * 0.35, texel.a * (0.25 + 0.45 * amount));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
