#pragma once
// Every step the program takes on a file relative to a folder it holds: holding the folder,
// looking at a name, opening a plain file, making a new file, naming it, replacing and removing.
// A name is looked up in the held folder, whatever the folder's path leads to by then, and a
// link at the name is never followed; so another user who shares the folder's parent cannot
// turn a later step into a write elsewhere by renaming the folder or putting a link in its
// place.
//
// On Linux every step goes through the folder's descriptor, one that needs no permission to
// list the folder. Elsewhere the folder is only its path and files have no identity; the
// answers are then the best a path can give.
#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// Set where folders are held by descriptor; a build may clear it to try the path-only way.
#if defined(__linux__) && !defined(PELLORIN_PATH_ONLY_FILES)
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

// The reason given when a new file's name is taken already.
extern const QString kNameTaken;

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

// The system's calls that tests stand in for; each answers 0 (or, for a write, the bytes
// written), or -1 with errno set.
struct FileCalls {
    // Makes a written file's bytes durable (fdatasync).
    int (*syncFile)(int fd);
    // Makes a folder's entries durable (fsync of the folder).
    int (*syncFolder)(int fd);
    // Makes everything of the file system that holds fd durable (syncfs): what stands in for a
    // folder's sync where the folder may not be read.
    int (*syncFileSystem)(int fd);
    // A descriptor of the held folder fd through which its entries can be read and synced
    // (openat of "."), or -1.
    int (*openFolderForReading)(int fd);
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
// Whether name is one the program gives its own files beside a page (new or old bytes).
bool isLeftoverName(const QString &name);

class OpenedFile;
class NewFile;

class HeldFolder {
public:
    enum class Access { Read, ReadWrite };

    // Holds nothing.
    HeldFolder() = default;
    // The folder path leads to now, links on the way followed, as the user names it; nothing
    // held (and error given the reason) when it is no folder or cannot be opened.
    static HeldFolder open(const QString &path, QString *error = nullptr);
    // The folder the absolute path leads to, each missing folder on the way made (or none held
    // where one is missing, as missing says). A link on the
    // way is followed only where no other user could have put it there: a link owned by the
    // user or root, in a folder owned by the user or root that no one else may write (but for
    // a sticky one); any other link makes the answer nothing.
    // What becomes of a folder on the way that is missing.
    enum class Missing { Make, Stop };
    static HeldFolder reach(const QString &absolutePath, QString *error = nullptr, Missing missing = Missing::Make);
    // The folder name holds in this one; a link there is never followed, so it makes the
    // answer nothing.
    HeldFolder enter(const QString &name, QString *error = nullptr) const;
    // The folder relativePath ("a/b") leads to inside this one, each step made first when
    // missing (or none held, as missing says) and entered as enter() does.
    HeldFolder subfolder(const QString &relativePath, QString *error = nullptr, Missing missing = Missing::Make) const;
    ~HeldFolder();
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    bool isHeld() const { return !m_path.isEmpty(); }
    // The path the folder had when it was opened, with a final "/"; for messages.
    const QString &path() const { return m_path; }
    // -1 where the folder is only its path.
    int descriptor() const { return m_fd.get(); }
    // Of the folder itself.
    std::optional<FileIdentity> identity() const { return m_identity; }
    std::optional<NameStatus> ownStatus() const;
    // What name holds now; nothing when nothing has it (or the folder is not held).
    std::optional<NameStatus> status(const QString &name) const;
    // Whether path leads to this folder now: false when it leads elsewhere or nowhere;
    // nothing, with error given the reason, when the path cannot be followed to its end (a
    // folder on the way that may not be searched).
    std::optional<bool> pathLeadsHere(const QString &path, QString *error = nullptr) const;
    // True when path leads to this folder now.
    bool isWherePathLeads(const QString &path) const { return pathLeadsHere(path).value_or(false); }

