// Blocky shimmer: the shape's texels in 2x2 blocks, each darkening the
// background by a random amount that changes 16 times a second.

float FuzzHash(vec3 p)
{
	p = fract(p * vec3(0.1031, 0.1030, 0.0973));
	p += dot(p, p.yxz + 33.33);
	return fract((p.x + p.y) * p.z);
}

vec4 ProcessTexel()
{
	vec2 st = vTexCoord.st;
	vec4 texel = getTexel(st);
	vec2 size = vec2(textureSize(tex, 0));
	vec2 block = floor(st * size * 0.5);
	float amount = FuzzHash(vec3(block, floor(timer * 16.0)));
	return vec4(0.0, 0.0, 0.0, texel.a * (0.3 + 0.5 * amount));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
