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

// The bytes into the file to keep itself, as a rename could not keep it whose it is. A synced
// copy of its old bytes lies beside it first, so that a crash half-way leaves them somewhere;
// it goes once the new bytes are synced.
WriteResult writeIntoTheFile(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                             const ReplaceOptions &options, QString *error, std::optional<NameStatus> *written)
{
    const OpenedFile file = folder.openFile(name, HeldFolder::Access::ReadWrite, options.keep);
    if (!file) {
        // What has the name is no longer the file: the last check decides about that.
        if (file.refusal() != OpenedFile::Refusal::System && options.beforeRename && !options.beforeRename())
            return WriteResult::Cancelled;
        return failed(error, file.reason());
    }
    const std::optional<QByteArray> old = file.readAll(error);
    if (!old)
        return WriteResult::Failed;
    NewFile copy = options.oldBytesCopied ? NewFile() : folder.newFile(0600, error);
    if (!options.oldBytesCopied) {
        QString why;
        if (!copy.isOpen() || !copy.write(*old, error) || !copy.nameTemporarily(error))
            return WriteResult::Failed;
        if (!folder.sync(&why))
            return failed(error, why);
    }
    if (options.beforeRename && !options.beforeRename())
        return WriteResult::Cancelled;
    QString reason;
    if (!file.overwrite(bytes, &reason)) {
        // The old bytes back; where that fails too, their copy stays and says where they are.
        if (!file.overwrite(*old) && copy.isOpen())
            reason += QStringLiteral("; the old bytes are in ") + folder.path() + copy.leave();
        return failed(error, reason);
    }
    if (written)
        *written = file.status();
    return WriteResult::Written;
}

// The bytes in a new file renamed over the name; nothing when the new file cannot be given what
// keeps old whose it is.
std::optional<WriteResult> renameOver(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                                      const ReplaceOptions &options, const OpenedFile &old, QString *error,
                                      std::optional<NameStatus> *written)
{
    // As narrow as the owner's alone until it has its mode, so that no one can open it in
    // between.
    NewFile file = folder.newFile(options.mode ? 0600 : 0666, error);
    // A folder that takes no new file may still hold a file one may write.
    if (!file.isOpen())
        return old ? std::nullopt : std::optional(WriteResult::Failed);
    if (old && !file.takeOwnerOf(old.status()))
        return std::nullopt;
    if (options.mode && !file.setMode(*options.mode & 0777, error))
        return WriteResult::Failed;
    if (old && !file.copyAttributesOf(old))
        return std::nullopt;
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
    if (!folder.sync(&why)) {
        setReason(error, why);
        return WriteResult::NotDurable;
    }
    return WriteResult::Written;
}
} // namespace

WriteResult replaceInFolder(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                            const ReplaceOptions &options, QString *error, std::optional<NameStatus> *written)
{
    if (!folder.isHeld() || name.isEmpty())
        return failed(error, QStringLiteral("No folder to write into"));
    // The file to keep, if the name still holds it; whatever else has the name is replaced.
    const OpenedFile old = options.keep ? folder.openFile(name, HeldFolder::Access::Read, options.keep) : OpenedFile();
    if (!old || old.status().links == 1)
        if (const std::optional<WriteResult> result = renameOver(folder, name, bytes, options, old, error, written))
            return *result;
    return writeIntoTheFile(folder, name, bytes, options, error, written);
}

bool writeNewFileIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode,
                    QString *error)
{
    if (!folder.isHeld() || name.isEmpty()) {
        setReason(error, QStringLiteral("No folder to write into"));
        return false;
    }
    NewFile file = folder.newFile(mode & 0777, error);
    if (!file.isOpen() || !file.write(bytes, error))
        return false;
    const std::optional<NameStatus> made = file.status();
    if (!file.linkAs(name, error))
        return false;
    QString why;
    if (folder.sync(&why))
        return true;
    setReason(error, why);
    // A folder that failed to sync its entry holds a name no one can count on; only ours goes.
    if (const std::optional<NameStatus> there = folder.status(name); there && made && there->holds(*made))
        folder.remove(name);
    return false;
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
