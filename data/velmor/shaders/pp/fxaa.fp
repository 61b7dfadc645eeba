// Fast approximate anti-aliasing in two passes. The luma pass stores each
// pixel's brightness in alpha. The main pass finds pixels whose
// neighbourhood has enough contrast to be an edge, estimates the edge's
// direction from the corner lumas and blends along it; a wider blend is
// kept only where it stays inside the neighbourhood's luma range, which
// keeps thin features. The quality preset sets how far the blend may reach
// and how faint an edge it treats.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D InputTexture;

#if defined(FXAA_LUMA_PASS)

void main()
{
	vec4 color = texture(InputTexture, TexCoord);
	float luma = dot(clamp(color.rgb, 0.0, 1.0), vec3(0.299, 0.587, 0.114));
	FragColor = vec4(color.rgb, sqrt(luma));
}

#else

#if FXAA_QUALITY__PRESET >= 39
#define SPAN_MAX 12.0
#define EDGE_THRESHOLD 0.063
#elif FXAA_QUALITY__PRESET >= 29
#define SPAN_MAX 8.0
#define EDGE_THRESHOLD 0.125
#elif FXAA_QUALITY__PRESET >= 12
#define SPAN_MAX 6.0
#define EDGE_THRESHOLD 0.166
#else
#define SPAN_MAX 4.0
#define EDGE_THRESHOLD 0.25
#endif
#define EDGE_THRESHOLD_MIN 0.0312
#define REDUCE_MIN (1.0 / 128.0)
#define REDUCE_MUL (1.0 / 8.0)

float LumaAt(vec2 uv)
{
	return texture(InputTexture, uv).a;
}

void main()
{
	vec2 pixel = ReciprocalResolution;
	vec4 center = texture(InputTexture, TexCoord);
	float lumaM = center.a;
#if FXAA_GATHER4_ALPHA == 1
	// Two gathers give the centre's four direct neighbours and two corners.
	vec4 upRight = textureGather(InputTexture, TexCoord + 0.5 * pixel, 3);
	vec4 downLeft = textureGather(InputTexture, TexCoord - 0.5 * pixel, 3);
	float lumaN = upRight.x;
	float lumaNE = upRight.y;
	float lumaE = upRight.z;
	float lumaS = downLeft.z;
	float lumaSW = downLeft.w;
	float lumaW = downLeft.x;
#else
	float lumaN = LumaAt(TexCoord + vec2(0.0, pixel.y));
	float lumaNE = LumaAt(TexCoord + pixel);
	float lumaE = LumaAt(TexCoord + vec2(pixel.x, 0.0));
	float lumaS = LumaAt(TexCoord - vec2(0.0, pixel.y));
	float lumaSW = LumaAt(TexCoord - pixel);
	float lumaW = LumaAt(TexCoord - vec2(pixel.x, 0.0));
#endif
	float lumaNW = LumaAt(TexCoord + vec2(-pixel.x, pixel.y));
	float lumaSE = LumaAt(TexCoord + vec2(pixel.x, -pixel.y));

	float rangeMax = max(max(max(lumaN, lumaS), max(lumaE, lumaW)), lumaM);
	float rangeMin = min(min(min(lumaN, lumaS), min(lumaE, lumaW)), lumaM);
	if (rangeMax - rangeMin < max(EDGE_THRESHOLD_MIN, rangeMax * EDGE_THRESHOLD))
	{
		FragColor = vec4(center.rgb, 1.0);
		return;
	}

	vec2 direction = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
	float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * REDUCE_MUL, REDUCE_MIN);
	float inverseMinimum = 1.0 / (min(abs(direction.x), abs(direction.y)) + reduce);
	direction = clamp(direction * inverseMinimum, vec2(-SPAN_MAX), vec2(SPAN_MAX)) * pixel;

	vec3 narrow = 0.5 * (texture(InputTexture, TexCoord + direction * (1.0 / 3.0 - 0.5)).rgb +
		texture(InputTexture, TexCoord + direction * (2.0 / 3.0 - 0.5)).rgb);
	vec3 wide = narrow * 0.5 + 0.25 * (texture(InputTexture, TexCoord - direction * 0.5).rgb +
		texture(InputTexture, TexCoord + direction * 0.5).rgb);
	float lumaWide = sqrt(dot(clamp(wide, 0.0, 1.0), vec3(0.299, 0.587, 0.114)));
	FragColor = vec4(lumaWide < rangeMin || lumaWide > rangeMax ? narrow : wide, 1.0);
}

#endif
