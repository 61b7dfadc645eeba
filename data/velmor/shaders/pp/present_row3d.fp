// Interleaved stereo output for passive 3D displays: the left and right
// eyes' pictures in alternating pixel rows. The parity follows the window's position on the
// screen, so the interleave stays on the display's own lines.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D LeftEyeTexture;
layout(binding = 1) uniform sampler2D RightEyeTexture;

vec3 Grade(vec3 color)
{
	vec3 value = color * Contrast - (Contrast - 1.0) * 0.5;
	value += Brightness * 0.5;
	value = pow(max(value, vec3(0.0)), vec3(InvGamma));
	vec3 weights = GrayFormula == 0 ? vec3(0.3, 0.56, 0.14) : vec3(0.2126, 0.7152, 0.0722);
	float gray = dot(value, weights);
	return mix(vec3(gray), value, Saturation);
}

void main()
{
	vec2 uv = TexCoord * UVScale + UVOffset;
	bool left = (int(gl_FragCoord.y) + WindowPositionParity) % 2 == 0;
	vec4 color = left ? texture(LeftEyeTexture, uv) : texture(RightEyeTexture, uv);
	FragColor = vec4(clamp(Grade(color.rgb), 0.0, 1.0), 1.0);
}
