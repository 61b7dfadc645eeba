// Smooth shimmer: darkness that flows across the shape in soft waves.

float FuzzWave(vec2 st, float time)
{
	return 0.5 + 0.25 * sin(st.x * 23.0 + time * 3.1) + 0.25 * sin(st.y * 17.0 - time * 2.3);
}

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	float amount = FuzzWave(vTexCoord.st, timer);
	return vec4(0.0, 0.0, 0.0, texel.a * (0.3 + 0.5 * amount));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
