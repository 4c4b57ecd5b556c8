#pragma once
// What the two ways of the steps on files share: the names they give, the steps they tell, the
// answers of a file system that cannot do something, and the write of a file's bytes.
#include "heldfolder.h"

#include <functional>

namespace heldFolderSteps {
// A temporary name that says what the file holds.
QString temporaryName(HeldFolder::Holds holds);
void tell(FileStep step);
// A folder's sync that the file system answers so cannot sync folders; PostgreSQL's durable
// rename takes the same answers for done.
bool cannotSyncFolders(int error);
// A file system that keeps no modes refuses them so, also for a file just made.
bool keepsNoModes(int error);
// Writes bytes at the start of fd, in pieces; the steps between pieces are told, so that a test
// can stop the program half-way. errno is set on failure.
bool writeAllAt(int fd, const QByteArray &bytes);
// A file made under a name: its descriptor and the name.
struct NamedFile {
    Descriptor fd;
    QString name;
};
// Makes a file by make, an exclusive creation of a name (a descriptor, or -1 with errno set): under
// the name of the copy of oldBytesOf's old bytes where that is what it holds, an older copy going
// by remove first (the file it copies is rewritten only once the copy is whole); else under a
// temporary name that says what it holds.
Result<NamedFile> makeNamedFile(HeldFolder::Holds holds, const std::optional<FileIdentity> &oldBytesOf,
                                const std::function<int(const QString &name)> &make,
                                const std::function<void(const QString &name)> &remove);
// Makes the bytes written to fd durable.
Result<void> syncFile(int fd);
// The folder's sync, through a descriptor that reads it (none: errno set); where the folder may
// not be read, the file system's, through made (-1 for none).
Result<void> syncFolder(Descriptor readable, int made);
} // namespace heldFolderSteps
