// Every write of a whole file that lasts: new bytes in a new file named only when whole and
// synced, the rename that keeps who may read the file or else a write into the file itself, the
// folder's sync.
#include "atomicfile.h"

#include <QFileInfo>

#include <utility>

namespace {
void setReason(QString *error, const QString &reason)
{
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

WriteResult failed(QString *error, const QString &reason)
{
    setReason(error, reason);
    return WriteResult::Failed;
}

// Whether a new file can stand in for the old one.
enum class Replacement {
    // It has all that keeps old whose it is.
    Ready,
    // It cannot have it: only a write into old itself keeps it.
    KeepsNotWhoMayRead,
    Failed,
};

// A new file in folder for the bytes of the name, given old's owner, group, mode and attributes
// (an access list its folder gave it goes, unless old has one).
Replacement prepare(NewFile &file, const HeldFolder &folder, const ReplaceOptions &options, const OpenedFile *old,
                    QString *error)
{
    // As narrow as the owner's alone until it has its mode, so that no one can open it in
    // between.
    file = folder.newFile(options.mode ? 0600 : 0666, error);
    // A folder that takes no new file may still hold a file one may write.
    if (!file.isOpen())
        return old ? Replacement::KeepsNotWhoMayRead : Replacement::Failed;
    if (old && (!file.dropAccessList() || !file.takeOwnerOf(old->status())))
        return Replacement::KeepsNotWhoMayRead;
    if (options.mode && !file.setMode(*options.mode & 0777, error))
        return Replacement::Failed;
    if (old && !file.copyAttributesOf(*old))
        return Replacement::KeepsNotWhoMayRead;
    return Replacement::Ready;
}

// The bytes in the prepared new file, renamed over the name.
WriteResult renameOver(NewFile &file, const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                       const ReplaceOptions &options, QString *error, std::optional<NameStatus> *written)
{
    if (!file.write(bytes, error) || !file.nameTemporarily(error))
        return WriteResult::Failed;
    if (options.beforeRename && !options.beforeRename())
        return WriteResult::Cancelled;
    const std::optional<NameStatus> made = file.status();
    if (!file.replace(name, error))
        return WriteResult::Failed;
    if (written)
        *written = made;
    QString why;
    if (!folder.sync(file, &why)) {
        setReason(error, why);
        return WriteResult::NotDurable;
    }
    return WriteResult::Written;
}

// After a failed write into file, its old bytes back, or else those of their copy elsewhere;
// what the failure's reason then says. Where neither can be written, the copy beside the file
// stays and the reason names the whole copy.
QString undone(const OpenedFile &file, const QByteArray &old, NewFile &copy, const HeldFolder &folder,
               const ReplaceOptions &options, const QString &reason)
{
    if (file.overwrite(old))
        return reason;
    if (options.oldBytes)
        if (const std::optional<QByteArray> copied = options.oldBytes->folder.read(options.oldBytes->name);
            copied && file.overwrite(*copied))
            return reason;
    const QString whole = options.oldBytes ? options.oldBytes->path() : folder.path() + copy.leave();
    return QStringLiteral("%1. The file is damaged: its old bytes are whole in \"%2\"").arg(reason, whole);
}

// The bytes into the file to keep itself, as a rename could not keep it whose it is. A synced
// copy of its old bytes lies beside it first, so that a crash half-way leaves them somewhere;
// it goes once the new bytes are synced.
WriteResult writeIntoTheFile(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                             const ReplaceOptions &options, QString *error, std::optional<NameStatus> *written)
{
    OpenedFile opened;
    const OpenedFile *file = options.kept;
    if (!file || !*file || !file->file()->isWritable()) {
        opened = folder.openFile(name, HeldFolder::Access::ReadWrite, options.keep);
        file = &opened;
    }
    if (!*file) {
        // What has the name is no longer the file: the last check decides about that.
        if (file->refusal() != OpenedFile::Refusal::System && options.beforeRename && !options.beforeRename())
            return WriteResult::Cancelled;
        return failed(error, file->reason());
    }
    const std::optional<QByteArray> old = file->readAll(error);
    if (!old)
        return WriteResult::Failed;
    NewFile copy;
    if (!options.oldBytes) {
        const FileIdentity identity = file->status().identity.value_or(FileIdentity());
        copy = folder.newFile(0600, error, HeldFolder::Holds::OldBytes, identity);
        QString why;
        if (!copy.isOpen())
            return WriteResult::Failed;
        // The owner's alone by its mode; a list its folder gave it would still name others.
        copy.dropAccessList();
        if (!copy.write(*old, error) || !copy.nameAsOldBytesOf(identity, error))
            return WriteResult::Failed;
        if (!folder.sync(copy, &why))
            return failed(error, why);
    }
    if (options.beforeRename && !options.beforeRename())
        return WriteResult::Cancelled;
    QString reason;
    if (!file->overwrite(bytes, &reason))
        return failed(error, undone(*file, *old, copy, folder, options, reason));
    if (written)
        *written = file->status();
    return WriteResult::Written;
}

// A file made up by the program: named once whole and synced, never replacing anything. A
// copy gets who may read original, or fewer. Its bytes stay when only the folder's sync
// failed.
WriteResult makeNewFile(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode,
                        const OpenedFile *original, QString *error)
{
    if (!folder.isHeld() || name.isEmpty())
        return failed(error, QStringLiteral("No folder to write into"));
    NewFile file = folder.newFile(original ? 0600 : mode & 0777, error);
    if (!file.isOpen())
        return WriteResult::Failed;
    if (original) {
        const bool dropped = file.dropAccessList();
        unsigned copyMode = original->status().mode & 0666;
        const bool groupGiven = file.takeGroupOf(original->status());
        // Another group's members must not get the rights of the page's.
        if (!groupGiven)
            copyMode &= ~070u;
        const bool listed = original->accessList().has_value();
        // An access list's group entry speaks of the page's group, and its mask stands in the
        // group's bits: without that group, or without the list, the copy is its owner's alone.
        const bool ownerOnly = !dropped || (listed && !groupGiven);
        if (ownerOnly)
            copyMode &= 0600;
        if (!file.setMode(copyMode, error))
            return WriteResult::Failed;
        if (listed && !ownerOnly && !file.copyAccessListOf(*original) && !file.setMode(copyMode & 0600, error))
            return WriteResult::Failed;
    }
    if (!file.write(bytes, error) || !file.linkAs(name, error))
        return WriteResult::Failed;
    QString why;
    if (folder.sync(file, &why))
        return WriteResult::Written;
    setReason(error, why);
    return WriteResult::NotDurable;
}
} // namespace

WriteResult replaceInFolder(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                            const ReplaceOptions &options, QString *error, std::optional<NameStatus> *written)
{
    if (!folder.isHeld() || name.isEmpty())
        return failed(error, QStringLiteral("No folder to write into"));
    // The file to keep, if the name still holds it; whatever else has the name is replaced.
    OpenedFile opened;
    const OpenedFile *old = options.kept;
    if ((!old || !*old) && options.keep) {
        opened = folder.openFile(name, HeldFolder::Access::Read, options.keep);
        old = &opened;
    }
    if (old && !*old)
        old = nullptr;
    WriteWay way = old && old->status().links > 1 ? WriteWay::IntoTheFile : WriteWay::Rename;
    if (way == WriteWay::Rename) {
        NewFile file;
        switch (prepare(file, folder, options, old, error)) {
        case Replacement::Ready:
            return renameOver(file, folder, name, bytes, options, error, written);
        case Replacement::Failed:
            return WriteResult::Failed;
        case Replacement::KeepsNotWhoMayRead:
            way = WriteWay::IntoTheFile;
            break;
        }
    }
    return writeIntoTheFile(folder, name, bytes, options, error, written);
}

bool writeNewFileIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode,
                    QString *error)
{
    const WriteResult result = makeNewFile(folder, name, bytes, mode, nullptr, error);
    // A folder that failed to sync its entry holds a name no one can count on; only ours goes.
    if (result == WriteResult::NotDurable)
        if (const std::optional<NameStatus> there = folder.status(name); there && there->isFile)
            folder.remove(name);
    return result == WriteResult::Written;
}

