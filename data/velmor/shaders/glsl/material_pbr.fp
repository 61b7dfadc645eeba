// Physically based lighting of the dynamic lights (a GGX highlight over a
// Lambert base), with the sector light as ambient light.

const float PI = 3.14159265359;

float DistributionGGX(vec3 normal, vec3 halfway, float roughness)
{
	float a = roughness * roughness;
	float a2 = a * a;
	float nh = max(dot(normal, halfway), 0.0);
	float denominator = nh * nh * (a2 - 1.0) + 1.0;
	return a2 / max(PI * denominator * denominator, 0.0001);
}

float GeometrySchlick(float cosine, float roughness)
{
	float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
	return cosine / (cosine * (1.0 - k) + k);
}

vec3 Fresnel(float cosine, vec3 f0)
{
	return f0 + (1.0 - f0) * pow(1.0 - clamp(cosine, 0.0, 1.0), 5.0);
}

vec3 ProcessMaterialLight(Material material, vec3 color)
{
	vec3 albedo = material.Base.rgb;
	vec3 normal = normalize(material.Normal);
	vec3 toEye = normalize(uCameraPos.xyz - pixelpos.xyz);
	vec3 f0 = mix(vec3(0.04), albedo, material.Metallic);
	float roughness = clamp(material.Roughness, 0.05, 1.0);
	vec3 outgoing = vec3(0.0);
#if (defined(SHADER_STORAGE_LIGHTS) || defined(NUM_UBO_LIGHTS)) && !defined(NO_DYNAMIC_LIGHTS)
	if (uLightIndex >= 0)
	{
		vec4 header = lights[uLightIndex];
		int first = uLightIndex + 1;
		int normalEnd = first + int(header.y);
		for (int i = first; i < normalEnd; i += 4)
		{
			vec3 toLight = lights[i].xyz - pixelpos.xyz;
			float distance = length(toLight);
			float attenuation = clamp((lights[i].w - distance) / max(lights[i].w, 0.0001), 0.0, 1.0);
			if (attenuation <= 0.0) continue;
			vec3 direction = toLight / max(distance, 0.0001);
			vec3 halfway = normalize(direction + toEye);
			float nl = max(dot(normal, direction), 0.0);
			float nv = max(dot(normal, toEye), 0.0);
			vec3 fresnel = Fresnel(dot(halfway, toEye), f0);
			float geometry = GeometrySchlick(nl, roughness) * GeometrySchlick(nv, roughness);
			vec3 specular = DistributionGGX(normal, halfway, roughness) * geometry * fresnel / max(4.0 * nl * nv, 0.001);
			vec3 diffuse = (vec3(1.0) - fresnel) * (1.0 - material.Metallic) * albedo / PI;
			outgoing += (diffuse + specular) * lights[i + 1].rgb * attenuation * nl;
		}
	}
#endif
	float occlusion = material.AO > 0.0 ? material.AO : 1.0;
	vec3 ambient = albedo * color * occlusion;
	return clamp(ambient + outgoing, 0.0, 1.0);
}
