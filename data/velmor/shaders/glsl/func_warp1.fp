// Water-like warp: both texture axes sway with the other one over time.

vec4 ProcessTexel()
{
	const float tau = 6.28318530718;
	vec2 st = vTexCoord.st;
	float phase = timer * 0.125;
	vec2 sway = vec2(sin(tau * (st.y + phase)), sin(tau * (st.x + phase))) * 0.1;
	return getTexel(st + sway);
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
