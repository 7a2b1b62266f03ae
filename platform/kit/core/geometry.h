// Portable geometry of the skinned controls: nine-grid slicing of skin pictures, text
// alignment codes, picture display modes, the progress fill and value clamping.
#pragma once

#include <cstdint>
#include <vector>

namespace kit {

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
  bool operator==(const Box& other) const {
    return left == other.left && top == other.top && width == other.width && height == other.height;
  }
  bool operator!=(const Box& other) const { return !(*this == other); }
};

// The four fixed borders of a skin picture; the centre stretches.
struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct NineGridPiece {
  Box source;
  Box dest;
};

// Cuts a picture of source_width x source_height into up to nine pieces by its margins
// and places them over `dest`: corners keep their size, edges stretch along one axis,
// the centre along both. Margins wider than the picture or the destination shrink in
// proportion so that pieces never overlap; empty pieces are left out.
std::vector<NineGridPiece> NineGrid(int source_width, int source_height, Margins margins, Box dest);

// A label's alignment code 0..8: horizontal place code / 3, vertical place code % 3.
enum class Place { Near, Centre, Far };
struct Alignment {
  Place horizontal = Place::Near;
  Place vertical = Place::Near;
};
// Codes outside 0..8 read as 0 (left, top).
Alignment AlignmentFromCode(int code);
// Offset of an item of `size` placed in `space` (may be negative when it does not fit).
int PlaceOffset(Place place, int space, int size);

// Where a picture box draws its picture. Mode 1 stretches it over the box, mode 2 fits
// it inside keeping its aspect ratio, centred; any other mode draws it at its own size
// from the box's top-left corner.
Box PictureDestination(int display_mode, int picture_width, int picture_height, Box box);

// Width of a progress bar's filled part: position of maximum over `width`, the position
// held to 0..maximum; a maximum of 0 or less fills nothing.
int ProgressFillWidth(std::int32_t position, std::int32_t maximum, int width);

inline int ClampOpacity(std::int32_t value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

}  // namespace kit
