// A picture of palette indices (red channel) drawn through the palette in
// the second texture unit, 256 entries wide; index 0 is transparent.

vec4 ProcessTexel()
{
	float index = texture(tex, vTexCoord.st).r;
	if (index <= 0.5 / 255.0)
	{
		return vec4(0.0);
	}
	vec4 color = texture(texture2, vec2((index * 255.0 + 0.5) / 256.0, 0.5));
	return ApplyTextureColors(vec4(color.rgb, 1.0));
}

void SetupMaterial(inout Material material)
{
	material.Base = ProcessTexel();
	material.Normal = normalize(vWorldNormal.xyz);
}
