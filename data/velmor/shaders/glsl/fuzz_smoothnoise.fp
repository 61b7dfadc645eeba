// Smooth noise shimmer: random darkness over 4-pixel cells of the screen,
// blended between cells and between ticks.

float FuzzHash(vec3 p)
{
	p = fract(p * vec3(0.1031, 0.1030, 0.0973));
	p += dot(p, p.yxz + 33.33);
	return fract((p.x + p.y) * p.z);
}

float FuzzValue(vec2 cell, float tick)
{
	vec2 i = floor(cell);
	vec2 f = fract(cell);
	f = f * f * (3.0 - 2.0 * f);
	float a = FuzzHash(vec3(i, tick));
	float b = FuzzHash(vec3(i + vec2(1.0, 0.0), tick));
	float c = FuzzHash(vec3(i + vec2(0.0, 1.0), tick));
	float d = FuzzHash(vec3(i + vec2(1.0, 1.0), tick));
	return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	vec2 cell = gl_FragCoord.xy / 4.0;
	float time = timer * 8.0;
	float amount = mix(FuzzValue(cell, floor(time)), FuzzValue(cell, floor(time) + 1.0), fract(time));
	return vec4(0.0, 0.0, 0.0, texel.a * (0.25 + 0.5 * amount));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
