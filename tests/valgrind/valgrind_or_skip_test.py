"""valgrind-or-skip with stand-ins for Valgrind: only Valgrind refusing the processor before the
program starts is a skip; every finding or crash in the program still fails."""

import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

WRAPPER = Path(__file__).resolve().parents[2] / "scripts" / "valgrind-or-skip"
SKIPPED = 77

# What Valgrind 3.19 prints on a processor whose CPUID hides RDTSCP, cut short.
REFUSAL = r"""
echo 'vex amd64->IR: unhandled instruction bytes: 0xF 0x1 0xF9 0x48 0xC1 0xE2 0x20 0x48' >&2
echo 'vex amd64->IR:   REX=0 REX.W=0 REX.R=0 REX.X=0 REX.B=0' >&2
echo '==2086== valgrind: Unrecognised instruction at address 0xda1d522.' >&2
echo '==2086==    at 0xDA1D522: hwy::platform::TimerResolution() (in libhwy.so.1.0.3)' >&2
echo '==2086== ' >&2
echo '==2086== Process terminating with default action of signal 4 (SIGILL)' >&2
"""
BANNER = "echo '[==========] Running 3 tests from 1 test suite.'\n"
DIE_BY_SIGILL = "kill -ILL $$\n"
INVALID_WRITE = r"""
echo '==2086== Invalid write of size 4' >&2
echo '==2086==    at 0x10A1B2: scale (FrameScaler.cpp:80)' >&2
"""

# (what the stand-in does, its script, the exit status expected, words the output must hold)
CASES = [
    ("refuses the processor before the program starts", REFUSAL + DIE_BY_SIGILL, SKIPPED,
     "Unrecognised instruction at address 0xda1d522"),
    ("reports an invalid write", BANNER + INVALID_WRITE + "exit 1\n", 1, "Invalid write"),
    ("dies by SIGILL after the program printed its banner", BANNER + REFUSAL + DIE_BY_SIGILL,
     128 + 4, "killed by SIGILL"),
    ("dies by SIGILL after the program wrote to standard error",
     "echo 'starting' >&2\n" + REFUSAL + DIE_BY_SIGILL, 128 + 4, "killed by SIGILL"),
    ("refuses an instruction after reporting an error",
     INVALID_WRITE + REFUSAL + DIE_BY_SIGILL, 128 + 4, "killed by SIGILL"),
    ("dies by SIGILL without the refusal", DIE_BY_SIGILL, 128 + 4, "killed by SIGILL"),
    ("runs the program to its end", BANNER + "exit 0\n", 0, "Running 3 tests"),
]


class ValgrindOrSkipTest(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="valgrind-or-skip-"))

    def tearDown(self):
        shutil.rmtree(self.work)

    def stand_in(self, script):
        path = self.work / "valgrind"
        path.write_text("#!/usr/bin/env bash\n" + script)
        path.chmod(path.stat().st_mode | stat.S_IXUSR)
        return path

    def wrap(self, *command):
        return subprocess.run([sys.executable, str(WRAPPER), *map(str, command)],
                              capture_output=True, text=True)

    def test_each_outcome_of_a_stand_in(self):
        for what, script, status, words in CASES:
            with self.subTest(what):
                result = self.wrap(self.stand_in(script), "--error-exitcode=1", "--quiet",
                                   "program")
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertIn(words, result.stdout + result.stderr)

    def test_the_skip_says_why(self):
        result = self.wrap(self.stand_in(REFUSAL + DIE_BY_SIGILL), "program")
        self.assertIn("Skipped: Valgrind refused this processor", result.stdout)
        self.assertIn("unhandled instruction bytes: 0xF 0x1 0xF9", result.stdout)

    @unittest.skipUnless(shutil.which("valgrind"), "Valgrind is not installed")
    def test_the_real_valgrind_takes_the_options_and_passes_on_the_status(self):
        for program, status in (("true", 0), ("false", 1)):
            with self.subTest(program):
                result = self.wrap("valgrind", "--quiet", shutil.which(program))
                self.assertEqual(result.returncode, status, result.stderr)


if __name__ == "__main__":
    unittest.main()
