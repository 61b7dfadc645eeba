// Swirling shimmer: darkness that turns around the shape's centre.

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	vec2 centred = vTexCoord.st - 0.5;
	float angle = atan(centred.y, centred.x);
	float radius = length(centred);
	float amount = 0.5 + 0.5 * sin(angle * 5.0 + radius * 30.0 - timer * 4.0);
	return vec4(0.0, 0.0, 0.0, texel.a * (0.25 + 0.55 * amount));
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
