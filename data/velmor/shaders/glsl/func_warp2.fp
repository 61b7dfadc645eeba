// Lava-like warp: slower, rounder waves on two frequencies per axis.

vec4 ProcessTexel()
{
	const float tau = 6.28318530718;
	vec2 st = vTexCoord.st;
	float x = sin(tau * (st.y * 1.0 + timer * 0.37)) + sin(tau * (st.y * 2.0 + timer * 0.23));
	float y = sin(tau * (st.x * 1.0 + timer * 0.41)) + sin(tau * (st.x * 2.0 + timer * 0.29));
	return getTexel(st + vec2(x, y) * 0.03);
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
