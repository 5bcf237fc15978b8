#!/usr/bin/env python3
"""tools/check-docs on small documents: what it must accept and what it must name, by doc and line."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "check-docs")

# (a line of a doc, the missing name it must report, or None when the line is sound)
CASES = [
    ("`src/platform/core/Engine.h` orders the frame", None),
    ("bare paths too: src/platform/core/Engine.h and tests/support/", None),
    ("placeholders and ranges: `tests/<module>/`, `assets/prefabs/levels/checkpoint_0..19.json`", None),
    ("a unit by its stem: `src/game/progress/AchievementRules`", None),
    ("`Engine::Frame` and `Engine::SetCovered`", None),
    ("outputs and foreign names: `build/debug/wakeline`, `/usr/share/doc`, `ImGui::NewFrame`", None),
    ("```", None),
    ("tools/no-such-tool --flag", "tools/no-such-tool"),
    ("```", None),
    ("`src/game/race/NoSuchFile.cpp`", "src/game/race/NoSuchFile.cpp"),
    ("moved: see src/platform/core/Gone.h for it", "src/platform/core/Gone.h"),
    ("`Engine::NoSuchMember` is gone", "Engine::NoSuchMember"),
    ("`NoSuchClass::Frame` never was", "NoSuchClass::Frame"),
    ("[a picture](images/no-such.png)", "images/no-such.png"),
]


class CheckDocsTest(unittest.TestCase):
    def test_names_each_missing_name_with_its_line_and_accepts_the_rest(self):
        with tempfile.TemporaryDirectory() as tmp:
            doc = os.path.join(tmp, "probe.md")
            with open(doc, "w") as f:
                f.write("\n".join(line for line, _ in CASES) + "\n")
            run = subprocess.run([sys.executable, TOOL, doc], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        reported = run.stdout.splitlines()
        for n, (line, missing) in enumerate(CASES, 1):
            mine = [r for r in reported if r.startswith("check-docs: %s:%d: " % (doc, n))]
            with self.subTest(line=line):
                if missing is None:
                    self.assertEqual(mine, [])
                else:
                    self.assertEqual(len(mine), 1, reported)
                    self.assertIn(missing, mine[0])

    def test_the_repository_docs_pass(self):
        run = subprocess.run([sys.executable, TOOL], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
