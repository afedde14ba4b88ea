#!/usr/bin/env python3
"""The layer check on small trees: it must catch every way an include can run up or across, and let the
rest through, or a passing check would say nothing."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

TABLE = """
layer  *
layer  views
layer  services
layer  config  i18n  # independent parts of one layer
layer  core
layer  build_settings.h
no-two-way  services
"""


def run_check(files):
    """Writes `files` (path -> text) under a fresh root and runs the check: (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        table = os.path.join(root, "layers.txt")
        with open(table, "w", encoding="utf-8") as out:
            out.write(TABLE)
        output = io.StringIO()
        with contextlib.redirect_stdout(output), contextlib.redirect_stderr(output):
            code = check_layers.main(["check_layers.py", root, table])
        return code, output.getvalue()


class LayerCheck(unittest.TestCase):
    def test_an_include_up_or_across_a_layer_fails_naming_file_line_and_arrow(self):
        cases = [
            ("up one layer", {"app/services/a.cc": '#include "app/core/x.h"\n#include "app/views/v.h"\n'},
             'app/services/a.cc:2: forbidden arrow app/services -> app/views (a higher layer): '
             '#include "app/views/v.h"'),
            ("up to the composition root", {"app/views/v.h": '#include "app/startup.h"\n'},
             "app/views/v.h:1: forbidden arrow app/views -> app/*"),
            ("between the parts of one layer", {"app/i18n/t.h": '#  include "app/config/c.h"\n'},
             "app/i18n/t.h:1: forbidden arrow app/i18n -> app/config (a part of the same layer)"),
            ("relative to the including file", {"app/core/a/b.h": "\n\n#include \"../../views/v.h\"\n",
                                                "app/views/v.h": ""},
             "app/core/a/b.h:3: forbidden arrow app/core -> app/views"),
            ("in angle brackets", {"app/core/b.h": "#include <app/services/s.h>\n"},
             "app/core/b.h:1: forbidden arrow app/core -> app/services"),
            ("from a file below a generated one", {"app/build_settings.h": "", "app/core/x.cc":
                                                   '#include "app/build_settings.h"\n',
                                                   "app/core/y.cc": '#include "app/entry.h"\n'},
             "app/core/y.cc:1: forbidden arrow app/core -> app/*"),
            ("to a folder the table does not place", {"app/views/v.cc": '#include "app/widgets/w.h"\n'},
             "app/views/v.cc:1: app/widgets/w.h sits in no layer of the table"),
            ("from a folder the table does not place", {"app/widgets/w.cc": '#include "app/core/x.h"\n'},
             "app/widgets/w.cc:1: app/widgets/w.cc sits in no layer of the table"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                code, output = run_check(files)
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)

    def test_includes_down_any_number_of_layers_pass(self):
        code, output = run_check({
            "app/entry.cc": '#include "app/views/v.h"\n#include "app/core/x.h"\n',
            "app/views/v.h": '#include "app/views/w.h"\n#include "app/i18n/t.h"\n#include "w.h"\n',
            "app/views/w.h": "",
            "app/config/c.cc": '#include "app/build_settings.h"\n#include <vector>\n#include "engine/e.h"\n',
            "app/core/x.h": '// #include "app/views/v.h" is a comment\n#include "app/build_settings.h"\n',
        })
        self.assertEqual(code, 0, output)

    def test_feature_folders_including_each_other_both_ways_fail_naming_both_includes(self):
        code, output = run_check({
            "app/services/tasks/deep/a.cc": '#include "app/services/calendar/b.h"\n',
            "app/services/calendar/c.cc": '#include "app/core/x.h"\n#include "app/services/tasks/t.h"\n',
            "app/services/sessions/k.h": "",
        })
        self.assertEqual(code, 1, output)
        self.assertIn("forbidden arrow app/services/calendar <-> app/services/tasks", output)
        self.assertIn("app/services/calendar/c.cc:2:", output)
        self.assertIn("app/services/tasks/deep/a.cc:1:", output)

    def test_feature_folders_over_a_shared_kernel_or_the_flat_files_pass(self):
        code, output = run_check({
            "app/services/tasks/a.cc": '#include "app/services/sessions/k.h"\n#include "app/services/s.h"\n',
            "app/services/calendar/b.cc": '#include "app/services/sessions/k.h"\n#include "app/services/tasks/a.h"\n',
            "app/services/sessions/k.h": '#include "app/services/s.h"\n',
            "app/services/s.h": '#include "app/services/tasks/a.h"\n',
        })
        self.assertEqual(code, 0, output)

    def test_a_tree_without_includes_is_a_misconfigured_check_not_a_pass(self):
        code, output = run_check({"app/core/x.h": "int x;\n"})
        self.assertNotEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()
