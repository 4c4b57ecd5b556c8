#pragma once
// Folder listings as the original platform gives them: sorted by name without case, masks
// matched without case.
#include <QFlags>
#include <QString>
#include <QStringList>

namespace platform {

// Entry kinds a folder search selects. Plain files are always selected; folders only with
// FileAttr::Directory, hidden entries (names starting with '.') only with FileAttr::Hidden.
enum class FileAttr : unsigned {
    ReadOnly = 0x01,
    Hidden = 0x02,
    SysFile = 0x04,
    VolumeId = 0x08,
    Directory = 0x10,
    Archive = 0x20,
    AnyFile = 0x3F,
};
Q_DECLARE_FLAGS(FileAttrs, FileAttr)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileAttrs)

// '*' stands for any run of characters, '?' for one; everything else, '[' included, is
// literal and compared without case.
bool MatchesMask(QStringView name, QStringView mask);

// The names (without folder) of the entries of dir that match mask and attr, never "." or
// "..", sorted by name without case. A missing folder gives none.
QStringList listFolderEntries(const QString &dir, const QString &mask, FileAttrs attr);

} // namespace platform
