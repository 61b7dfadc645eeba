// The exposure for the scene's average brightness: dark scenes are lifted,
// bright ones damped, never below the minimum. The alpha is the share of
// the new value when it is blended into the last one, so the camera
// adapts over several frames.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D ExposureTexture;

void main()
{
	float brightness = texture(ExposureTexture, vec2(0.5)).r;
	float exposure = max(1.0 / max(ExposureBase + brightness * ExposureScale, 0.0001), ExposureMin);
	FragColor = vec4(exposure, 0.0, 0.0, ExposureSpeed);
}
