#pragma once
// Every step the program takes on a file relative to a folder it holds: holding the folder,
// looking at a name, opening and locking a plain file, making a new file, naming it, replacing
// and removing. A name is looked up in the held folder, whatever the folder's path leads to by
// then, and a link at the name is never followed; so another user who shares the folder's parent
// cannot turn a later step into a write elsewhere by renaming the folder or putting a link in its
// place.
//
// Two ways take the steps, one source file each, and the build picks one: by the folder's
// descriptor, one that needs no permission to list the folder (heldfolder_fd.cpp, the way of
// every build but one), or, for a system without calls relative to a descriptor, by path
// (heldfolder_path.cpp): there the folder is only its path and files have no identity, owner or
// group, and the answers are the best a path can give. Every step answers a Result.
#include "result.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// Set where folders are held by descriptor; the path-only build clears it.
#ifndef PELLORIN_PATH_ONLY_FILES
#define PELLORIN_HELD_FOLDERS 1
#endif

// A descriptor the program opened, closed when this goes; so no error path closes one by hand.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : m_fd(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Hands the descriptor over to a new owner.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes the descriptor held, keeping errno as it was, and holds fd instead.
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Which file something is, whatever names lead to it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// What a name in a folder holds, looked at without following a link at the name.
struct NameStatus {
    // None where the system gives files no identity.
    std::optional<FileIdentity> identity;
    // The mode bits (permissions with set-id and sticky bits); the link's own for a link.
    unsigned mode = 0;
    // None where files have no owner and group.
    std::optional<uint32_t> owner;
    std::optional<uint32_t> group;
    // How many names the file has.
    uint64_t links = 1;
    // When its bytes last changed, in milliseconds since the epoch; none where not known.
    std::optional<qint64> modified;
    bool isLink = false;
    bool isFile = false;
    // The name holds that file; where files have no identity, any plain file counts.
    bool holds(const NameStatus &file) const { return isFile && file.isFile && identity == file.identity; }
};

// True when the file belongs to the user the program runs as, or files have no owner here.
bool isOwnFile(const NameStatus &status);

// Mode bits (0777 at most) and Qt's permissions, each way.
unsigned modeBits(QFileDevice::Permissions permissions);
QFileDevice::Permissions permissionsOf(unsigned mode);

// A name the program makes up: prefix, eight random hexadecimal digits, suffix; of one short
// length whatever names lie around it, so it fits wherever they do.
QString madeUpName(const QString &prefix, const QString &suffix);

// The steps of a write that tests may stop a process at, to see what a crash there leaves.
enum class FileStep {
    // A new file exists, empty.
    Made,
    // Some of the bytes are written; more follow.
    Writing,
    // All of them are on the disk.
    Synced,
    // The new file has a name, or has taken the place of the old one.
    Named,
};

// The system's calls that tests stand in for, in both ways; each answers 0 (or, for a write,
// the bytes written), or -1 with errno set.
struct FileCalls {
    // Makes a written file's bytes durable (fdatasync).
    int (*syncFile)(int fd);
    // Makes a folder's entries durable (fsync of the folder).
    int (*syncFolder)(int fd);
    // Makes everything of the file system that holds fd durable (syncfs): what stands in for a
    // folder's sync where the folder may not be read.
    int (*syncFileSystem)(int fd);
    // A descriptor through which a held folder's entries can be read and synced, or -1: of the
    // folder held as fd, or of the folder at path where it is only its path.
    int (*openFolderForReading)(int fd, const char *path);
    // Gives an open file its mode bits (fchmod).
    int (*changeMode)(int fd, unsigned mode);
    // Gives an open file an owner and a group (fchown); kKeepId keeps the one it has.
    int (*changeOwner)(int fd, uint32_t owner, uint32_t group);
    // Gives an open file an extended attribute (fsetxattr), or takes one away (fremovexattr).
    int (*setAttribute)(int fd, const char *name, const void *value, size_t size);
    int (*removeAttribute)(int fd, const char *name);
    // Writes bytes at an offset of an open file (pwrite); the bytes written, or -1.
    long long (*writeAt)(int fd, const char *bytes, size_t size, long long offset);
    // Told of each step of a write; nothing by default.
    void (*step)(FileStep step);
    // Whether new files may be made without a name (O_TMPFILE, named through /proc).
    bool (*offersUnnamedFiles)();
    // How long a write waits for another program's write of the same file to end.
    std::chrono::milliseconds lockPatience;
};
FileCalls &fileCalls();
inline constexpr uint32_t kKeepId = ~uint32_t(0);

