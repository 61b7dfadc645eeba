// The classic look: the background shifted a pixel up or down and
// darkened, in a pattern that scrolls down the screen, scaled so that the
// pattern's pixels are those of a 200-line screen.

float FuzzStep(float index)
{
	// A fixed run of up and down offsets, as the original pattern had.
	float pattern = fract(sin(index * 12.9898) * 43758.5453);
	return pattern < 0.5 ? 1.0 : -1.0;
}

vec4 ProcessTexel()
{
	vec4 texel = getTexel(vTexCoord.st);
	float scale = max(float(uViewHeight) / 200.0, 1.0);
	float row = floor(gl_FragCoord.y / scale);
	float column = floor(gl_FragCoord.x / scale);
	float position = mod(row + column * 7.0 + floor(timer * 35.0), 50.0);
	float darkness = FuzzStep(position) > 0.0 ? 0.6 : 0.45;
	return vec4(0.0, 0.0, 0.0, texel.a * darkness);
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
}
