// Sector light plus dynamic lights with a specular highlight from the
// material's specular map, glossiness and level.

vec3 ProcessMaterialLight(Material material, vec3 color)
{
	vec3 diffuse = vec3(0.0);
	vec3 highlight = vec3(0.0);
#if (defined(SHADER_STORAGE_LIGHTS) || defined(NUM_UBO_LIGHTS)) && !defined(NO_DYNAMIC_LIGHTS)
	if (uLightIndex >= 0)
	{
		vec4 header = lights[uLightIndex];
		int first = uLightIndex + 1;
		int normalEnd = first + int(header.y);
		vec3 normal = normalize(material.Normal);
		vec3 toEye = normalize(uCameraPos.xyz - pixelpos.xyz);
		for (int i = first; i < normalEnd; i += 4)
		{
			vec3 toLight = lights[i].xyz - pixelpos.xyz;
			float distance = length(toLight);
			float attenuation = clamp((lights[i].w - distance) / max(lights[i].w, 0.0001), 0.0, 1.0);
			if (attenuation <= 0.0) continue;
			vec3 direction = toLight / max(distance, 0.0001);
			float lambert = clamp(dot(normal, direction), 0.0, 1.0);
			vec3 halfway = normalize(direction + toEye);
			float specular = pow(clamp(dot(normal, halfway), 0.0, 1.0), max(material.Glossiness, 1.0)) * material.SpecularLevel;
			diffuse += lights[i + 1].rgb * lambert * attenuation;
			highlight += lights[i + 1].rgb * specular * attenuation;
		}
	}
#endif
	vec3 light = clamp(color + desaturate(vec4(diffuse, 1.0)).rgb, 0.0, 1.4);
	return clamp(material.Base.rgb * light + material.Specular * highlight, 0.0, 1.0);
}
