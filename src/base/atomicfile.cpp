// Every write of a whole file that lasts: new bytes in a new file named only when whole and
// synced, the rename that keeps who may read the file or else a write into the file itself, the
// folder's sync.
#include "atomicfile.h"

#include <QFileInfo>

#include <utility>

namespace {
// The failure of a folder's sync after a new file took its name: the bytes are in place.
Failure notDurable(const Failure &synced) { return Failure{Failure::Kind::NotDurable, synced.code, synced.text}; }

// A new file in folder for the bytes of the name, given old's owner, group, mode and attributes
// (an access list its folder gave it goes, unless old has one): Rename when it has all that keeps
// old whose it is, IntoTheFile when only a write into old keeps it, or the failure.
Result<WriteWay> prepare(NewFile &file, const HeldFolder &folder, const ReplaceOptions &options, const OpenedFile *old)
{
    // As narrow as the owner's alone until it has its mode, so that no one can open it in
    // between.
    Result<NewFile> made = folder.newFile(options.mode ? 0600 : 0666);
    // A folder that takes no new file may still hold a file one may write.
    if (!made)
        return old ? Result<WriteWay>(WriteWay::IntoTheFile) : made.error();
    file = std::move(made).value();
    if (old && (!file.dropAccessList() || !file.takeOwnerOf(old->status())))
        return WriteWay::IntoTheFile;
    if (options.mode)
        if (Result<void> moded = file.setMode(*options.mode & 0777); !moded)
            return moded.error();
    if (old && !file.copyAttributesOf(*old))
        return WriteWay::IntoTheFile;
    return WriteWay::Rename;
}

// The bytes in the prepared new file, renamed over the name.
Result<NameStatus> renameOver(NewFile &file, const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                              const ReplaceOptions &options)
{
    if (Result<void> written = file.write(bytes); !written)
        return written.error();
    if (Result<void> named = file.nameTemporarily(); !named)
        return named.error();
    if (options.beforeRename && !options.beforeRename())
        return Failure::refused(Failure::Kind::Changed);
    const std::optional<NameStatus> made = file.status();
    if (Result<void> replaced = file.replace(name); !replaced)
        return replaced.error();
    if (Result<void> synced = folder.sync(file); !synced)
        return notDurable(synced.error());
    return made.value_or(NameStatus());
}

// After a failed write into file, its old bytes back, or else those of their copy elsewhere;
// the failure to answer then. Where neither can be written, the copy beside the file stays and
// the failure names the whole copy.
Failure undone(const OpenedFile &file, const QByteArray &old, NewFile &copy, const HeldFolder &folder,
               const ReplaceOptions &options, const Failure &failure)
{
    if (file.overwrite(old))
        return failure;
    if (options.oldBytes)
        if (const Result<QByteArray> copied = options.oldBytes->folder.read(options.oldBytes->name);
            copied && file.overwrite(*copied))
            return failure;
    const QString whole = options.oldBytes ? options.oldBytes->path() : folder.path() + copy.leave();
    return Failure{
        Failure::Kind::Damaged, failure.code,
        QStringLiteral("%1. The file is damaged: its old bytes are whole in \"%2\"").arg(failure.text, whole)};
}

// The bytes into the file to keep itself, as a rename could not keep it whose it is. A synced
// copy of its old bytes lies beside it first, so that a crash half-way leaves them somewhere;
// it goes once the new bytes are synced.
Result<NameStatus> writeIntoTheFile(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                                    const ReplaceOptions &options)
{
    Result<OpenedFile> opened = Failure::refused(Failure::Kind::NoFolder);
    const OpenedFile *file = options.kept;
    if (!file || !file->isWritable()) {
        opened = folder.openFile(name, HeldFolder::Access::ReadWrite, options.keep);
        if (!opened) {
            // What has the name is no longer the file: the last check decides about that.
            if (!opened.error().is(Failure::Kind::System) && options.beforeRename && !options.beforeRename())
                return Failure::refused(Failure::Kind::Changed);
            return opened.error();
        }
        file = &opened.value();
    }
    const Result<QByteArray> old = file->readAll();
    if (!old)
        return old.error();
    NewFile copy;
    if (!options.oldBytes) {
        const FileIdentity identity = file->status().identity.value_or(FileIdentity());
        Result<NewFile> made = folder.newFile(0600, HeldFolder::Holds::OldBytes, identity);
        if (!made)
            return made.error();
        copy = std::move(made).value();
        // The owner's alone by its mode; a list its folder gave it would still name others.
        (void)copy.dropAccessList();
        if (Result<void> written = copy.write(*old); !written)
            return written.error();
        if (Result<void> named = copy.nameAsOldBytesOf(identity); !named)
            return named.error();
        if (Result<void> synced = folder.sync(copy); !synced)
            return synced.error();
    }
    if (options.beforeRename && !options.beforeRename())
        return Failure::refused(Failure::Kind::Changed);
    if (const Result<void> written = file->overwrite(bytes); !written)
        return undone(*file, *old, copy, folder, options, written.error());
    return file->status();
}

// A file made up by the program: named once whole and synced, never replacing anything. A
// copy gets who may read original, or fewer. Its bytes stay when only the folder's sync
// failed.
Result<void> makeNewFile(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode,
                         const OpenedFile *original)
{
    if (!folder.isHeld() || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    Result<NewFile> made = folder.newFile(original ? 0600 : mode & 0777);
    if (!made)
        return made.error();
    NewFile &file = made.value();
    if (original) {
        const bool dropped = bool(file.dropAccessList());
        unsigned copyMode = original->status().mode & 0666;
        const bool groupGiven = bool(file.takeGroupOf(original->status()));
        // Another group's members must not get the rights of the page's.
        if (!groupGiven)
            copyMode &= ~070u;
        const bool listed = original->accessList().has_value();
        // An access list's group entry speaks of the page's group, and its mask stands in the
        // group's bits: without that group, or without the list, the copy is its owner's alone.
        const bool ownerOnly = !dropped || (listed && !groupGiven);
        if (ownerOnly)
            copyMode &= 0600;
        if (Result<void> moded = file.setMode(copyMode); !moded)
            return moded;
        if (listed && !ownerOnly && !file.copyAccessListOf(*original))
            if (Result<void> moded = file.setMode(copyMode & 0600); !moded)
                return moded;
    }
    if (Result<void> written = file.write(bytes); !written)
        return written;
    if (Result<void> named = file.linkAs(name); !named)
        return named;
    if (Result<void> synced = folder.sync(file); !synced)
        return notDurable(synced.error());
    return {};
}

// Replaces the name fileName itself in its folder; a plain file there passes on its mode,
// narrowed as access says, and stays whose it is.
Result<void> replaceName(const QString &fileName, const QByteArray &bytes, FileAccess access)
{
    const QFileInfo info(fileName);
    const Result<HeldFolder> folder = HeldFolder::open(info.path());
    if (!folder)
        return folder.error();
    // The mode of what has the name, never of what a link there leads to.
    ReplaceOptions options;
    if (const std::optional<NameStatus> there = folder->status(info.fileName()); there && there->isFile) {
        options.mode = there->mode & 0777;
        options.keep = there->identity;
    }
    if (access == FileAccess::OwnerOnly)
        options.mode = options.mode.value_or(0600) & 0700;
    if (const Result<NameStatus> written = replaceInFolder(*folder, info.fileName(), bytes, options); !written)
        return written.error();
    return {};
}
} // namespace

Result<NameStatus> replaceInFolder(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                                   const ReplaceOptions &options)
{
    if (!folder.isHeld() || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    // The file to keep, if the name still holds it; whatever else has the name is replaced.
    Result<OpenedFile> opened = Failure::refused(Failure::Kind::NoFolder);
    const OpenedFile *old = options.kept;
    if (!old && options.keep) {
        opened = folder.openFile(name, HeldFolder::Access::Read, options.keep);
        if (opened)
            old = &opened.value();
    }
    // A file with other names is written itself; any other, by a new file where that can keep
    // whose it is.
    if (!old || old->status().links <= 1) {
        NewFile file;
        const Result<WriteWay> way = prepare(file, folder, options, old);
        if (!way)
            return way.error();
        if (*way == WriteWay::Rename)
            return renameOver(file, folder, name, bytes, options);
    }
    return writeIntoTheFile(folder, name, bytes, options);
}

Result<void> writeNewFileIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes, unsigned mode)
{
    Result<void> made = makeNewFile(folder, name, bytes, mode, nullptr);
    // A folder that failed to sync its entry holds a name no one can count on; only ours goes.
    if (!made && made.error().is(Failure::Kind::NotDurable))
        if (const std::optional<NameStatus> there = folder.status(name); there && there->isFile)
            folder.remove(name);
    return made;
}

Result<void> writeCopyIn(const HeldFolder &folder, const QString &name, const QByteArray &bytes,
                         const OpenedFile &original)
{
    return makeNewFile(folder, name, bytes, 0600, &original);
}

QString followingLink(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // A link that leads nowhere is no way to a file: the name itself is what there is.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

Result<void> writeFileAtomically(const QString &fileName, const QByteArray &bytes, FileAccess access)
{
    return replaceName(followingLink(fileName), bytes, access);
}

Result<void> replaceNameAtomically(const QString &fileName, const QByteArray &bytes)
{
    return replaceName(fileName, bytes, FileAccess::Default);
}

Result<void> writeNewFile(const QString &fileName, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    const QFileInfo info(fileName);
    const Result<HeldFolder> folder = HeldFolder::open(info.path());
    if (!folder)
        return folder.error();
    return writeNewFileIn(*folder, info.fileName(), bytes, modeBits(permissions));
}