    // The regular file name holds, opened without following a link at the name and without
    // waiting on a pipe; with only, only when it is that file. A read-only file of the user's
    // own is opened for writing too: its owner's write bit is given for the opening alone.
    OpenedFile openFile(const QString &name, Access access,
                        const std::optional<FileIdentity> &only = std::nullopt) const;
    // The whole regular file name holds, opened as openFile() does. mode (when given)
    // receives its mode; error (when given) why there is nothing.
    std::optional<QByteArray> read(const QString &name, const std::optional<FileIdentity> &only = std::nullopt,
                                   unsigned *mode = nullptr, QString *error = nullptr) const;
    // A new empty file under name, made exclusively and open for reading and writing, with mode
    // narrowed by the file-creation mask; none, with error given the reason, when it cannot
    // be (kNameTaken when anything, a link included, has the name).
    std::unique_ptr<QFile> createFile(const QString &name, unsigned mode, QString *error = nullptr) const;
    // What a new file is to hold.
    enum class Holds { NewBytes, OldBytes };
    // A file for new bytes, made with mode (narrowed by the file-creation mask), which no one
    // else can have opened: without a name where the system offers such files, else under a
    // temporary name of a short fixed length that says what it holds. It must not outlive the
    // folder. A file for old bytes is the copy of oldBytesOf: without such files it is made
    // under its own name (oldBytesName) straight away, an older copy of that file going.
    NewFile newFile(unsigned mode, QString *error = nullptr, Holds holds = Holds::NewBytes,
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
    // whole file system, through made. False, with error given the reason, on a real failure.
    bool sync(const NewFile &made, QString *error = nullptr) const;

private:
    QString m_path;
    Descriptor m_fd;
    std::optional<FileIdentity> m_identity;
};

// A regular file opened in a held folder, or why it could not be.
class OpenedFile {
public:
    enum class Refusal {
        None,
        // A link has the name.
        Link,
        // Something else than a regular file has it.
        NotPlain,
        // Another file than the one asked for has it.
        Another,
        // The system's reason.
        System,
    };
    // How a lock of the file ended.
    enum class Lock {
        // Held until the file is closed.
        Held,
        // Another open file holds one, and held it as long as the program waited.
        Busy,
        // The file system offers no locks, or not for this file.
        NotOffered,
    };
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile &&other) noexcept;
    OpenedFile &operator=(OpenedFile &&other) noexcept;
    OpenedFile(const OpenedFile &) = delete;
    OpenedFile &operator=(const OpenedFile &) = delete;

    explicit operator bool() const { return m_file != nullptr; }
    QFile *file() const { return m_file.get(); }
    // Of the file opened, or of what refused.
    const NameStatus &status() const { return m_status; }
    Refusal refusal() const { return m_refusal; }
    // Why it could not be opened, in words.
    const QString &reason() const { return m_reason; }
    // The whole file.
    std::optional<QByteArray> readAll(QString *error = nullptr) const;
    // The open file, kept beyond this object; for a file opened for reading.
    std::unique_ptr<QFile> take() { return std::move(m_file); }
    // An exclusive lock of the whole file (an open file description lock), which every other
    // writer that locks the file first waits for. Waits at most patience for another's to end.
    // A file opened for writing only.
    Lock lockExclusively(std::chrono::milliseconds patience) const;
    // Its access list as the system stores it; none when it has none.
    std::optional<QByteArray> accessList() const;
    // Makes the file itself hold exactly bytes, and syncs them: every name of the file shows
    // them. A file opened for writing only.
    bool overwrite(const QByteArray &bytes, QString *error = nullptr) const;

private:
    friend class HeldFolder;
    std::unique_ptr<QFile> m_file;
    NameStatus m_status;
    Refusal m_refusal = Refusal::None;
    QString m_reason;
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

    bool isOpen() const { return m_fd || m_file != nullptr; }
    // Takes away the access list it got from its folder's default one; true when it has none
    // now.
    bool dropAccessList();
    // Gives it the owner and group of like, the file it is to replace, where they differ from
    // its own; false when the system refuses.
    bool takeOwnerOf(const NameStatus &like);
    // Gives it the group of like where it differs from its own; false when the system refuses.
    bool takeGroupOf(const NameStatus &like);
    // Gives it mode. Where the file system keeps no modes (or refuses them for a file just
    // made), it keeps the one that file system gives every file, and that counts as done.
    bool setMode(unsigned mode, QString *error = nullptr);
    // Gives it the extended attributes of from (an access list among them); false when one of
    // them cannot be given.
    bool copyAttributesOf(const OpenedFile &from);
    // Gives it the access list of from, when from has one; false when it cannot be given.
    bool copyAccessListOf(const OpenedFile &from);
    // Writes bytes, then syncs them once.
    bool write(const QByteArray &bytes, QString *error = nullptr);
    std::optional<NameStatus> status() const;
    // Gives the whole file a temporary name of its own, of a short fixed length (nothing when it
    // has one).
    bool nameTemporarily(QString *error = nullptr);
    // Puts it in place of whatever has name (a link itself is replaced, never followed).
    bool replace(const QString &name, QString *error = nullptr);
    // Gives it name, never replacing anything that has the name (kNameTaken then).
    bool linkAs(const QString &name, QString *error = nullptr);
    // Gives the whole copy of the old bytes of file its name, oldBytesName(file), in place of an
    // older copy of the same file.
    bool nameAsOldBytesOf(const FileIdentity &file, QString *error = nullptr);
    // Lets the file keep its name when this object goes; the name.
    QString leave();

private:
    friend class HeldFolder;
    // The folder's descriptor, or its path where it is only its path; the folder outlives the
    // file.
    int m_at = -1;
    QString m_folderPath;
    Descriptor m_fd;
    // Where files are written by path.
    std::unique_ptr<QFile> m_file;
    // Its name, while it has one that goes with it.
    QString m_name;
    HeldFolder::Holds m_holds = HeldFolder::Holds::NewBytes;
};
