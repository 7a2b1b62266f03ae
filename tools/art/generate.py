#!/usr/bin/python3
"""Rebuilds every picture, icon, font and text the installer carries, the resource
scripts that embed them and the list of resource names in resources/art/README.md.

    /usr/bin/python3 tools/art/generate.py [--out RESOURCES_DIR]

Every run gives the same bytes: nothing depends on the clock or on chance."""
import argparse
import io
import os
import sys

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pictures  # noqa: E402
import screenshots  # noqa: E402
import skins  # noqa: E402
import spinner_font  # noqa: E402
from common import jpeg_bytes, png_bytes  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def terms():
    """The release notes and terms of 编辑框EX1: lines joined by CR LF, code page 936."""
    with open(os.path.join(HERE, "terms.zh.txt"), encoding="utf-8") as f:
        lines = f.read().rstrip("\n").split("\n")
    return "\r\n".join(lines).encode("cp936")


class Output:
    """One embedded file: its resource name, its path under resources/, what it is for."""

    def __init__(self, name, path, role, make, script="art.rc"):
        self.name, self.path, self.role, self.make, self.script = name, path, role, make, script
        self.data = None

    def build(self):
        if self.data is None:
            made = self.make()
            self.data = png_bytes(made) if isinstance(made, Image.Image) else made
        return self.data


def skin_outputs(skin, states, role, maker):
    """One PNG per state, named <SKIN>_<STATE>_PNG and art/skins/<skin>_<state>.png."""
    cache = {}

    def state_picture(state):
        def make():
            if "all" not in cache:
                cache["all"] = maker()
            return cache["all"][state]
        return make

    return [Output(f"SKIN_{skin.upper()}_{state.upper()}_PNG", f"art/skins/{skin}_{state}.png",
                   f"{role}: {state.replace('_', ' ')}", state_picture(state))
            for state in states]


def outputs():
    logo = pictures.logo()
    result = [
        Output("SPLASH_PNG", "art/splash.png",
               "splash: the window's background until the loading timer (amber field, logo)",
               lambda: pictures.splash(logo)),
        Output("FRAME_PNG", "art/frame.png",
               "window frame: the window's background after loading; white page area "
               "x {0}..{2}, y {1}..{3}, transparent sidebar column and margins"
               .format(*pictures.PAGE_AREA),
               pictures.frame),
        Output("SIDEBAR_PNG", "art/sidebar.png", "sidebar panel of 图片框EX1", pictures.sidebar),
        Output("LOGO_PNG", "art/logo.png", "the maker's logo (white on clear) of 图片框EX4",
               lambda: logo),
        Output("FRAME_ICON_JPG", "art/frame_icon.jpg", "frame icon of 窗口EX1 (never seen)",
               lambda: jpeg_bytes(pictures.frame_icon())),
        Output("WINDOW_ICO", "art/window.ico",
               "icon of MainWindow, 32 × 32 and 16 × 16 at 16 colours (also the ICON WINDOW_ICON)",
               pictures.window_icon),
        Output("PREVIEW_PNG", "art/preview.png", "product preview of 图片框EX2 (the toolbox's theme gallery)",
               screenshots.theme_gallery),
        Output("FINISH_PNG", "art/finish.png", "finish picture of 图片框EX5 (the toolbox's taskbar designer)",
               screenshots.desktop_designer),
        Output("TERMS_TXT", "art/terms.txt",
               "release notes and terms of 编辑框EX1: 34 lines joined by CR LF, code page 936",
               terms),
        Output("SPINNER_TTF", "art/spinner.ttf",
               'spinner font "Setup": U+E052..U+E0CB are the 122 frames', spinner_font.build,
               script="fonts.rc"),
    ]
    title = ("normal", "hover", "pressed", "disabled")
    caption = ("normal", "hover", "pressed")
    result += skin_outputs("close", title, "关闭", skins.close_button)
    result += skin_outputs("minimise", title, "最小化", skins.minimise_button)
    result += skin_outputs("back", title, "返回", skins.back_button)
    result += skin_outputs("agree", caption, "按钮EX1 同意并继续", skins.agree_button)
    result += skin_outputs("install", caption, "按钮EX4 开始安装", skins.install_button)
    result += skin_outputs("installed", caption, "按钮EX5 安装完成", skins.installed_button)
    result += skin_outputs("finish", caption, "按钮EX6 完成", skins.finish_button)
    result += skin_outputs("option", title, "按钮EX2 and 按钮EX3 option field", skins.option_field)
    result += skin_outputs("check", ("normal", "hover", "ticked"), "选择框EX1..5 check box",
                           skins.check_box)
    result += skin_outputs("shadow", ("normal",), "shadow frame of 图片框EX2", skins.shadow_frame)
    result += skin_outputs("panel", ("normal",),
                           "panel of the picture boxes, progress bars, edit boxes, page control",
                           skins.panel)
    result += skin_outputs("page", ("body", "header", "header_current"),
                           "page control 选择夹EX1", skins.page_panels)
    result += skin_outputs("edit", ("normal", "hover", "focus"), "edit box field", skins.edit_fields)
    scroll = [f"arrow_{d}" for d in ("up", "down", "left", "right")]
    for axis in ("vertical", "horizontal"):
        scroll += [f"thumb_{axis}", f"thumb_{axis}_hover", f"track_{axis}"]
    result += skin_outputs("scroll", scroll, "edit box scroll bar", skins.scroll_pieces)
    glyphs = [f"{k}_{s}" for k in ("minimise", "maximise", "restore", "close")
              for s in ("normal", "hover", "pressed")]
    result += skin_outputs("frame", glyphs, "窗口EX1 caption-button glyph (never seen)",
                           skins.frame_glyphs)
    return result


