// How scripts and the console reach the mods' post-process shaders: switch
// them on and off and set their uniform values by the definition's name.
// Several definitions may share a name; each control acts on all of them.

#include <cstdlib>

#include "console/dispatch.h"
#include "render/postprocess/custom_shaders.h"
#include "scripting/vm/natives.h"
#include "utility/printf.h"

namespace
{

// Runs the action on every definition of that name; false when none has it.
template <class Action>
bool ForEachDefinition(const FString& shaderName, Action action)
{
	bool found = false;
	for (unsigned i = 0; i < postProcessShaderList.Size(); i++)
	{
		PostProcessShader& shader = postProcessShaderList[i];
		if (shader.Name == shaderName)
		{
			action(shader);
			found = true;
		}
	}
	return found;
}

void SetShaderEnabled(const FString& shaderName, bool enable)
{
	ForEachDefinition(shaderName, [&](PostProcessShader& shader) { shader.Enabled = enable; });
}

void SetShaderUniform(const FString& shaderName, const FString& uniformName, double x, double y, double z, double w)
{
	ForEachDefinition(shaderName, [&](PostProcessShader& shader) {
		double* values = shader.Uniforms[uniformName].Values;
		values[0] = x;
		values[1] = y;
		values[2] = z;
		values[3] = w;
	});
}

void PPShaderSetEnabledDirect(const FString& shaderName, int enable)
{
	SetShaderEnabled(shaderName, enable != 0);
}

void PPShaderSetUniform1fDirect(const FString& shaderName, const FString& uniformName, double value)
{
	SetShaderUniform(shaderName, uniformName, value, 0.0, 0.0, 1.0);
}

} // namespace

VELMOR_NATIVE_DIRECT(F_PPShader, SetEnabled, PPShaderSetEnabledDirect)
{
	PPShaderSetEnabledDirect(NativeStringParam(param, 0), param[1].i);
	return 0;
}

VELMOR_NATIVE_DIRECT(F_PPShader, SetUniform1f, PPShaderSetUniform1fDirect)
{
	PPShaderSetUniform1fDirect(NativeStringParam(param, 0), NativeStringParam(param, 1), param[2].f);
	return 0;
}

VELMOR_NATIVE(F_PPShader, SetUniform2f)
{
	SetShaderUniform(NativeStringParam(param, 0), NativeStringParam(param, 1), param[2].f, param[3].f, 0.0, 1.0);
	return 0;
}

VELMOR_NATIVE(F_PPShader, SetUniform3f)
{
	SetShaderUniform(NativeStringParam(param, 0), NativeStringParam(param, 1), param[2].f, param[3].f, param[4].f,
		1.0);
	return 0;
}

VELMOR_NATIVE(F_PPShader, SetUniform4f)
{
	SetShaderUniform(NativeStringParam(param, 0), NativeStringParam(param, 1), param[2].f, param[3].f, param[4].f,
		param[5].f);
	return 0;
}

VELMOR_NATIVE(F_PPShader, SetUniform1i)
{
	SetShaderUniform(NativeStringParam(param, 0), NativeStringParam(param, 1), double(param[2].i), 0.0, 0.0, 1.0);
	return 0;
}

CCMD(shaderenable)
{
	if (argv.argc() < 3)
	{
		Printf("Usage: shaderenable [name] [1/0/-1]\nState '-1' toggles the active shader state\n");
		return;
	}
	const FString shaderName = argv[1];
	const int state = int(strtol(argv[2], nullptr, 10));
	const bool found = ForEachDefinition(
		shaderName, [&](PostProcessShader& shader) { shader.Enabled = state == -1 ? !shader.Enabled : state != 0; });
	if (!found)
	{
		Printf("No shader named '%s' found\n", shaderName.GetChars());
	}
	else if (state == -1)
	{
		Printf("Toggled active state of all instances of %s\n", shaderName.GetChars());
	}
	else
	{
		Printf("Changed active state of all instances of %s to %s\n", shaderName.GetChars(), state != 0 ? "On" : "Off");
	}
}

CCMD(shaderuniform)
{
	if (argv.argc() < 3)
	{
		Printf("Usage: shaderuniform [shader name] [uniform name] [[value1 ..]]\n");
		return;
	}
	const FString shaderName = argv[1];
	const FString uniformName = argv[2];
	const bool found = ForEachDefinition(shaderName, [&](PostProcessShader& shader) {
		double* values = shader.Uniforms[uniformName].Values;
		if (argv.argc() == 3)
		{
			Printf("Shader '%s' uniform '%s': %f %f %f\n", shaderName.GetChars(), uniformName.GetChars(), values[0],
				values[1], values[2]);
			return;
		}
		for (int value = 0; value < 3; value++)
		{
			values[value] = argv.argc() > 3 + value ? strtod(argv[3 + value], nullptr) : 0.0;
		}
		values[3] = 1.0;
	});
	if (!found)
	{
		Printf("No shader named '%s' found\n", shaderName.GetChars());
	}
	else if (argv.argc() > 3)
	{
		Printf("Changed uniforms of %s named %s\n", shaderName.GetChars(), uniformName.GetChars());
	}
}

CCMD(listshaders)
{
	for (unsigned i = 0; i < postProcessShaderList.Size(); i++)
	{
		Printf("Shader (%i): %s\n", int(i), postProcessShaderList[i].Name.GetChars());
	}
}

CCMD(listuniforms)
{
	if (argv.argc() < 2)
	{
		Printf("Usage: listuniforms [name]\n");
		return;
	}
	const FString shaderName = argv[1];
	const bool found = ForEachDefinition(shaderName, [&](PostProcessShader& shader) {
		Printf("Shader '%s' uniforms:\n", shader.Name.GetChars());
		for (auto& pair : shader.Uniforms)
		{
			Printf("  %s : %f %f %f\n", pair.Key.GetChars(), pair.Value.Values[0], pair.Value.Values[1],
				pair.Value.Values[2]);
		}
	});
	if (!found)
	{
		Printf("No shader named '%s' found\n", shaderName.GetChars());
	}
}
