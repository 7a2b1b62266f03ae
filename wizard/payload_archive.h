// The payload archive in the temporary folder. The installer runs elevated and the
// temporary folder is the user's, open to every program the user runs: the file is
// written so that nothing planted there can redirect the write, held open so that
// nobody can change, replace or delete it until the extraction has read it, and
// proven to hold the embedded archive before the archiver is let near it.
#pragma once

#include "platform/common/types.h"

namespace wizard {

// Removes whatever stands at the payload path (a file, or a link itself, never what a
// link points to), creates the file anew, hidden, writes the embedded archive and keeps
// the file open, readable by others but not writable or deletable. False when any of
// it failed; the install run then reports it rather than extract.
bool WritePayloadArchive();

// Whether the file held since start holds exactly the embedded archive, read back
// through the held handle.
bool PayloadArchiveIsIntact();

// Lets the file go and deletes it, when the name still stands for the file written at
// start; what was put there in its place is left alone.
void RemovePayloadArchive();

}  // namespace wizard
