// Sector light plus the dynamic lights of the surface's light list.
//
// A list starts with a header (unused, end of the normal lights, end of the
// subtractive lights, end of the additive lights, in vec4 units after the
// header); each light is four vec4: position (x, height, y) and reach;
// colour and shadow index (negative: attenuated by the surface's angle);
// spot direction and type (1 spot); the spot's inner and outer cone cosines.
// A program built with NO_DYNAMIC_LIGHTS serves draws without a list.

// How far the light reaches towards this point before a wall blocks it,
// from the light's row of the shadow map (one column per direction).
float ShadowAttenuation(vec4 position, float shadowIndex)
{
#ifdef SUPPORTS_SHADOWMAPS
	float row = abs(shadowIndex) - 1.0;
	if (row < 0.0 || row >= 1024.0 || uShadowmapFilter < 0) return 1.0;
	vec2 direction = pixelpos.xz - position.xz;
	float distance = length(direction);
	if (distance < 1.0) return 1.0;
	float angle = atan(direction.y, direction.x) / 6.28318530718;
	float reach = texture(ShadowMap, vec2(fract(angle), (row + 0.5) / 1024.0)).r;
	return distance <= reach + 2.0 ? 1.0 : 0.0;
#else
	return 1.0;
#endif
}

float LightAttenuation(int index, vec3 normal)
{
	vec4 position = lights[index];
	vec4 colorAndShadow = lights[index + 1];
	vec4 spot = lights[index + 2];
	vec4 cone = lights[index + 3];
	vec3 toLight = position.xyz - pixelpos.xyz;
	float distance = length(toLight);
	float attenuation = clamp((position.w - distance) / max(position.w, 0.0001), 0.0, 1.0);
	vec3 direction = distance > 0.0 ? toLight / distance : vec3(0.0, 1.0, 0.0);
	if (spot.w > 0.5)
	{
		float cosine = dot(-direction, normalize(spot.xyz));
		attenuation *= smoothstep(cone.y, cone.x, cosine);
	}
	if (colorAndShadow.w < 0.0)
	{
		attenuation *= clamp(dot(normal, direction), 0.0, 1.0);
	}
	if (attenuation > 0.0)
	{
		attenuation *= ShadowAttenuation(position, colorAndShadow.w);
	}
	return attenuation;
}

vec3 DynamicLight(Material material, out vec3 additive)
{
	vec3 sum = vec3(0.0);
	additive = vec3(0.0);
#if (defined(SHADER_STORAGE_LIGHTS) || defined(NUM_UBO_LIGHTS)) && !defined(NO_DYNAMIC_LIGHTS)
	if (uLightIndex >= 0)
	{
		vec4 header = lights[uLightIndex];
		int first = uLightIndex + 1;
		int normalEnd = first + int(header.y);
		int subtractiveEnd = first + int(header.z);
		int additiveEnd = first + int(header.w);
		vec3 normal = normalize(material.Normal);
		for (int i = first; i < normalEnd; i += 4)
		{
			sum += lights[i + 1].rgb * LightAttenuation(i, normal);
		}
		for (int i = normalEnd; i < subtractiveEnd; i += 4)
		{
			sum -= lights[i + 1].rgb * LightAttenuation(i, normal);
		}
		for (int i = subtractiveEnd; i < additiveEnd; i += 4)
		{
			additive += lights[i + 1].rgb * LightAttenuation(i, normal);
		}
	}
#endif
	return sum;
}

vec3 ProcessMaterialLight(Material material, vec3 color)
{
	vec3 additive;
	vec3 dynamic = DynamicLight(material, additive);
	vec3 light = clamp(color + desaturate(vec4(dynamic, 1.0)).rgb, 0.0, 1.4);
	vec3 result = material.Base.rgb * light + uDynLightColor.rgb * material.Base.rgb;
	return clamp(result + material.Base.rgb * desaturate(vec4(additive, 1.0)).rgb, 0.0, 1.0);
}