WriteResult writeCopyIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                        const OpenedFile &original, QString *error)
{
    return makeNewFile(folder, name, bytes, 0600, &original, error);
}

namespace {
// Replaces the name fileName itself in its folder; a plain file there passes on its mode,
// narrowed as access says, and stays whose it is.
bool replaceName(const QString &fileName, const QByteArray &bytes, QString *error, FileAccess access)
{
    const QFileInfo info(fileName);
    const HeldFolder folder = HeldFolder::open(info.path(), error);
    if (!folder.isHeld())
        return false;
    // The mode of what has the name, never of what a link there leads to.
    ReplaceOptions options;
    if (const std::optional<NameStatus> there = folder.status(info.fileName()); there && there->isFile) {
        options.mode = there->mode & 0777;
        options.keep = there->identity;
    }
    if (access == FileAccess::OwnerOnly)
        options.mode = options.mode.value_or(0600) & 0700;
    return replaceInFolder(folder, info.fileName(), bytes, options, error) == WriteResult::Written;
}
} // namespace

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error, FileAccess access)
{
    // A link at the name is followed, once: its target gets the bytes.
    const QFileInfo info(fileName);
    QString target = fileName;
    if (info.isSymLink())
        target = info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath();
    return replaceName(target, bytes, error, access);
}

bool replaceNameAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    return replaceName(fileName, bytes, error, FileAccess::Default);
}

bool writeNewFile(const QString &fileName, const QByteArray &bytes, QString *error,
                  QFileDevice::Permissions permissions)
{
    const QFileInfo info(fileName);
    const HeldFolder folder = HeldFolder::open(info.path(), error);
    return folder.isHeld() && writeNewFileIn(folder, info.fileName(), bytes, modeBits(permissions), error);
}

SyncFileFunction setSyncFileFunction(SyncFileFunction sync) { return std::exchange(fileCalls().syncFile, sync); }

SyncFileFunction setSyncFolderFunction(SyncFileFunction sync) { return std::exchange(fileCalls().syncFolder, sync); }
