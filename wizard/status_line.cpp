// Page 3's status line: the failure's cause cut to what the label's font fits.
#include "wizard/status_line.h"

#include "wizard/core/archive_command.h"

namespace wizard {

Text FitCauseToLabel(runtime::Unit& label, const Text& error_line, const Text& install_folder) {
  // Measured, not counted: a Chinese character and a Latin letter differ in width by
  // more than their byte counts, and the font decides by how much.
  const int width = runtime::ReadInt(label, runtime::UnitWidth);
  return CauseForStatusLine(error_line, install_folder,
                            [&](const Text& text) { return runtime::MeasureText(label, text) <= width; });
}

}  // namespace wizard
