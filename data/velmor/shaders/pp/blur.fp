// One direction of a seven-tap Gaussian blur: weight 0 for the centre,
// weights 1 and 2 for the texels one step either side, 3 and 4 two steps,
// 5 and 6 three steps.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D SourceTexture;

void main()
{
	vec2 size = vec2(textureSize(SourceTexture, 0));
#if defined(BLUR_HORIZONTAL)
	vec2 stepSize = vec2(1.0 / size.x, 0.0);
#else
	vec2 stepSize = vec2(0.0, 1.0 / size.y);
#endif
	vec4 sum = texture(SourceTexture, TexCoord) * SampleWeights0;
	sum += texture(SourceTexture, TexCoord - stepSize) * SampleWeights1;
	sum += texture(SourceTexture, TexCoord + stepSize) * SampleWeights2;
	sum += texture(SourceTexture, TexCoord - 2.0 * stepSize) * SampleWeights3;
	sum += texture(SourceTexture, TexCoord + 2.0 * stepSize) * SampleWeights4;
	sum += texture(SourceTexture, TexCoord - 3.0 * stepSize) * SampleWeights5;
	sum += texture(SourceTexture, TexCoord + 3.0 * stepSize) * SampleWeights6;
	FragColor = sum;
}
