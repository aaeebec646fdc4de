"""The layer check on a copy of the product tree: clean as it stands, failing on each planted
crossing."""

import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
CHECKER = SOURCE / "scripts" / "check-layers"
PRODUCT = ("platform", "render", "desktop", "tools", "Varnelo")

# (file, planted line, words the report must hold)
CROSSINGS = [
    ("platform/ui/View.cpp", '#include "render/Canvas.h"', "platform/ui includes render/"),
    ("platform/media/Player.cpp", '#include "desktop/SdlWindow.h"', "lies in desktop"),
    ("platform/foundation/Url.cpp", '#include "Varnelo/service/Gif.h"', "lies in Varnelo/service"),
    ("render/Canvas.cpp", '#include "desktop/SdlWindow.h"', "render includes desktop/"),
    ("render/Canvas.cpp", '#include "Varnelo/ui/ViewHelpers.h"', "lies in Varnelo/ui"),
    ("desktop/SdlWindow.cpp", '#include "Varnelo/detail/GifDetailViewController.h"',
     "desktop includes Varnelo/detail/"),
    ("tools/catalogue/Catalogue.cpp", '#include "Varnelo/service/Gif.h"', "tools includes"),
    ("Varnelo/service/GifManager.cpp", '#include "Varnelo/ui/ViewHelpers.h"', "lies in Varnelo/ui"),
    ("Varnelo/ui/ViewHelpers.cpp", '#include "Varnelo/service/Gif.h"', "lies in Varnelo/service"),
    ("Varnelo/ui/ViewHelpers.h", '#include "Varnelo/media/CacheManager.h"', "lies in Varnelo/media"),
    ("Varnelo/service/NetworkManager.cpp", '#include "Varnelo/store/LocalGif.h"',
     "lies in Varnelo/store"),
    ("Varnelo/media/CacheManager.cpp", '#include "Varnelo/store/LocalGif.h"',
     "lies in Varnelo/store"),
    ("Varnelo/store/LocalGif.cpp", '#include "Varnelo/detail/EventTitle.h"',
     "lies in Varnelo/detail"),
    ("Varnelo/detail/EventTitle.cpp", '#include "Varnelo/browse/BlockedWords.h"',
     "lies in Varnelo/browse"),
    ("Varnelo/browse/BlockedWords.cpp", '#include "Varnelo/shell/AppDelegate.h"',
     "lies in Varnelo/shell"),
]

FFMPEG_LEAKS = [
    ("platform/media/Player.h", "#include <libavutil/rational.h>", "the FFmpeg header"),
    ("platform/graphics/Image.h", "struct AVFrame;", "FFmpeg identifier AVFrame"),
    ("platform/graphics/Image.h", "inline constexpr long many = 1'000; struct AVFrame;",
     "FFmpeg identifier AVFrame"),
    ("platform/media/Player.h", "void scale(const SwsContext&);", "FFmpeg identifier SwsContext"),
    ("Varnelo/media/LivePhoto.cpp", "static const AVRational rate{30, 1};",
     "FFmpeg identifier AVRational"),
    ("platform/net/HttpClient.cpp", "static int codec = AV_CODEC_ID_H264;",
     "FFmpeg identifier AV_CODEC_ID_H264"),
    ("platform/media/Player.h", '#include "media/internal/VideoDecoder.h"',
     "public header includes the internal header"),
    ("platform/photos/Asset.cpp", '#include "media/internal/VideoDecoder.h"',
     "internal to platform/media"),
    ("platform/net/HttpClient.cpp", '#include "libav/Handles.h"',
     "only imageio, media and photos use"),
    ("platform/media/Player.h", '#include "libav/Handles.h"', "public header includes"),
]

# Mentions that are not code do not count.
HARMLESS = [
    ("platform/graphics/Image.h", "// Pixels as an AVFrame holds them."),
    ("platform/media/Player.h", 'inline constexpr const char* name = "AVPlayerItemNote";'),
]


def run_checker(*arguments):
    return subprocess.run([sys.executable, str(CHECKER), *arguments], capture_output=True,
                          text=True)


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.work = Path(tempfile.mkdtemp(prefix="layers-"))
        self.tree = self.work / "tree"
        for top in PRODUCT:
            shutil.copytree(SOURCE / top, self.tree / top)

    def tearDown(self):
        shutil.rmtree(self.work)

    def check(self, *arguments):
        return run_checker("--source", str(self.tree), *arguments)

    def plant(self, relative, line):
        path = self.tree / relative
        self.assertTrue(path.is_file(), relative)
        original = path.read_text()
        path.write_text(original + "\n" + line + "\n")
        return lambda: path.write_text(original)

    def test_the_tree_as_it_stands_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_planted_crossing_fails(self):
        for relative, line, report in CROSSINGS + FFMPEG_LEAKS:
            with self.subTest(file=relative, line=line):
                restore = self.plant(relative, line)
                result = self.check()
                restore()
                self.assertEqual(result.returncode, 1)
                self.assertIn(relative, result.stderr)
                self.assertIn(report, result.stderr)

    def test_comments_and_strings_are_not_code(self):
        for relative, line in HARMLESS:
            with self.subTest(file=relative, line=line):
                restore = self.plant(relative, line)
                result = self.check()
                restore()
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_include_root_that_exposes_a_higher_layer_fails(self):
        fenced = self.work / "roots" / "render"
        fenced.mkdir(parents=True)
        (fenced / "render").symlink_to(self.tree / "render")
        build = self.work / "build"
        build.mkdir()

        def compile_render_with(root):
            command = f"c++ -I{root} -I{self.tree / 'platform'} -c {self.tree}/render/Canvas.cpp"
            entry = {"directory": str(build), "command": command,
                     "file": str(self.tree / "render" / "Canvas.cpp")}
            (build / "compile_commands.json").write_text(json.dumps([entry]))
            return self.check("--build", str(build))

        result = compile_render_with(fenced)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = compile_render_with(self.tree)
        self.assertEqual(result.returncode, 1)
        self.assertIn("exposes Varnelo, desktop", result.stderr)


if __name__ == "__main__":
    unittest.main()
