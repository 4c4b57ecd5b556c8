#pragma once
// Backup copies of a page: where they go, what they are called, and copying them safely.
#include "base/atomicfile.h"
#include "base/heldfolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The date and time as the user's regional settings write them (short date, a blank, the
// long time without a time zone) with every blank made "_" and every "/", ":" and "\" made
// "-".
QString backupTimeStamp(const QDateTime &when, const QLocale &locale);

// The backup path of the page pagePath under the setting backupPath (empty: beside the
// page; relative: below the page's folder, reached without following a link; ".\name":
// beside the page; with a drive: that folder, reached without following a link another user
// could have put on the way). The folder is created; a folder that cannot be made or reached
// so gives the page's own. The name is the page's with its extension replaced by "." + time
// stamp + ".bak"; when that name is taken already (two saves within one second, or a link, even
// a dangling one), "-2", "-3"... follow the time stamp. The save's backup is made where this
// says, by the same code.
QString makeBackupPath(const QString &pagePath, const QString &backupPath, const QDateTime &when,
                       const QLocale &locale);

// Makes the backup of the page pagePath, whose file page holds bytes, as makeBackupPath names
// it, but relative to pageFolder, the folder held for the page's path: a folder below it is
// reached without following a link, whatever its path leads to by now. The copy is made
// exclusively, is never readable by anyone who cannot read the page, and is read back; the
// answer is where it lies, or none when no exact copy could be made. A copy whose folder did not
// sync is kept: its bytes are synced.
std::optional<FileCopy> makeBackup(const HeldFolder &pageFolder, const QString &pagePath, const QString &backupPath,
                                   const QByteArray &bytes, const OpenedFile &page, const QDateTime &when,
                                   const QLocale &locale);

// The newest backup of the page pagePath where the setting backupPath puts them (no folder is
// made to look), as a path; empty when there is none.
QString newestBackup(const HeldFolder &pageFolder, const QString &pagePath, const QString &backupPath);
