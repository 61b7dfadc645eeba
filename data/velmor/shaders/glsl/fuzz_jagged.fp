// Jagged shimmer: horizontal bands whose edges jump each tick.

float FuzzHash(vec2 p)
{
	vec3 q = fract(vec3(p.xyx) * 0.1031);
	q += dot(q, q.yzx + 33.33);
	return fract((q.x + q.y) * q.z);
}

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	vec2 size = vec2(textureSize(tex, 0));
	float row = floor(vTexCoord.t * size.y);
	float tick = floor(timer * 35.0 / 4.0);
	float shift = FuzzHash(vec2(row, tick)) * 4.0;
	float band = step(0.5, fract((vTexCoord.s * size.x + shift) / 6.0));
	return vec4(0.0, 0.0, 0.0, texel.a * (0.35 + 0.4 * band));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
