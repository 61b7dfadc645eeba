// Copies the finished picture to the screen with the player's gamma,
// contrast, brightness and saturation, dithered so that 8-bit output shows
// no banding. Built for a picture, it shows the software renderer's
// picture in the window instead, an 8-bit one through its palette.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D InputTexture;
layout(binding = 1) uniform sampler2D DitherTexture;
#ifdef PALETTED
// 256 entries wide: the colours of a picture of palette indices (red).
layout(binding = 2) uniform sampler2D PaletteTexture;
#endif

vec3 Grade(vec3 color)
{
	vec3 value = color * Contrast - (Contrast - 1.0) * 0.5;
	value += Brightness * 0.5;
	value = pow(max(value, vec3(0.0)), vec3(InvGamma));
	vec3 weights = GrayFormula == 0 ? vec3(0.3, 0.56, 0.14) : vec3(0.2126, 0.7152, 0.0722);
	float gray = dot(value, weights);
	return mix(vec3(gray), value, Saturation);
}

// ColorScale is the number of steps of the output's colour depth; 0 leaves
// the colour as it is.
vec3 Dither(vec3 color)
{
	if (ColorScale == 0.0)
	{
		return color;
	}
	float threshold = texture(DitherTexture, gl_FragCoord.xy / 8.0).r;
	return floor(color * ColorScale + threshold) / ColorScale;
}

void main()
{
#ifdef PICTURE
	// Rows top down, a texel for each pixel of the letterbox, which is the
	// picture's size at the window's corner: fetched, not sampled, the
	// cheaper read on a software rasteriser. OpenGL counts the window's
	// rows from the bottom, Vulkan from the top.
	ivec2 texel = ivec2(gl_FragCoord.xy);
#ifndef VULKAN
	texel.y = textureSize(InputTexture, 0).y - 1 - texel.y;
#endif
	vec4 color = texelFetch(InputTexture, texel, 0);
#ifdef PALETTED
	// Every index is its palette entry, 0 too: the picture holds no
	// transparent texels, and shows what its true-colour form does.
	color = texelFetch(PaletteTexture, ivec2(int(color.r * 255.0 + 0.5), 0), 0);
#endif
	FragColor = vec4(clamp(color.rgb, 0.0, 1.0), 1.0);
#else
	vec4 color = texture(InputTexture, TexCoord * UVScale + UVOffset);
#ifdef PLAIN_COPY
	// Built for neutral settings, where the grade changes nothing and
	// nothing is dithered: the copy alone.
	FragColor = vec4(clamp(color.rgb, 0.0, 1.0), 1.0);
#else
	vec3 graded = Grade(color.rgb);
	if (HdrMode == 0)
	{
		graded = clamp(graded, 0.0, 1.0);
	}
	FragColor = vec4(Dither(graded), 1.0);
#endif
#endif
}