// The name of a copy of the old bytes of file, made beside it while the file itself is
// rewritten: short, of one length, and the same for the same file, so that whoever finds the
// file torn finds the copy.
QString oldBytesName(const FileIdentity &file);

class OpenedFile;
class NewFile;

class HeldFolder {
public:
    enum class Access { Read, ReadWrite };
    // What becomes of a folder on the way that is missing.
    enum class Missing { Make, Stop };
    // What a new file is to hold.
    enum class Holds { NewBytes, OldBytes };

    // Holds nothing.
    HeldFolder() = default;
    // The folder path leads to now, links on the way followed, as the user names it.
    static Result<HeldFolder> open(const QString &path);
    // The folder the absolute path leads to, each missing folder on the way made (or a failure
    // where one is missing, as missing says). A link on the way is followed only where no other
    // user could have put it there: a link owned by the user or root, in a folder owned by the
    // user or root that no one else may write (but for a sticky one); any other link is a
    // failure (Untrusted).
    static Result<HeldFolder> reach(const QString &absolutePath, Missing missing = Missing::Make);
    // The folder name holds in this one; a link there is never followed.
    Result<HeldFolder> enter(const QString &name) const;
    // The folder relativePath ("a/b") leads to inside this one, each step made first when
    // missing (or a failure, as missing says) and entered as enter() does.
    Result<HeldFolder> subfolder(const QString &relativePath, Missing missing = Missing::Make) const;
    ~HeldFolder();
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    bool isHeld() const { return !m_path.isEmpty(); }
    // The path the folder had when it was opened, with a final "/"; for messages.
    const QString &path() const { return m_path; }
    // Of the folder itself.
    std::optional<FileIdentity> identity() const { return m_identity; }
    std::optional<NameStatus> ownStatus() const;
    // What name holds now; nothing when nothing has it (or the folder is not held).
    std::optional<NameStatus> status(const QString &name) const;
    // Whether path leads to this folder now: false when it leads elsewhere or nowhere; a
    // failure when the path cannot be followed to its end (a folder on the way that may not be
    // searched).
    Result<bool> pathLeadsHere(const QString &path) const;
    // True when path leads to this folder now.
    bool isWherePathLeads(const QString &path) const { return pathLeadsHere(path).valueOr(false); }

    // The regular file name holds, opened without following a link at the name and without
    // waiting on a pipe; with only, only when it is that file (Changed else). A read-only file of
    // the user's own is opened for writing too: its owner's write bit is given for the opening
    // alone.
    Result<OpenedFile> openFile(const QString &name, Access access,
                                const std::optional<FileIdentity> &only = std::nullopt) const;
    // The whole regular file name holds, opened as openFile() does. mode (when given) receives
    // its mode.
    Result<QByteArray> read(const QString &name, const std::optional<FileIdentity> &only = std::nullopt,
                            unsigned *mode = nullptr) const;
    // A new empty file under name, made exclusively and open for reading and writing, with mode
    // narrowed by the file-creation mask; NameTaken when anything, a link included, has the name.
    Result<std::unique_ptr<QFile>> createFile(const QString &name, unsigned mode) const;
    // A file for new bytes, made with mode (narrowed by the file-creation mask), which no one
    // else can have opened: without a name where the system offers such files, else under a
    // temporary name of a short fixed length that says what it holds. It must not outlive the
    // folder. A file for old bytes is the copy of oldBytesOf: without such files it is made
    // under its own name (oldBytesName) straight away, an older copy of that file going.
    Result<NewFile> newFile(unsigned mode, Holds holds = Holds::NewBytes,
                            const std::optional<FileIdentity> &oldBytesOf = std::nullopt) const;

