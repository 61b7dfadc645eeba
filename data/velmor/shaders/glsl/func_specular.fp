// Material with a normal map and a specular map; glossiness and specular
// level come from the texture's definition.

vec4 ProcessTexel()
{
	return getTexel(vTexCoord.st);
}

void SetupMaterial(inout Material material)
{
	SetupDefaultMaterial(material);
	material.Specular = texture(speculartexture, vTexCoord.st).rgb;
	material.Glossiness = uSpecularMaterial.x;
	material.SpecularLevel = uSpecularMaterial.y;
}
