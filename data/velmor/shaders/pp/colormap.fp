// A fixed colour map over the whole picture (the grey level of each pixel
// mapped onto the map's colour range, as with invulnerability), or, with
// range alpha 1, only the flash brightness factor in the start's alpha.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D InputTexture;

void main()
{
	vec4 color = texture(InputTexture, TexCoord);
	vec3 result = color.rgb;
	if (uFixedColormapRange.a == 0.0)
	{
		float gray = dot(clamp(color.rgb, 0.0, 1.0), vec3(0.3, 0.56, 0.14));
		result = clamp(uFixedColormapStart.rgb + gray * uFixedColormapRange.rgb, 0.0, 1.0);
	}
	FragColor = vec4(result * uFixedColormapStart.a, color.a);
}
