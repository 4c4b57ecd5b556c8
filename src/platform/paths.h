#pragma once
// Path tests that settings written on other platforms rely on, and paths as the system reads
// them.
#include <QString>

namespace platform {
// Whether path names a place of its own rather than one below another folder: a drive letter
// and colon ("D:"), a network share (two delimiters, a server and a share name), or an
// absolute path of this platform. Both "/" and "\" count as delimiters.
bool HasDrive(const QString &path);

// folder with a "/" at its end, as the names of its files are joined onto it.
QString withTrailingSlash(const QString &folder);

// path made absolute and read as the system reads it: a ".." leaves the folder the path before
// it leads to, links on the way followed, so the answer names the file that opening path
// opens. Links elsewhere stay as written, the last name included. A relative path stays as it is
// where the working folder was removed.
QString resolvedPath(const QString &path);
} // namespace platform
