#!/usr/bin/env python3
"""Tests of scripts/check_layers on a copy of this tree with include lines
and declarations planted in it: each line that breaks the order, and each
second declaration of a console variable, a variable or a constant, is
reported with its file (and line), and the copy as it is passes."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check_layers")
# What the check reads of a tree: the list of hook tables lies with the start-up check.
READ = ("src", "app", "platform-shims", "docs", "scripts", "tests", "bench")

# (planted file, its text, what the report must say: one message or several).
# The planted line is the file's second, below a comment, so that the line
# number is checked.
PLANTS = [
    # The controls are below the launcher, which shows them.
    ("app/controls/planted_upward.cpp", '#include "launcher/sheet_routing.h"\n',
     'app/controls/planted_upward.cpp:2: app/controls (layer A2) includes "launcher/sheet_routing.h" of '
     'app/launcher (layer A3)'),
    # What the application's folders share includes none of them.
    ("app/shared/planted_upward.h", '#include "multiplayer/txt_record.h"\n',
     'app/shared/planted_upward.h:2: app/shared (layer A1) includes "multiplayer/txt_record.h" of '
     'app/multiplayer (layer A2)'),
    # The application includes the program's entry, which starts it.
    ("app/launcher/planted_entry.cpp", '#include "main/entry.h"\n',
     'app/launcher/planted_entry.cpp:2: app/launcher (layer A3) includes "main/entry.h" of main (layer 5g)'),
    # An engine folder below the entry knows no application.
    ("src/world/planted_application.h", '#include "shared/lowercase.h"\n',
     'src/world/planted_application.h:2: world (layer 5b) includes "shared/lowercase.h" of the application'),
    # The controls and multiplayer, one layer, include each other.
    ("app/controls/planted_pair.cpp", '#include "multiplayer/txt_record.h"\n',
     "app/controls and app/multiplayer (both layer A2) include each other: 1 lines one way, 1 the other; "
     "first app/controls/planted_pair.cpp:2 and app/multiplayer/planted_pair.cpp:2"),
    ("app/multiplayer/planted_pair.cpp", '#include "controls/haptics.h"\n', None),
    # An angle-bracket include of a header of ours counts like a quoted one,
    # and is written in quotes.
    ("app/controls/planted_angle.cpp", '#include <launcher/help_sheet.h>\n',
     ('app/controls/planted_angle.cpp:2: app/controls (layer A2) includes <launcher/help_sheet.h> of '
      'app/launcher (layer A3)',
      'app/controls/planted_angle.cpp:2: <launcher/help_sheet.h> is a header of ours: include it in quotes')),
    # Only the device libraries' own paths are written in angle brackets:
    # another header under platform-shims is ours, and quoted.
    ("app/controls/planted_shim_angle.cpp", '#include <runloop/run_loop.h>\n',
     'app/controls/planted_shim_angle.cpp:2: <runloop/run_loop.h> is a header of ours: include it in quotes'),
    # The device libraries' stand-ins are checked like every folder of ours:
    # their includes are written from the source root, and they include
    # nothing of ours, being the device's own on the device.
    ("platform-shims/tonary/src/planted_bare.cpp", '#include "internal.h"\n',
     'platform-shims/tonary/src/planted_bare.cpp:2: "internal.h" is not a path from the source root'),
    ("platform-shims/dispatch/src/planted_upward.cpp", '#include "utility/clock.h"\n',
     'platform-shims/dispatch/src/planted_upward.cpp:2: platform-shims/dispatch (layer 0) includes '
     '"utility/clock.h" of utility (layer 1)'),
    # Textures below widgets, which are below the platform, which includes
    # textures: a ring of three with no pair in it.
    ("src/textures/planted_ring.h", '#include "widgets/start_screen.h"\n',
     "platform -> textures -> widgets -> platform (all layer 5a) include each other in a ring: "),
    # A table the game fills for the level that the list of hook tables does not name.
    ("src/level/planted_hook.h", "extern void (*PlantedLevelHook)();\n",
     "level/planted_hook.h: PlantedLevelHook is a hook table that game/planted_hook_fill.cpp fills, and is not in "
     "the list of hook tables (tests/game/hook_tables.h)"),
    ("src/game/planted_hook_fill.cpp", '#include "level/planted_hook.h"\nvoid FillPlanted() { PlantedLevelHook = nullptr; }\n',
     None),
    # Listed tables filled before main: by a variable's initialiser, and by an
    # object of a class that fills one; a function filling one is the start-up's.
    ("src/game/planted_static_fill.cpp",
     '#include "world/world_hooks.h"\nnamespace\n{\nconst bool filled = (WorldHooks.SetupLevel = nullptr, true);\n'
     'void FillInFunction() { WorldHooks.RestartMap = nullptr; }\n}\n',
     "src/game/planted_static_fill.cpp: WorldHooks filled by a static initialiser"),
    ("src/simulation/actors/planted_installer.cpp",
     '#include "simulation/movement/contact_calls.h"\nstruct PlantedInstaller\n{\n'
     '\tPlantedInstaller() { ContactCalls.DamageMobj = nullptr; }\n};\nPlantedInstaller plantedInstaller;\n',
     "src/simulation/actors/planted_installer.cpp: ContactCalls filled by a static initialiser"),
    # A folder's installer that the program's sequence does not call.
    ("src/models/hook_fills.h", "void InstallModelHooks();\n",
     "src/main/program_hooks.cpp: calls src/models's InstallModelHooks 0 times, not once"),
    # A console variable is declared once, in a header of its own folder
    # that the file defining it includes: a copy of the declaration
    # elsewhere, in a test too, declares its type where the compiler cannot
    # hold it against the definition.
    ("src/hud/planted_copy.cpp", "EXTERN_CVAR(Int, deathmatch)\n",
     "console variable deathmatch is declared in 2 places (src/hud/planted_copy.cpp:2, src/world/world_state.h:"),
    ("tests/hud/planted_copy_test.cpp", "EXTERN_CVAR(Int, deathmatch)\n",
     "tests/hud/planted_copy_test.cpp:2: declares console variable deathmatch, which src/world/world_state.cpp "
     "defines: include its header"),
    ("src/hud/planted_definition.cpp", "CVAR(Int, planted_setting, 0, 0)\nCVAR(Bool, planted_elsewhere, 0, 0)\n", None),
    ("src/hud/planted_reader.cpp", "extern FIntCVarRef planted_setting;\n",
     "src/hud/planted_reader.cpp:2: console variable planted_setting is declared in a source file"),
    ("src/world/planted_settings.h", "EXTERN_CVAR(Bool, planted_elsewhere)\n",
     "src/world/planted_settings.h:2: console variable planted_elsewhere is declared in another folder than "
     "src/hud/planted_definition.cpp"),
    ("src/world/planted_owner.h", "EXTERN_CVAR(Int, planted_owned)\n", None),
    ("src/world/planted_owner.cpp", "CVAR(Int, planted_owned, 0, 0)\n",
     "src/world/planted_owner.cpp: defines console variable planted_owned without including world/planted_owner.h"),
    ("src/world/planted_orphan.h", "EXTERN_CVAR(Int, planted_orphan)\n",
     "console variable planted_orphan is declared (src/world/planted_orphan.h:2) but defined nowhere"),
    # A constant is defined once: a copy of a header's constant, in a
    # namespace of its own too, and a copy of a member of a family of flags
    # are reported; names of one file's own (a limit two parsers happen to
    # share, a scoped enumeration's member) are not.
    ("src/ui/planted_copy.cpp", "namespace\n{\nconstexpr int DF_NO_MONSTERS = 0x1000;\n}\n",
     "constant DF_NO_MONSTERS = 4096 is defined in 2 files (src/ui/planted_copy.cpp, src/world/world_state.h)"),
    ("src/render/opengl/planted_copy.cpp", "namespace OpenGLRenderer\n{\nconstexpr int TEXF_Glowmap = 0x40000;\n}\n",
     "constant TEXF_Glowmap = 262144 is defined in 2 files (src/render/opengl/planted_copy.cpp, "
     "src/textures/material.h)"),
    ("src/hud/planted_family.cpp", "#define PLANTED_LIMIT 0x20\nconstexpr int MaxPlantedDepth = 64;\n",
     "constant PLANTED_LIMIT = 32 is defined in 2 files (src/hud/planted_family.cpp, src/ui/planted_family.cpp)"),
    ("src/ui/planted_family.cpp", "enum\n{\n\tPLANTED_LIMIT = 32,\n};\nconstexpr int MaxPlantedDepth = 64;\n"
     "enum class PlantedKind\n{\n\tDF_NO_MONSTERS = 0x1000,\n};\n", None),
    # A variable is declared extern once, in its owner's header.
    ("src/hud/planted_extern.cpp", "extern bool planeReflectionEnabled;\nextern int plantedCounter;\n",
     ("variable planeReflectionEnabled is declared extern in 2 files (src/hud/planted_extern.cpp, "
      "src/render/scene/hardware_settings.h)",
      "src/hud/planted_extern.cpp: declares variable plantedCounter extern")),
]
# What the report must not say of the planted files.
NOT_REPORTED = ["MaxPlantedDepth", "PlantedKind"]

# (file, text in it, what it becomes, what the report must say): changes to
# files of the tree, made on a copy of the file rather than through its link.
EDITS = [
    # Movement is below the actors; a DEPENDS entry on them leads round.
    ("src/simulation/movement/CMakeLists.txt", "level world hud)", "level world hud simulation_actors)",
     "src/simulation/actors, src/simulation/movement, src/simulation/specials: their DEPENDS lead round "
     "(simulation_actors -> simulation_movement, simulation_actors -> simulation_specials, "
     "simulation_movement -> simulation_actors, simulation_specials -> simulation_movement)"),
]


def copy_tree(target):
    """The folders the check reads, linked rather than copied where the file system lets it."""
    def link(source, destination):
        try:
            os.link(source, destination)
        except OSError:
            shutil.copy2(source, destination)

    for name in READ:
        shutil.copytree(os.path.join(ROOT, name), os.path.join(target, name), copy_function=link)


class CheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="velmor_layers_")
        copy_tree(cls.root)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def run_check(self):
        result = subprocess.run([sys.executable, SCRIPT, "--root", self.root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_the_tree_as_it_is_passes_and_each_planted_line_fails_with_its_file_and_line(self):
        status, output = self.run_check()
        self.assertEqual(status, 0, output)
        for path, text, _ in PLANTS:
            with open(os.path.join(self.root, path), "w") as out:
                out.write("// Planted by the layer check's test.\n" + text)
        for path, old, new, _ in EDITS:
            target = os.path.join(self.root, path)
            text = open(target, encoding="utf-8").read()
            self.assertIn(old, text)
            os.unlink(target)
            with open(target, "w", encoding="utf-8") as out:
                out.write(text.replace(old, new))
        status, output = self.run_check()
        self.assertEqual(status, 1, output)
        for path, *_, expected in PLANTS + EDITS:
            for message in (expected,) if isinstance(expected, str) else expected or ():
                with self.subTest(path=path, message=message):
                    self.assertIn(message, output)
        for name in NOT_REPORTED:
            with self.subTest(name=name):
                self.assertNotIn(name, output)
        ring = next(line for line in output.splitlines() if line.startswith("platform -> textures -> widgets"))
        self.assertIn("src/textures/planted_ring.h:2", ring)
        # A fill inside a function is no static initialiser.
        self.assertNotIn("RestartMap", output)
        self.assertEqual(output.count("planted_static_fill.cpp"), 1, output)


if __name__ == "__main__":
    unittest.main()