def describe(data):
    """Size and kind of an output, as the README lists them."""
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        image = Image.open(io.BytesIO(data))
        depth = {"RGBA": "RGBA", "RGB": "RGB", "P": "palette", "L": "grey"}[image.mode]
        return f"{image.width} × {image.height} {depth}"
    if data[:2] == b"\xff\xd8":
        image = Image.open(io.BytesIO(data))
        return f"{image.width} × {image.height} JPEG"
    return f"{len(data):,} bytes"


def resource_script(items, area):
    lines = [f"// Resources of the {area} area (named RCDATA entries), written by tools/art/generate.py."]
    for item in items:
        lines.append(f'{item.name} RCDATA "{item.path}"')
        if item.name == "WINDOW_ICO":
            lines.append(f'WINDOW_ICON ICON "{item.path}"')
    return "\n".join(lines) + "\n"


README_HEAD = """# Pictures, skins, font and text of the installer

Everything in this folder is made by `tools/art/generate.py` (run it with Debian's
`/usr/bin/python3`); do not edit these files by hand. `resources/art.rc` and
`resources/fonts.rc` embed each file as a named RCDATA resource; the window icon is
also the ICON resource `WINDOW_ICON`.

Skins keep one PNG per state: `SKIN_<CONTROL>_<STATE>_PNG`, file
`skins/<control>_<state>.png`. Button states are normal, hover, pressed and, where
there are four, disabled.

Slicing: the panel, page and edit-field pictures have a one-pixel border around a flat
middle, so any nine-grid margin of 2 or more keeps them whole; the shadow frame needs
12 on each side (shadow and rounded corner); the option field's hover and pressed frames
have rounded corners of radius 4 (margin 6); scroll thumbs have round ends (margin 6
along their length) and tracks are flat. Caption and title-bar pictures are drawn whole.

| resource | file | size | role |
|---|---|---|---|
"""


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(TOP, "resources"),
                        help="the resources folder to write into")
    out = parser.parse_args().out
    items = outputs()
    rows = []
    for item in items:
        data = item.build()
        write(os.path.join(out, item.path), data)
        rows.append(f"| `{item.name}` | `{item.path[4:]}` | {describe(data)} | {item.role} |")
    for script, area in (("art.rc", "art"), ("fonts.rc", "fonts")):
        chosen = [i for i in items if i.script == script]
        write(os.path.join(out, script), resource_script(chosen, area).encode())
    write(os.path.join(out, "art", "README.md"), (README_HEAD + "\n".join(rows) + "\n").encode())


if __name__ == "__main__":
    main()
