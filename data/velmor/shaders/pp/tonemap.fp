// Maps the scene's high-range colour to the displayable range with the
// chosen curve; PALETTE instead snaps each colour to the nearest colour of
// the game palette through the 64 x 64 x 64 table laid out in rows of 512.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D InputTexture;
#if defined(PALETTE)
layout(binding = 1) uniform sampler2D PaletteLUT;
#endif

vec3 ToLinear(vec3 color)
{
	return pow(max(color, vec3(0.0)), vec3(2.2));
}

vec3 ToGamma(vec3 color)
{
	return pow(max(color, vec3(0.0)), vec3(1.0 / 2.2));
}

#if defined(UNCHARTED2)
// A filmic curve: a toe that keeps dark detail and a shoulder that rolls
// highlights off instead of clipping them.
vec3 Filmic(vec3 x)
{
	const float shoulder = 0.15;
	const float linearStrength = 0.50;
	const float linearAngle = 0.10;
	const float toe = 0.20;
	const float toeNumerator = 0.02;
	const float toeDenominator = 0.30;
	return ((x * (shoulder * x + linearAngle * linearStrength) + toe * toeNumerator) /
		(x * (shoulder * x + linearStrength) + toe * toeDenominator)) - toeNumerator / toeDenominator;
}
#endif

vec3 Tonemap(vec3 color)
{
#if defined(LINEAR)
	return clamp(color, 0.0, 1.0);
#elif defined(REINHARD)
	vec3 linearColor = ToLinear(color);
	return ToGamma(linearColor / (linearColor + vec3(1.0)));
#elif defined(HEJLDAWSON)
	// This curve includes the gamma step.
	vec3 x = max(ToLinear(color) - vec3(0.004), vec3(0.0));
	return (x * (6.2 * x + 0.5)) / (x * (6.2 * x + 1.7) + 0.06);
#elif defined(UNCHARTED2)
	const float whitePoint = 11.2;
	const float exposureBias = 2.0;
	vec3 curve = Filmic(exposureBias * ToLinear(color));
	vec3 whiteScale = vec3(1.0) / Filmic(vec3(whitePoint));
	return ToGamma(curve * whiteScale);
#elif defined(PALETTE)
	ivec3 channels = ivec3(clamp(color, 0.0, 1.0) * 63.0 + 0.5);
	int index = (channels.r * 64 + channels.g) * 64 + channels.b;
	return texelFetch(PaletteLUT, ivec2(index % 512, index / 512), 0).rgb;
#else
	return color;
#endif
}

void main()
{
	vec4 color = texture(InputTexture, TexCoord);
	FragColor = vec4(Tonemap(color.rgb), color.a);
}
