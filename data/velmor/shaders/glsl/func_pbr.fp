// Physically based material: normal, metallic, roughness and ambient
// occlusion maps.

vec4 ProcessTexel()
{
	return getTexel(vTexCoord.st);
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
	material.Metallic = texture(metallictexture, vTexCoord.st).r;
	material.Roughness = texture(roughnesstexture, vTexCoord.st).r;
	material.AO = texture(aotexture, vTexCoord.st).r;
}
