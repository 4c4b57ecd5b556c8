#pragma once
// The read-only attribute of a file is its owner-write bit.

namespace platform {
// The attribute as a file's mode bits tell it; the mode comes from the file's held folder.
bool modeIsReadOnly(unsigned mode);
} // namespace platform
