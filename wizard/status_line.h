// Page 3's status line when a run fails: the archiver's cause, fitted to the line.
#pragma once

#include "platform/common/types.h"
#include "platform/runtime/runtime.h"

namespace wizard {

// The failed run's cause as `label` shows it on its one line: the archiver's error
// line without its tag, the install folder written short where it is named, and
// what still does not fit cut off with "…", all measured in the label's own font.
Text FitCauseToLabel(runtime::Unit& label, const Text& error_line, const Text& install_folder);

}  // namespace wizard
