// Handlers of MainWindow's own events and of its title strip.
#pragma once

#include "platform/common/types.h"
#include "platform/runtime/runtime.h"

namespace wizard {

// The default install folder, written into the path box when the window is created.
inline constexpr const char* kDefaultInstallPath = "C:\\Program Files\\Ossel\\korvenith";

// The payload archive's path: the temporary folder's text (which ends in a backslash)
// followed by "\korvenith.zip". Windows reads the doubled backslash as one. Empty
// when there is no temporary folder to be had.
Text PayloadArchivePath();

// A control of MainWindow by its form name.
runtime::Unit& Control(const char* name);

}  // namespace wizard
