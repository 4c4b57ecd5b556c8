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

// How a write into a held folder ended.
enum class WriteResult {
    // In place, and on the disk with the folder's entry.
    Written,
    // The last check before the bytes took their place said no: nothing changed.
    Cancelled,
    // Nothing changed; the error says why.
    Failed,
    // In place, but the folder's sync failed, so a power cut could still bring the old file
    // back; the error says why.
    NotDurable,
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
// shows the bytes. Where that write fails and neither the old bytes nor their copy can be
// written back, the error says that the file is damaged and where its old bytes are whole.
// written (when given) receives what the name holds once it has them.
WriteResult replaceInFolder(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                            const ReplaceOptions &options = {}, QString *error = nullptr,
                            std::optional<NameStatus> *written = nullptr);

// Creates name in folder holding bytes, for a name the program made up. It gets the name only
// once the bytes are whole and synced, and nothing that already has the name is opened,
// followed or replaced: an existing file or link (dangling or not) makes it fail with the reason
// kNameTaken. The new file gets mode, narrowed by the file-creation mask. On any failure
// nothing is left (a file whose folder did not sync goes again) and error (when given) receives
// the system's reason.
bool writeNewFileIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode,
                    QString *error = nullptr);

// As writeNewFileIn, for a copy of original's bytes that no one may read who cannot read
// original: it gets original's mode (no one's execution), its group where the user may give
// it, else no group's rights, and its access list, else it is its owner's alone. A copy whose
// bytes are synced stays also when its folder's sync fails (NotDurable).
WriteResult writeCopyIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                        const OpenedFile &original, QString *error = nullptr);

// As replaceInFolder in the folder of fileName, but a link at fileName is followed: its target
// gets the bytes. An existing file's permissions carry over (narrowed as access says). On
// failure error (when given) receives the system's reason, such as "No space left on device".
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr,
                         FileAccess access = FileAccess::Default);

// As replaceInFolder in the folder of fileName: the name itself gets the bytes. A plain file
// there passes on its permissions; anything else leaves those of a new file.
bool replaceNameAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

// What makes a written file's bytes durable before they replace the old ones (fdatasync), and
// what makes a folder's entries durable (fsync of the folder); each answers 0, or -1 with
// errno set. Tests put failing ones in their place; each setter answers the one it replaced.
using SyncFileFunction = int (*)(int fd);
SyncFileFunction setSyncFileFunction(SyncFileFunction sync);
SyncFileFunction setSyncFolderFunction(SyncFileFunction sync);

// Read and write for all, what a new file gets before the file-creation mask narrows it.
inline constexpr QFileDevice::Permissions kReadWriteForAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                             QFileDevice::ReadOther | QFileDevice::WriteOther;

// writeNewFileIn in the folder of fileName.
bool writeNewFile(const QString &fileName, const QByteArray &bytes, QString *error = nullptr,
                  QFileDevice::Permissions permissions = kReadWriteForAll);
