// Ambient occlusion from the linear depth: from each pixel, steps are taken
// along NUM_DIRECTIONS directions (turned by the random texture, so that
// neighbouring pixels sample differently and the blur hides the pattern);
// every step whose point lies above the pixel's surface within the radius
// occludes it. Red is the visibility, green the depth for the blur.

layout(location = 0) in vec2 TexCoord;
layout(location = 0) out vec4 FragColor;

layout(binding = 0) uniform sampler2D DepthTexture;
#if defined(MULTISAMPLE)
layout(binding = 1) uniform sampler2DMS NormalTexture;
#else
layout(binding = 1) uniform sampler2D NormalTexture;
#endif
layout(binding = 2) uniform sampler2D RandomTexture;

#define PI 3.14159265358979

vec3 ViewPosition(vec2 uv, float eyeZ)
{
	return vec3((UVToViewA * uv + UVToViewB) * eyeZ, eyeZ);
}

vec3 ViewPositionAt(vec2 uv)
{
	return ViewPosition(uv, texture(DepthTexture, uv).x);
}

vec3 SceneNormal()
{
	vec2 uv = Offset + TexCoord * Scale;
#if defined(MULTISAMPLE)
	vec3 stored = texelFetch(NormalTexture, ivec2(uv * vec2(textureSize(NormalTexture))), SampleIndex).xyz;
#else
	vec3 stored = texture(NormalTexture, uv).xyz;
#endif
	vec3 normal = stored * 2.0 - 1.0;
	// The eye looks along +z here, the scene's normals along -z.
	normal.z = -normal.z;
	return length(normal) > 0.0 ? normalize(normal) : vec3(0.0, 0.0, -1.0);
}

float Falloff(float distanceSquared)
{
	return distanceSquared * NegInvR2 + 1.0;
}

float Occlusion(vec3 position, vec3 normal, vec3 samplePosition)
{
	vec3 toSample = samplePosition - position;
	float distanceSquared = dot(toSample, toSample);
	float nDotV = dot(normal, toSample) * inversesqrt(max(distanceSquared, 0.000001));
	return clamp(nDotV - NDotVBias, 0.0, 1.0) * clamp(Falloff(distanceSquared), 0.0, 1.0);
}

void main()
{
	vec3 position = ViewPositionAt(TexCoord);
	vec3 normal = SceneNormal();

#if defined(USE_RANDOM_TEXTURE)
	vec4 random = texture(RandomTexture, gl_FragCoord.xy / RANDOM_TEXTURE_WIDTH);
#else
	vec4 random = vec4(1.0, 0.0, 1.0, 1.0);
#endif

	float radiusPixels = RadiusToScreen / position.z;
	float stepPixels = radiusPixels / (NUM_STEPS + 1.0);
	float occlusion = 0.0;
	if (stepPixels >= 1.0)
	{
		float angleStep = 2.0 * PI / NUM_DIRECTIONS;
		for (float direction = 0.0; direction < NUM_DIRECTIONS; direction += 1.0)
		{
			float angle = angleStep * direction;
			vec2 along = vec2(cos(angle), sin(angle));
			along = vec2(along.x * random.x - along.y * random.y, along.x * random.y + along.y * random.x);
			float rayPixels = random.z * stepPixels + 1.0;
			for (float stepIndex = 0.0; stepIndex < NUM_STEPS; stepIndex += 1.0)
			{
				vec2 sampleUV = round(rayPixels * along) * InvFullResolution + TexCoord;
				occlusion += Occlusion(position, normal, ViewPositionAt(sampleUV));
				rayPixels += stepPixels;
			}
		}
		occlusion *= AOMultiplier / (NUM_DIRECTIONS * NUM_STEPS);
	}
	float visibility = clamp(1.0 - occlusion * AOStrength, 0.0, 1.0);
	FragColor = vec4(visibility, position.z, 0.0, 1.0);
}
