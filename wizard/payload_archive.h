// The payload archive in the temporary folder. The installer runs elevated and the
// temporary folder is the user's, open to every program the user runs: the file is
// written so that nothing planted there can redirect the write, held open so that
// nobody can change, replace or delete it until the extraction has read it, proven
// to hold the embedded archive, and handed to the archiver as that open file, so that
// no name or link changed on the way can put another file in its place.
#pragma once

#include <windows.h>

#include "platform/common/types.h"

namespace wizard {

enum class PayloadState {
  Intact,                  // held since it was written, and exactly the embedded archive
  UsedByAnotherInstaller,  // another copy of this installer holds the file at the name
  UsedByAnotherProgram,    // something else holds the file at the name open
  NoTemporaryFolder,       // the system gives no temporary folder, or one too long to use
  Unusable,                // not written, or no longer the embedded archive
};

// Removes whatever stands at the payload path (a file, or a link itself, never what a
// link points to, and without changing any other name of the same file), creates the
// file anew, writes the embedded archive, makes it hidden alone and keeps the file
// open, readable by others but not writable or deletable. Without a temporary folder
// nothing is written anywhere. False when any of it failed; the install run then
// reports it rather than extract.
bool WritePayloadArchive();

// Whether the file held since start holds exactly the embedded archive, read back
// through the held handle.
bool PayloadArchiveIsIntact();

// For the install run: writes the file now when the start could not (another copy of
// the installer may have held the name then and ended since), and says whether the
// held file is the embedded archive, or why there is none.
PayloadState PreparePayloadArchive();

// The file held since it was written, open for reading (INVALID_HANDLE_VALUE when
// none): what the archiver is handed to read.
HANDLE HeldPayloadArchive();

// Deletes the held file through its own handle and lets it go; whatever a name now
// leads to is left alone.
void RemovePayloadArchive();

}  // namespace wizard
