"""The window's own pictures: splash, frame, sidebar panel, the maker's logo and icons."""
import math
import struct

from PIL import Image

from common import AMBER_FIELD, AMBER_LINE, LATIN_BOLD_FONT, Canvas

WINDOW_SIZE = (857, 756)
# Where the frame picture is opaque white: the page area, right of the sidebar column.
# Everything else inside the outline stays clear so the blur-behind backdrop shows:
# the sidebar column (x 9..214), the thin margin on the left (x 1..8) and the strips
# right of and below the page (x 847..855, y 747..754).
PAGE_AREA = (215, 1, 846, 746)
# Length, in pixels from each corner, over which the outline fades to nothing.
OUTLINE_FADE = 8
WHITE = (255, 255, 255, 255)


def logo():
    """The maker's wordmark: a ring with an orbiting dot as the O, then "ssel"."""
    width, height = 280, 92
    c = Canvas(width, height)
    face = (LATIN_BOLD_FONT, 66)
    rest = "ssel"
    ring = 50                       # outer diameter of the O: the height of the l
    gap = 5
    total = ring + gap + c.text_width(rest, face)
    left = (width - total) / 2
    baseline = 71
    cy = baseline - ring / 2
    cx = left + ring / 2
    c.circle(cx, cy, ring / 2, outline=WHITE, width=8.5)
    # The orbiting dot sits on the ring's upper left, cut out of it by a clear halo.
    angle = math.radians(-135)
    dx, dy = cx + ring / 2 * math.cos(angle), cy + ring / 2 * math.sin(angle)
    c.circle(dx, dy, 8.5, fill=(0, 0, 0, 0))
    c.circle(dx, dy, 5.5, fill=WHITE)
    c.text((left + ring + gap, baseline), rest, face, WHITE, anchor="ls")
    return c.result()


def _outline_alpha(position, length):
    """Opacity of an outline pixel at `position` along an edge of `length` pixels."""
    from_corner = min(position, length - 1 - position)
    if from_corner >= OUTLINE_FADE:
        return 255
    return round(255 * (from_corner + 1) / (OUTLINE_FADE + 1))


def _draw_outline(image):
    w, h = image.size
    px = image.load()
    r, g, b = AMBER_LINE
    for x in range(w):
        a = _outline_alpha(x, w)
        px[x, 0] = (r, g, b, a)
        px[x, h - 1] = (r, g, b, a)
    for y in range(h):
        a = _outline_alpha(y, h)
        px[0, y] = (r, g, b, a)
        px[w - 1, y] = (r, g, b, a)


def splash(logo_picture):
    image = Image.new("RGBA", WINDOW_SIZE, AMBER_FIELD + (255,))
    lx = (WINDOW_SIZE[0] - logo_picture.width) // 2
    ly = (WINDOW_SIZE[1] - logo_picture.height) // 2
    image.alpha_composite(logo_picture, (lx, ly))
    _draw_outline(image)
    return image


def frame():
    image = Image.new("RGBA", WINDOW_SIZE, (0, 0, 0, 0))
    x0, y0, x1, y1 = PAGE_AREA
    image.paste(WHITE, (x0, y0, x1 + 1, y1 + 1))
    _draw_outline(image)
    return image


def sidebar():
    width, height = 157, 749
    image = Image.new("RGBA", (width, height), WHITE)
    line = AMBER_LINE + (255,)
    image.paste(line, (0, 0, 1, height))
    image.paste(line, (0, 0, width, 1))
    image.paste(line, (0, height - 1, width, height))
    return image


def frame_icon():
    """48 x 48 picture of the frame: the maker's ring on an amber tile."""
    c = Canvas(48, 48, fill=AMBER_FIELD + (255,))
    c.circle(23.5, 23.5, 14, outline=WHITE, width=5)
    angle = math.radians(-135)
    dx, dy = 23.5 + 14 * math.cos(angle), 23.5 + 14 * math.sin(angle)
    c.circle(dx, dy, 5.5, fill=AMBER_FIELD + (255,))
    c.circle(dx, dy, 3.5, fill=WHITE)
    return c.result().convert("RGB")


# The 16 colours of the standard VGA palette, in the order icon files use them.
VGA_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, SILVER, BLUE, WHITE_INDEX = 0, 4, 8, 7, 12, 15


def _window_glyph(size):
    """Palette indices of a window: dark border, blue title bar, white client area.
    None marks transparent pixels (a one-pixel clear margin to the right and below,
    where a small shadow sits)."""
    n = size
    grid = [[None] * n for _ in range(n)]
    last = n - 2                       # the window proper ends here; then a shadow
    bar = 4 if n <= 16 else 7          # title bar height, border included
    top = 1 if n <= 16 else 2
    for y in range(top, last + 1):
        for x in range(0, last + 1):
            edge = x in (0, last) or y in (top, last)
            if edge:
                grid[y][x] = NAVY
            elif y < top + bar:
                grid[y][x] = BLUE
            else:
                grid[y][x] = WHITE_INDEX
    for i in range(top + 1, last + 2):       # shadow along the right and bottom
        grid[i][last + 1] = GREY
    for i in range(1, last + 2):
        grid[last + 1][i] = GREY
    # A small close box at the right end of the title bar.
    box = 2 if n <= 16 else 4
    by = top + 1 + (bar - 1 - box) // 2
    for y in range(by, by + box):
        for x in range(last - 1 - box, last - 1):
            grid[y][x] = WHITE_INDEX
    # Two grey lines of "content" in the client area of the larger size.
    if n > 16:
        for row, length in ((top + bar + 4, 16), (top + bar + 8, 11)):
            for x in range(4, 4 + length):
                grid[row][x] = SILVER
    return grid


def _icon_image(size):
    """One 4-bit icon image: BITMAPINFOHEADER, palette, XOR bitmap, AND mask."""
    grid = _window_glyph(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA_PALETTE)
    xor_row = (size * 4 + 31) // 32 * 4
    and_row = (size + 31) // 32 * 4
    xor, mask = bytearray(), bytearray()
    for y in reversed(range(size)):                   # bottom-up rows
        row = bytearray(xor_row)
        bits = bytearray(and_row)
        for x in range(size):
            index = grid[y][x]
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)
                index = 0
            row[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor += row
        mask += bits
    return header + palette + bytes(xor) + bytes(mask)


def window_icon():
    """An .ico with 32 x 32 and 16 x 16 images at 16 colours."""
    images = [(32, _icon_image(32)), (16, _icon_image(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def icon_preview(size):
    """The icon image of one size as an RGBA picture, for looking at it."""
    grid = _window_glyph(size)
    image = Image.new("RGBA", (size, size))
    for y in range(size):
        for x in range(size):
            index = grid[y][x]
            image.putpixel((x, y), (0, 0, 0, 0) if index is None else VGA_PALETTE[index] + (255,))
    return image


