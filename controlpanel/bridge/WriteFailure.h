#pragma once
// What the user reads when a file could not be written: the system's reason
// in plain words and what the user can do about it, so that a failed save
// does not leave the user guessing.

#include <QString>

#include <system_error>

namespace Zuvion {

// The words that end a failed write's sentence in place of its full stop:
// ": the disk is full. Free some space on the disk." for a full disk, and
// likewise for a read-only disk, a folder the user may not write in, and any
// other reason the system gave (named by the system's own message). Empty
// when the system gave none. `folder` is where the file was to go.
QString writeFailureReason(const std::error_code& error, const QString& folder);

// The failed write's sentence (ending in a full stop) with the reason put in,
// or unchanged when there is none.
QString withWriteFailureReason(const QString& sentence, const std::error_code& error, const QString& folder);

} // namespace Zuvion