    // The names in the folder, but "." and ".."; none when it may not be read.
    QStringList names() const;
    // Removes what has name (a link itself, never its target); false when nothing was removed.
    bool remove(const QString &name) const;
    // Removes the empty folder name, never a link; with only, only while it is that folder.
    bool removeFolder(const QString &name, const std::optional<FileIdentity> &only) const;
    // Removes everything in the folder, folders below it included, never through a link.
    void removeContents() const;
    // Makes the folder's entries durable, made's name among them. A file system that cannot
    // sync a folder counts as done; a folder that may not be read is made durable with its
    // whole file system, through made.
    Result<void> sync(const NewFile &made) const;

private:
    QString m_path;
    Descriptor m_fd;
    std::optional<FileIdentity> m_identity;
};

// A regular file opened in a held folder.
class OpenedFile {
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile &&other) noexcept;
    OpenedFile &operator=(OpenedFile &&other) noexcept;
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    explicit operator bool() const { return m_file != nullptr; }
    QFile *file() const { return m_file.get(); }
    bool isWritable() const { return m_file && m_file->isWritable(); }
    // Of the file as it was opened.
    const NameStatus &status() const { return m_status; }
    // The whole file.
    Result<QByteArray> readAll() const;
    // The open file, kept beyond this object; for a file opened for reading.
    std::unique_ptr<QFile> take() { return std::move(m_file); }
    // An exclusive lock of the whole file (an open file description lock), which every other
    // writer that locks the file first waits for, held until the file is closed. Waits at most
    // patience for another's to end (Busy then). A file system that offers no locks counts as
    // done. A file opened for writing only.
    Result<void> lockExclusively(std::chrono::milliseconds patience) const;
    // Its access list as the system stores it; none when it has none.
    std::optional<QByteArray> accessList() const;
    // Makes the file itself hold exactly bytes, and syncs them: every name of the file shows
    // them. A file opened for writing only.
    Result<void> overwrite(const QByteArray &bytes) const;

private:
    friend class HeldFolder;
    std::unique_ptr<QFile> m_file;
    NameStatus m_status;
};

// A file being made in a held folder. It gets a name only when whole, and loses it again
// (or never gets one) when it is let go before it took its place.
class NewFile {
public:
    NewFile() = default;
    ~NewFile();
    NewFile(NewFile &&other) noexcept;
    NewFile &operator=(NewFile &&other) noexcept;
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool isOpen() const { return bool(m_fd); }
    // Takes away the access list it got from its folder's default one.
    Result<void> dropAccessList();
    // Gives it the owner and group of like, the file it is to replace, where they differ from
    // its own.
    Result<void> takeOwnerOf(const NameStatus &like);
    // Gives it the group of like where it differs from its own.
    Result<void> takeGroupOf(const NameStatus &like);
    // Gives it mode. Where the file system keeps no modes (or refuses them for a file just
    // made), it keeps the one that file system gives every file, and that counts as done.
    Result<void> setMode(unsigned mode);
    // Gives it the extended attributes of from (an access list among them).
    Result<void> copyAttributesOf(const OpenedFile &from);
    // Gives it the access list of from, when from has one.
    Result<void> copyAccessListOf(const OpenedFile &from);
    // Writes bytes, then syncs them once.
    Result<void> write(const QByteArray &bytes);
    std::optional<NameStatus> status() const;
    // Gives the whole file a temporary name of its own, of a short fixed length (nothing when it
    // has one).
    Result<void> nameTemporarily();
    // Puts it in place of whatever has name (a link itself is replaced, never followed).
    Result<void> replace(const QString &name);
    // Gives it name, never replacing anything that has the name, a dangling link included
    // (NameTaken then).
    Result<void> linkAs(const QString &name);
    // Gives the whole copy of the old bytes of file its name, oldBytesName(file), in place of an
    // older copy of the same file.
    Result<void> nameAsOldBytesOf(const FileIdentity &file);
    // Lets the file keep its name when this object goes; the name.
    QString leave();

private:
    friend class HeldFolder;
    // Takes name away in the folder, a link itself and never its target.
    void removeName(const QString &name) const;
    // The folder's descriptor, or its path where it is only its path; the folder outlives the
    // file.
    int m_at = -1;
    QString m_folderPath;
    Descriptor m_fd;
    // Its name, while it has one that goes with it.
    QString m_name;
    HeldFolder::Holds m_holds = HeldFolder::Holds::NewBytes;
};
