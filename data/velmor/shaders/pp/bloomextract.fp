// The bright parts of the 3D view, scaled by the camera exposure: what
// lies above the displayable range after exposure is what glows.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D SceneTexture;
layout(binding = 1) uniform sampler2D ExposureTexture;

void main()
{
	float exposure = texture(ExposureTexture, vec2(0.5)).r;
	vec4 color = texture(SceneTexture, Offset + TexCoord * Scale);
	FragColor = vec4(max(color.rgb * exposure - vec3(1.0), vec3(0.0)), 1.0);
}
