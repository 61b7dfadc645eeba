// Noise shimmer: every screen pixel darkens at random, anew each tick.

float FuzzHash(vec3 p)
{
	p = fract(p * vec3(0.1031, 0.1030, 0.0973));
	p += dot(p, p.yxz + 33.33);
	return fract((p.x + p.y) * p.z);
}

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	float amount = FuzzHash(vec3(floor(gl_FragCoord.xy), floor(timer * 35.0)));
	return vec4(0.0, 0.0, 0.0, texel.a * (0.2 + 0.6 * amount));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
