#pragma once
// Every file the program writes whole (pages, INI files, the recent list, backup copies,
// pictures) goes through here, so that no writer can leave a truncated or torn file under a
// name, write through a link at a name, let others read a secret, change who may read a file,
// or report a write that a power cut could still undo.
//
// One way does it all, made of the steps of heldfolder.h: the new bytes go into a new file that
// no one else can have opened (without a name where the system allows), which gets the mode,
// owner and group of the file it replaces, is synced once, and only then gets a name: its
// final one where nothing may be replaced, else a temporary one and a rename over the name.
// Then the folder is synced. Where the rename cannot keep who may read the file (another
// user's file, a group the user cannot give, a file with other names, attributes that cannot
// be copied, a folder that takes no new file), the bytes go into the file itself, after a
// synced copy of its old bytes lies beside it under a name that says so. A new file that stands
// for one that exists never keeps an access list its folder gave it and that file lacks.
#include "heldfolder.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

// Who may read a file that writeFileAtomically writes.
enum class FileAccess {
    // A new file as the user's file-creation mask makes it; an existing one keeps its
    // permissions.
    Default,
    // For files that hold secrets: a new file is the owner's alone from its creation, an
    // existing one keeps its permissions without any for group and others.
    OwnerOnly,
};

// A file of the program's making that holds a whole, synced copy of another file's bytes (a
// backup), and where it lies.
struct FileCopy {
    HeldFolder folder;
    QString name;
    QString path() const { return folder.path() + name; }
};

struct ReplaceOptions {
    // The new file's mode bits; none gives a new file's (narrowed by the file-creation mask).
    std::optional<unsigned> mode;
    // The file the bytes are for, which has the name now: its owner, group, extended attributes
    // and other names are kept. While another file has the name, the bytes replace it as a new
    // file would.
    std::optional<FileIdentity> keep;
    // That file, opened for writing by the caller (and locked by it for the whole write); none
    // opens it here.
    const OpenedFile *kept = nullptr;
    // A whole copy of what that file holds lies elsewhere already (its backup): a write into the
    // file itself makes no copy of its own, and where the file's old bytes cannot be written
    // back after a failed write, this copy's are.
    const FileCopy *oldBytes = nullptr;
    // Asked once the new bytes are on the disk, right before they take their place; false leaves
    // everything as it was.
    std::function<bool()> beforeRename;
};

// How the bytes reach the name.
enum class WriteWay {
    // A new file takes the name's place.
    Rename,
    // The file that has the name is written, as only that keeps whose it is.
    IntoTheFile,
};

// Makes name in folder hold exactly bytes, or leaves it as it was: whatever has the name, a
// link included, is replaced and never followed or written, unless it is the file to keep and
// a rename could not keep it whose it is; then the file itself is written, and every name of it
// shows the bytes. The answer is what the name holds once it has them, or the failure: Changed
// when the last check said no (nothing changed then), NotDurable when the bytes are in place but
// the folder's sync failed, Damaged when a write into the file failed and neither its old bytes
// nor their copy could be written back (its text says where they are whole); any other failure
// leaves everything as it was.
Result<NameStatus> replaceInFolder(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                                   const ReplaceOptions &options = {});

// Creates name in folder holding bytes, for a name the program made up. It gets the name only
// once the bytes are whole and synced, and nothing that already has the name is opened,
// followed or replaced: an existing file or link (dangling or not) makes it fail (NameTaken).
// The new file gets mode, narrowed by the file-creation mask. On any failure nothing is left (a
// file whose folder did not sync goes again).
Result<void> writeNewFileIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode);

// As writeNewFileIn, for a copy of original's bytes that no one may read who cannot read
// original: it gets original's mode (no one's execution), its group where the user may give
// it, else no group's rights, and its access list, else it is its owner's alone. A copy whose
// bytes are synced stays also when its folder's sync fails (NotDurable).
Result<void> writeCopyIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                         const OpenedFile &original);

// The path a link at path leads to, wherever further links take it; path itself where no link
// is there, or where the link leads nowhere. The one answer for every name that a link is
// followed at once.
QString followingLink(const QString &path);

// As replaceInFolder in the folder of fileName, but a link at fileName is followed as
// followingLink says: its target gets the bytes. An existing file's permissions carry over
// (narrowed as access says). A failure says why, such as "No space left on device".
Result<void> writeFileAtomically(const QString &fileName, const QByteArray &bytes,
                                 FileAccess access = FileAccess::Default);

// As replaceInFolder in the folder of fileName: the name itself gets the bytes. A plain file
// there passes on its permissions; anything else leaves those of a new file.
Result<void> replaceNameAtomically(const QString &fileName, const QByteArray &bytes);

// Read and write for all, what a new file gets before the file-creation mask narrows it.
inline constexpr QFileDevice::Permissions kReadWriteForAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                             QFileDevice::ReadOther | QFileDevice::WriteOther;

// writeNewFileIn in the folder of fileName.
Result<void> writeNewFile(const QString &fileName, const QByteArray &bytes,
                          QFileDevice::Permissions permissions = kReadWriteForAll);
