#pragma once
// What the two ways of the steps on files share beyond the unit's own interface: the names they
// give, the steps they tell and the folder's sync.
#include "heldfolder.h"

#include <functional>

namespace heldFolderSteps {
// A temporary name that says what the file holds.
QString temporaryName(HeldFolder::Holds holds);
void tell(FileStep step);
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
// The folder's sync, through a descriptor that reads it (none: errno set); where the folder may
// not be read, the file system's, through made (-1 for none).
Result<void> syncFolder(Descriptor readable, int made);
} // namespace heldFolderSteps
