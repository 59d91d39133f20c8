#pragma once

#include <functional>

// Stand-ins for platform conditions that tests cannot bring about on one
// volume: a rename across file systems, and no temporary folder for a
// partial file. Not for use outside tests; not thread-safe.
namespace pelk::VaultArchive::testing {

using RenameFunction = std::function<int(const char* from, const char* to)>;
// Replaces the rename of a finished archive into place; empty restores it.
void setRename(RenameFunction rename);
void setReplacementDirectoryAvailable(bool available);

} // namespace pelk::VaultArchive::testing
