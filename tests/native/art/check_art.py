#!/usr/bin/python3
"""Checks the committed pictures, skins, font and text in resources/ against the roles
the installer gives them, and that the generators still make exactly these bytes."""
import filecmp
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont
from PIL import Image

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
RESOURCES = os.path.join(TOP, "resources")
ART = os.path.join(RESOURCES, "art")


def picture(name):
    with Image.open(os.path.join(ART, name)) as image:
        image.load()
        return image


def skin(name):
    return picture(os.path.join("skins", name))


def grey(level, alpha=255):
    return (level, level, level, alpha)


AMBER_LINE = (255, 198, 89)


class PictureSizes(unittest.TestCase):
    def test_pictures_have_their_sizes_and_modes(self):
        cases = [
            ("splash.png", (857, 756), "RGBA"),
            ("frame.png", (857, 756), "RGBA"),
            ("sidebar.png", (157, 749), "RGBA"),
            ("preview.png", (1193, 694), "RGB"),
            ("finish.png", (1239, 697), "RGB"),
            ("logo.png", (280, 92), "RGBA"),
            ("frame_icon.jpg", (48, 48), "RGB"),
        ]
        for name, size, mode in cases:
            with self.subTest(name):
                image = picture(name)
                self.assertEqual(image.size, size)
                self.assertEqual(image.mode, mode)
        self.assertEqual(picture("frame_icon.jpg").format, "JPEG")

    def test_skin_states_have_their_sizes(self):
        groups = [
            (r"(close|minimise|back)_(normal|hover|pressed|disabled)", (35, 26), 12),
            (r"(agree|install|installed)_(normal|hover|pressed)", (152, 48), 9),
            (r"finish_(normal|hover|pressed)", (108, 48), 3),
            (r"option_(normal|hover|pressed|disabled)", (455, 72), 4),
            (r"check_(normal|hover)", (17, 17), 2),
            (r"check_ticked", (15, 15), 1),
            (r"shadow_normal", (32, 33), 1),
            (r"panel_normal", (45, 25), 1),
            (r"page_body", (43, 43), 1),
            (r"page_header(_current)?", (42, 42), 2),
            (r"frame_(minimise|maximise|restore|close)_(normal|hover|pressed)", (30, 30), 12),
        ]
        names = [n[:-4] for n in os.listdir(os.path.join(ART, "skins"))]
        for pattern, size, count in groups:
            with self.subTest(pattern):
                matching = [n for n in names if re.fullmatch(pattern, n)]
                self.assertEqual(len(matching), count)
                for name in matching:
                    image = skin(name + ".png")
                    self.assertEqual((image.size, image.mode), (size, "RGBA"), name)


class WindowBackgrounds(unittest.TestCase):
    def test_frame_is_white_over_the_page_and_clear_over_the_sidebar_and_margins(self):
        frame = picture("frame.png")
        w, h = frame.size
        # Boxes as (left, top, right, bottom), both ends inside.
        def extrema(box, band):
            left, top, right, bottom = box
            return frame.getchannel(band).crop((left, top, right + 1, bottom + 1)).getextrema()
        page = (215, 1, 846, 746)
        for band in "RGBA":
            self.assertEqual(extrema(page, band), (255, 255), band)
        # Everything inside the outline around the page lets the backdrop through.
        clear = {
            "left margin": (1, 1, 8, h - 2),
            "sidebar column": (9, 1, 214, h - 2),
            "right margin": (847, 1, w - 2, h - 2),
            "bottom margin": (215, 747, 846, h - 2),
        }
        for name, box in clear.items():
            with self.subTest(name):
                self.assertEqual(extrema(box, "A"), (0, 0))
        # The page's edges at the coordinates that bound it.
        for xy in [(215, 1), (846, 1), (215, 746), (846, 746)]:
            self.assertEqual(frame.getpixel(xy), (255, 255, 255, 255), xy)
        for xy in [(214, 1), (847, 1), (215, 747), (847, 747), (855, 754), (8, 400)]:
            self.assertEqual(frame.getpixel(xy)[3], 0, xy)

    def test_outline_is_amber_and_fades_at_the_corners(self):
        for name in ("frame.png", "splash.png"):
            image = picture(name)
            w, h = image.size
            with self.subTest(name):
                for xy in [(w // 2, 0), (w // 2, h - 1), (0, h // 2), (w - 1, h // 2)]:
                    self.assertEqual(image.getpixel(xy), AMBER_LINE + (255,), xy)
                for corner in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]:
                    self.assertLess(image.getpixel(corner)[3], 128, corner)
                # Partial, and rising away from the corner.
                alphas = [image.getpixel((x, 0))[3] for x in range(12)]
                self.assertTrue(any(0 < a < 255 for a in alphas))
                self.assertEqual(alphas, sorted(alphas))

    def test_splash_is_an_opaque_amber_field_with_the_logo_in_its_middle(self):
        splash = picture("splash.png")
        w, h = splash.size
        inner = splash.crop((1, 1, w - 1, h - 1))
        self.assertEqual(inner.getextrema()[3], (255, 255))
        for xy in [(20, 20), (w - 20, h - 20), (w // 2, 60)]:
            self.assertEqual(splash.getpixel(xy), (255, 204, 127, 255), xy)
        middle = inner.crop((w // 2 - 140, h // 2 - 46, w // 2 + 140, h // 2 + 46)).convert("RGB")
        white = sum(1 for p in middle.getdata() if p == (255, 255, 255))
        self.assertGreater(white, 500)

    def test_sidebar_is_white_with_an_amber_line_left_top_and_bottom(self):
        sidebar = picture("sidebar.png")
        self.assertEqual(sidebar.getextrema()[3], (255, 255))
        for xy in [(0, 0), (0, 374), (78, 0), (78, 748), (156, 0), (156, 748)]:
            self.assertEqual(sidebar.getpixel(xy)[:3], AMBER_LINE, xy)
        for xy in [(156, 374), (78, 374), (1, 1), (155, 747)]:
            self.assertEqual(sidebar.getpixel(xy), (255, 255, 255, 255), xy)

    def test_logo_is_white_on_clear(self):
        logo = picture("logo.png")
        alphas = [p[3] for p in logo.getdata()]
        self.assertEqual(min(alphas), 0)
        self.assertEqual(max(alphas), 255)
        tinted = [p for p in logo.getdata() if p[3] > 0 and min(p[:3]) < 250]
        self.assertEqual(tinted, [])


class WindowIcon(unittest.TestCase):
    def test_icon_holds_two_sixteen_colour_images(self):
        with open(os.path.join(ART, "window.ico"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 1078)
        reserved, kind, count = struct.unpack_from("<HHH", data)
        self.assertEqual((reserved, kind, count), (0, 1, 2))
        entries = [struct.unpack_from("<BBBBHHII", data, 6 + 16 * i) for i in range(count)]
        self.assertEqual([(e[0], e[1], e[2], e[5]) for e in entries], [(32, 32, 16, 4), (16, 16, 16, 4)])
        for e in entries:
            self.assertLessEqual(e[7] + e[6], len(data))

    def test_icon_shows_a_blue_title_bar_over_a_white_client_area(self):
        with Image.open(os.path.join(ART, "window.ico")) as icon:
            images = {size: icon.ico.getimage((size, size)).convert("RGBA") for size in (32, 16)}
        for size, image in images.items():
            with self.subTest(size):
                bar = image.getpixel((size // 4, 3 if size == 16 else 5))
                client = image.getpixel((size // 2, size * 3 // 4))
                self.assertEqual(bar, (0, 0, 255, 255))
                self.assertEqual(client, (255, 255, 255, 255))


class Skins(unittest.TestCase):
    def test_title_buttons_lie_on_their_backgrounds(self):
        cases = [
            ("close", [0, (255, 88, 88, 255), (255, 69, 69, 255), grey(229)]),
            ("minimise", [0, (255, 255, 255, 153), grey(255), grey(229)]),
            ("back", [0, (255, 255, 255, 153), grey(255), grey(229)]),
        ]
        for button, backgrounds in cases:
            for state, background in zip(("normal", "hover", "pressed", "disabled"), backgrounds):
                with self.subTest(f"{button}_{state}"):
                    image = skin(f"{button}_{state}.png")
                    corner = image.getpixel((1, 1))
                    if background == 0:
                        self.assertEqual(corner[3], 0)
                    else:
                        self.assertEqual(corner, background)
                    # The glyph: black, in the middle.
                    self.assertLess(max(image.getpixel((17, 12))[:3]), 40)

    def test_caption_buttons_carry_a_dark_caption_on_their_fields(self):
        for button in ("agree", "install", "installed", "finish"):
            for state, field in (("normal", None), ("hover", grey(236)), ("pressed", grey(218))):
                with self.subTest(f"{button}_{state}"):
                    image = skin(f"{button}_{state}.png")
                    self.assertEqual(image.getpixel((0, 0))[3], 0)
                    if field:
                        self.assertEqual(image.getpixel((6, 24)), field)
                    else:
                        self.assertEqual(image.getpixel((6, 24))[3], 0)
                    dark = sum(1 for p in image.getdata() if p[3] > 200 and max(p[:3]) < 100)
                    self.assertGreater(dark, 60)

    def test_option_field_states(self):
        disabled = skin("option_disabled.png")
        self.assertEqual(disabled.getpixel((300, 36)), grey(176))
        self.assertEqual(disabled.getpixel((0, 36)), grey(176))
        for state, frame in (("normal", None), ("hover", grey(219)), ("pressed", grey(206))):
            with self.subTest(state):
                image = skin(f"option_{state}.png")
                self.assertEqual(image.getpixel((300, 36))[3], 0)
                if frame:
                    self.assertEqual(image.getpixel((300, 0)), frame)
                else:
                    self.assertEqual(image.getpixel((300, 0))[3], 0)
                # The drive icon sits at the left, clear of the labels from x 87 on.
                left = image.crop((0, 8, 87, 64)).getextrema()[3][1]
                self.assertEqual(left, 255)
                self.assertEqual(image.crop((87, 4, 451, 68)).getextrema()[3], (0, 0))

    def test_check_box_states(self):
        self.assertEqual(skin("check_normal.png").getpixel((8, 8)), grey(255))
        hover = skin("check_hover.png").getpixel((8, 8))
        self.assertLess(hover[0], 240)
        self.assertEqual(hover[3], 255)
        ticked = skin("check_ticked.png")
        self.assertLess(max(ticked.getpixel((7, 7))[:3]), 80)
        self.assertEqual(ticked.getpixel((1, 7))[:3], (255, 255, 255))

    def test_shadow_frame_is_nearly_clear_inside_and_darker_at_its_rim(self):
        shadow = skin("shadow_normal.png")
        inside = shadow.getpixel((16, 16))[3]
        rim = shadow.getpixel((16, 5))[3]
        outer = shadow.getpixel((16, 0))[3]
        self.assertLess(inside, 20)
        self.assertGreater(rim, inside)
        self.assertGreater(rim, outer)
        self.assertLess(shadow.getpixel((0, 0))[3], outer)

    def test_edit_fields_have_grey_then_blue_borders(self):
        normal, hover, focus = (skin(f"edit_{s}.png").getpixel((20, 0)) for s in ("normal", "hover", "focus"))
        self.assertEqual(normal[0], normal[2])
        for border in (hover, focus):
            self.assertGreater(border[2], border[0] + 60)

    def test_frame_glyphs_are_white(self):
        for kind in ("minimise", "maximise", "restore", "close"):
            with self.subTest(kind):
                image = skin(f"frame_{kind}_normal.png")
                solid = [p for p in image.getdata() if p[3] == 255]
                self.assertTrue(solid)
                self.assertTrue(all(p[:3] == (255, 255, 255) for p in solid))
        self.assertEqual(skin("frame_close_hover.png").getpixel((1, 1)), (255, 88, 88, 255))


class SpinnerFont(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.font = TTFont(os.path.join(ART, "spinner.ttf"))

    def test_names(self):
        names = self.font["name"]
        self.assertEqual(names.getName(1, 3, 1, 0x409).toUnicode(), "Setup")
        self.assertEqual(names.getName(5, 3, 1, 0x409).toUnicode(), "Version 1.03")
        self.assertTrue(names.getName(4, 3, 1, 0x409).toUnicode())
        self.assertIn("glyf", self.font)

    def test_character_map_covers_the_frames_each_with_its_own_glyph(self):
        cmap = self.font["cmap"].getcmap(3, 1).cmap
        frames = list(range(0xE052, 0xE0CC))
        self.assertEqual(len(frames), 122)
        self.assertEqual(sorted(cmap), [0x0D, 0x20] + frames)
        self.assertEqual(len(set(cmap.values())), len(cmap))
        glyf = self.font["glyf"]
        for code in (0x0D, 0x20):
            self.assertEqual(glyf[cmap[code]].numberOfContours, 0)

    def test_frames_are_rings_of_up_to_five_dots_that_come_and_go(self):
        cmap = self.font["cmap"].getcmap(3, 1).cmap
        glyf = self.font["glyf"]
        em = self.font["head"].unitsPerEm
        outlines, counts = [], []
        for code in range(0xE052, 0xE0CC):
            glyph = glyf[cmap[code]]
            counts.append(max(glyph.numberOfContours, 0))
            if glyph.numberOfContours > 0:
                coords, _, _ = glyph.getCoordinates(glyf)
                outlines.append(tuple(coords))
                self.assertLessEqual(glyph.xMax - glyph.xMin, em)
                self.assertLessEqual(glyph.yMax - glyph.yMin, em)
        self.assertLessEqual(max(counts), 5)
        self.assertEqual(counts.count(0), 1)
        self.assertGreater(counts.count(5), 61)
        self.assertEqual(counts[0], 1)
        self.assertEqual(len(set(outlines)), len(outlines))
        # The dots travel: the first frames differ from each other.
        self.assertNotEqual(outlines[0], outlines[10])


class Terms(unittest.TestCase):
    def test_terms_are_34_cr_lf_lines_of_code_page_936(self):
        with open(os.path.join(ART, "terms.txt"), "rb") as f:
            data = f.read()
        lines = data.split(b"\r\n")
        self.assertEqual(len(lines), 34)
        self.assertFalse(any(b"\r" in line or b"\n" in line for line in lines))
        text = data.decode("cp936")
        self.assertGreater(sum(1 for ch in text if ord(ch) > 0x2E80), 400)
        self.assertTrue(1300 <= len(data) <= 1600, len(data))


class ResourceScripts(unittest.TestCase):
    def test_every_output_is_embedded_and_listed(self):
        entries = {}
        for script in ("art.rc", "fonts.rc"):
            with open(os.path.join(RESOURCES, script), encoding="utf-8") as f:
                for name, kind, path in re.findall(r'^(\w+)\s+(RCDATA|ICON)\s+"([^"]+)"', f.read(), re.M):
                    self.assertTrue(os.path.isfile(os.path.join(RESOURCES, path)), path)
                    entries.setdefault(path, []).append((name, kind))
        on_disk = set()
        for folder, _, files in os.walk(ART):
            for name in files:
                if name != "README.md":
                    on_disk.add(os.path.relpath(os.path.join(folder, name), RESOURCES))
        self.assertEqual(set(entries), on_disk)
        self.assertIn(("WINDOW_ICON", "ICON"), entries["art/window.ico"])
        self.assertIn(("SPINNER_TTF", "RCDATA"), entries["art/spinner.ttf"])
        with open(os.path.join(ART, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        for names in entries.values():
            for name, kind in names:
                if kind == "RCDATA":
                    self.assertIn(f"`{name}`", readme)


class Regeneration(unittest.TestCase):
    def test_generators_make_the_committed_bytes(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(TOP, "tools", "art", "generate.py"), "--out", out],
                           check=True)
            made = []
            for folder, _, files in os.walk(out):
                made += [os.path.relpath(os.path.join(folder, f), out) for f in files]
            self.assertIn("art/spinner.ttf", made)
            _, mismatch, errors = filecmp.cmpfiles(out, RESOURCES, made, shallow=False)
            self.assertEqual(mismatch + errors, [], "run tools/art/generate.py and commit its outputs")


if __name__ == "__main__":
    unittest.main()
