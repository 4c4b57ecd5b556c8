// Every step on a file relative to a held folder: holding it, looking at a name, opening, making,
// naming, replacing and removing files, never through a link.
#include "heldfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef PELLORIN_HELD_FOLDERS
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>
#else
#include <filesystem>
#if defined(Q_OS_WIN)
#include <io.h>
#elif defined(Q_OS_UNIX)
#include <unistd.h>
#endif
#endif

const QString kNameTaken = QStringLiteral("A file or link of that name exists already");

namespace {
QString withSlash(const QString &path) { return path.endsWith(u'/') ? path : path + u'/'; }

void setReason(QString *error, const QString &reason)
{
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("Unknown error") : reason;
}

const QString kALink = QStringLiteral("It is a link");
const QString kNotPlain = QStringLiteral("It is not a plain file");
const QString kAnother = QStringLiteral("It has been changed by another program");

// Names for the program's files beside others: short and of one length whatever the names
// around them, so they fit wherever those do, plainly no page, and saying what they hold.
QString leftoverName(quint32 number, HeldFolder::Holds holds)
{
    return QStringLiteral("pellorin-%1.%2")
        .arg(number, 8, 16, QLatin1Char('0'))
        .arg(holds == HeldFolder::Holds::OldBytes ? QStringLiteral("old") : QStringLiteral("new"));
}

QString temporaryName(HeldFolder::Holds holds = HeldFolder::Holds::NewBytes)
{
    return leftoverName(QRandomGenerator::global()->generate(), holds);
}

void tell(FileStep step)
{
    if (fileCalls().step)
        fileCalls().step(step);
}

#ifdef PELLORIN_HELD_FOLDERS
int changeModeOf(int fd, unsigned mode) { return ::fchmod(fd, mode_t(mode)); }
int changeOwnerOf(int fd, uint32_t owner, uint32_t group) { return ::fchown(fd, uid_t(owner), gid_t(group)); }
int setAttributeOf(int fd, const char *name, const void *value, size_t size)
{
    return ::fsetxattr(fd, name, value, size, 0);
}
int removeAttributeOf(int fd, const char *name) { return ::fremovexattr(fd, name); }
long long writeAtOf(int fd, const char *bytes, size_t size, long long offset)
{
    return ::pwrite(fd, bytes, size, off_t(offset));
}
int openFolderForReadingOf(int fd) { return ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

QByteArray encoded(const QString &name) { return QFile::encodeName(name); }

QString reasonOf(int error) { return qt_error_string(error); }

FileIdentity identityOf(const struct stat &st) { return FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

NameStatus statusOf(const struct stat &st)
{
    NameStatus status;
    status.identity = identityOf(st);
    status.mode = unsigned(st.st_mode & 07777);
    status.owner = uint32_t(st.st_uid);
    status.group = uint32_t(st.st_gid);
    status.links = uint64_t(st.st_nlink);
    status.modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    status.isLink = S_ISLNK(st.st_mode);
    status.isFile = S_ISREG(st.st_mode);
    return status;
}

std::optional<NameStatus> statusOfOpen(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return statusOf(st);
}

// The path through which an unnamed file is given a name.
QByteArray procPath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// Files without a name can be named only through /proc.
bool unnamedFilesWork()
{
    static const bool work = ::access("/proc/self/fd", X_OK) == 0;
    return work;
}

// A folder's sync that the file system answers so cannot sync folders; PostgreSQL's durable
// rename takes the same answers for done.
bool cannotSyncFolders(int error)
{
    return error == EINVAL || error == EBADF || error == ENOTSUP || error == EOPNOTSUPP;
}

// A file system that keeps no modes refuses them so, also for a file just made.
bool keepsNoModes(int error) { return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM; }

// A file system without extended attributes, or without this one.
bool noSuchAttribute(int error)
{
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

const char *const kAccessList = "system.posix_acl_access";

// Writes bytes at the start of fd; the steps between pieces are told, so that a test can stop
// the program half-way.
bool writeAllAt(int fd, const QByteArray &bytes)
{
    constexpr qsizetype kPiece = 1 << 20;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype piece = std::min(kPiece, bytes.size() - done);
        const long long written = fileCalls().writeAt(fd, bytes.constData() + done, size_t(piece), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += qsizetype(written);
        if (done < bytes.size())
            tell(FileStep::Writing);
    }
    return true;
}

// Makes the bytes written to fd durable.
bool syncFile(int fd, QString *error)
{
    if (fileCalls().syncFile(fd) != 0) {
        setReason(error, reasonOf(errno));
        return false;
    }
    tell(FileStep::Synced);
    return true;
}

// A descriptor of the same folder through which its entries can be listed and synced; none
// (errno set) when it may not be read.
Descriptor readableFolder(int fd) { return Descriptor(fileCalls().openFolderForReading(fd)); }

// One attribute of fd: its value, or none (errno set).
std::optional<QByteArray> attributeOf(int fd, const char *name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t length = ::fgetxattr(fd, name, nullptr, 0);
        if (length < 0)
            return std::nullopt;
        QByteArray value(qsizetype(length), Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(fd, name, value.data(), size_t(value.size()));
        if (got >= 0) {
            value.truncate(qsizetype(got));
            return value;
        }
        // Grown in between: asked again.
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// Only a file's owner or root may change a folder's entries that someone else than they put
// there: a link in such a folder is the owner's or root's word. Anyone else who may write the
// folder (but in a sticky one, where each removes only their own entries) could have put it.
bool trustworthyLink(const NameStatus &link, const NameStatus &folder)
{
    const uint32_t user = uint32_t(::geteuid());
    const auto ownedByUs = [user](const NameStatus &s) { return s.owner == user || s.owner == 0u; };
    const bool othersMayWrite = (folder.mode & (S_IWGRP | S_IWOTH)) != 0 && (folder.mode & S_ISVTX) == 0;
    return ownedByUs(link) && ownedByUs(folder) && !othersMayWrite;
}
#else
int changeModeOf(int, unsigned) { return 0; }
int changeOwnerOf(int, uint32_t, uint32_t) { return 0; }
int setAttributeOf(int, const char *, const void *, size_t) { return 0; }
int removeAttributeOf(int, const char *) { return 0; }
long long writeAtOf(int, const char *, size_t size, long long) { return static_cast<long long>(size); }
int openFolderForReadingOf(int) { return -1; }
bool unnamedFilesWork() { return false; }
#endif

FileCalls g_calls{
#ifdef PELLORIN_HELD_FOLDERS
    ::fdatasync,
    ::fsync,
    ::syncfs,
#else
    // The writes of the path-only way flush through Qt, which syncs on its own where it can.
    [](int) { return 0; },
    [](int) { return 0; },
    [](int) { return 0; },
#endif
    openFolderForReadingOf,
    changeModeOf,
    changeOwnerOf,
    setAttributeOf,
    removeAttributeOf,
    writeAtOf,
    nullptr,
    unnamedFilesWork,
    std::chrono::seconds(10)};
} // namespace

FileCalls &fileCalls() { return g_calls; }

QString oldBytesName(const FileIdentity &file)
{
    // The same for the same file, so that a torn file's copy is found again; files in one folder
    // share a device, and their inode numbers differ in their lower half.
    return leftoverName(quint32(file.inode ^ (file.inode >> 32)), HeldFolder::Holds::OldBytes);
}

bool isLeftoverName(const QString &name)
{
    static const QRegularExpression leftover(QStringLiteral("^pellorin-[0-9a-f]{8}\\.(new|old)$"));
    return leftover.match(name).hasMatch();
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

void Descriptor::reset(int fd)
{
#ifdef PELLORIN_HELD_FOLDERS
    if (m_fd >= 0) {
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
#endif
    m_fd = fd;
}

#ifdef PELLORIN_HELD_FOLDERS

bool isOwnFile(const NameStatus &status) { return !status.owner || *status.owner == uint32_t(::geteuid()); }

HeldFolder HeldFolder::open(const QString &path, QString *error)
{
    HeldFolder folder;
    const QString name = path.isEmpty() ? QStringLiteral(".") : path;
    // A descriptor that needs no permission to list the folder: a folder one may only enter and
    // write still serves.
    Descriptor fd(::open(encoded(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        setReason(error, reasonOf(errno));
        return folder;
    }
    folder.m_identity = statusOfOpen(fd.get()).value_or(NameStatus()).identity;
    folder.m_fd = std::move(fd);
    folder.m_path = withSlash(name);
    return folder;
}

HeldFolder HeldFolder::reach(const QString &absolutePath, QString *error, Missing missing)
{
    if (!QDir::isAbsolutePath(absolutePath)) {
        setReason(error, QStringLiteral("No absolute path"));
        return HeldFolder();
    }
    // The folders reached so far, "/" first: a ".." goes back to the one before.
    std::vector<HeldFolder> trail;
    trail.push_back(open(QStringLiteral("/"), error));
    std::deque<QString> rest;
    for (const QString &name : absolutePath.split(u'/', Qt::SkipEmptyParts))
        rest.push_back(name);
    int links = 0;
    while (!rest.empty() && trail.back().isHeld()) {
        const QString name = rest.front();
        rest.pop_front();
        if (name == u".")
            continue;
        if (name == u"..") {
            if (trail.size() > 1)
                trail.pop_back();
            continue;
        }
        const HeldFolder &here = trail.back();
        std::optional<NameStatus> there = here.status(name);
        if (!there && missing == Missing::Make) {
            if (::mkdirat(here.m_fd.get(), encoded(name).constData(), 0777) != 0 && errno != EEXIST) {
                setReason(error, reasonOf(errno));
                return HeldFolder();
            }
            there = here.status(name);
        }
        if (there && there->isLink) {
            const std::optional<NameStatus> folder = here.ownStatus();
            if (!folder || !trustworthyLink(*there, *folder)) {
                setReason(
                    error,
                    QStringLiteral("\"%1\" is a link that another user could have put there").arg(here.path() + name));
                return HeldFolder();
            }
            if (++links > 40) {
                setReason(error, reasonOf(ELOOP));
                return HeldFolder();
            }
            char target[4096];
            const ssize_t length = ::readlinkat(here.m_fd.get(), encoded(name).constData(), target, sizeof target - 1);
            if (length < 0) {
                setReason(error, reasonOf(errno));
                return HeldFolder();
            }
            const QString leadsTo = QFile::decodeName(QByteArray(target, length));
            if (leadsTo.startsWith(u'/'))
                trail.resize(1);
            const QStringList steps = leadsTo.split(u'/', Qt::SkipEmptyParts);
            rest.insert(rest.begin(), steps.begin(), steps.end());
            continue;
        }
        // Entered without following a link, so a link put at the name since it was looked at
        // stops the way.
        HeldFolder next = here.enter(name, error);
        if (!next.isHeld())
            return HeldFolder();
        trail.push_back(std::move(next));
    }
    if (!trail.back().isHeld())
        return HeldFolder();
    HeldFolder reached = std::move(trail.back());
    // Named as the user named it, for messages and the backup's path.
    reached.m_path = withSlash(absolutePath);
    return reached;
}

HeldFolder HeldFolder::enter(const QString &name, QString *error) const
{
    HeldFolder folder;
    if (!isHeld() || name.isEmpty()) {
        setReason(error, QStringLiteral("No folder"));
        return folder;
    }
    Descriptor fd(::openat(m_fd.get(), encoded(name).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int reason = errno;
    const std::optional<NameStatus> status = fd ? statusOfOpen(fd.get()) : std::nullopt;
    // With O_PATH a link itself could be opened; only a folder is entered.
    if (!status || status->isLink) {
        setReason(error, reasonOf(fd ? ENOTDIR : reason));
        return folder;
    }
    folder.m_fd = std::move(fd);
    folder.m_path = withSlash(m_path + name);
    folder.m_identity = status->identity;
    return folder;
}

HeldFolder HeldFolder::subfolder(const QString &relativePath, QString *error, Missing missing) const
{
    if (!isHeld()) {
        setReason(error, QStringLiteral("No folder"));
        return HeldFolder();
    }
    HeldFolder current;
    // The copy is this very folder, not what its path leads to by now.
    current.m_fd.reset(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!current.m_fd) {
        setReason(error, reasonOf(errno));
        return HeldFolder();
    }
    current.m_path = m_path;
    current.m_identity = m_identity;
    for (const QString &step : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        if (missing == Missing::Make && ::mkdirat(current.m_fd.get(), encoded(step).constData(), 0777) != 0 &&
            errno != EEXIST) {
            setReason(error, reasonOf(errno));
            return HeldFolder();
        }
        current = current.enter(step, error);
        if (!current.isHeld())
            return current;
    }
    return current;
}

std::optional<NameStatus> HeldFolder::ownStatus() const { return m_fd ? statusOfOpen(m_fd.get()) : std::nullopt; }

std::optional<NameStatus> HeldFolder::status(const QString &name) const
{
    struct stat st {};
    if (!m_fd || name.isEmpty() || ::fstatat(m_fd.get(), encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return statusOf(st);
}

std::optional<bool> HeldFolder::pathLeadsHere(const QString &path, QString *error) const
{
    struct stat st {};
    if (!m_identity)
        return false;
    if (::stat(encoded(path.isEmpty() ? QStringLiteral(".") : path).constData(), &st) != 0) {
        // Leading nowhere is an answer; a folder on the way that may not be searched is none.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        setReason(error, reasonOf(errno));
        return std::nullopt;
    }
    return S_ISDIR(st.st_mode) && identityOf(st) == *m_identity;
}

OpenedFile HeldFolder::openFile(const QString &name, Access access, const std::optional<FileIdentity> &only) const
{
    OpenedFile opened;
    const auto refuse = [&](OpenedFile::Refusal refusal, const QString &reason) {
        opened.m_refusal = refusal;
        opened.m_reason = reason;
        return std::move(opened);
    };
    if (!m_fd || name.isEmpty())
        return refuse(OpenedFile::Refusal::System, QStringLiteral("No folder to open a file in"));
    const QByteArray file = encoded(name);
    // Never waits on a pipe put at the name.
    constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const int how = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | kHow;
    Descriptor fd(::openat(m_fd.get(), file.constData(), how));
    int reason = errno;
    if (!fd && reason == EACCES && access == Access::ReadWrite) {
        // A read-only file of the user's own is opened for writing with the owner's write bit,
        // given for the opening alone, so that no crash leaves the file writable.
        const Descriptor reading(::openat(m_fd.get(), file.constData(), O_RDONLY | kHow));
        const std::optional<NameStatus> there = reading ? statusOfOpen(reading.get()) : std::nullopt;
        if (there && there->isFile && isOwnFile(*there) && !(there->mode & S_IWUSR) &&
            (!only || there->identity == only) && ::fchmod(reading.get(), there->mode | S_IWUSR) == 0) {
            fd.reset(::openat(m_fd.get(), file.constData(), how));
            reason = errno;
            ::fchmod(reading.get(), there->mode);
            // What the name held a moment ago is no proof of what was opened now.
            if (fd && statusOfOpen(fd.get()).value_or(NameStatus()).identity != there->identity) {
                fd.reset();
                reason = ESTALE;
            }
        }
    }
    if (!fd)
        return reason == ELOOP    ? refuse(OpenedFile::Refusal::Link, kALink)
               : reason == EISDIR ? refuse(OpenedFile::Refusal::NotPlain, kNotPlain)
               : reason == ESTALE ? refuse(OpenedFile::Refusal::Another, kAnother)
                                  : refuse(OpenedFile::Refusal::System, reasonOf(reason));
    const std::optional<NameStatus> status = statusOfOpen(fd.get());
    if (status)
        opened.m_status = *status;
    if (!status)
        return refuse(OpenedFile::Refusal::System, reasonOf(errno));
    if (!status->isFile)
        return refuse(OpenedFile::Refusal::NotPlain, kNotPlain);
    if (only && status->identity != only)
        return refuse(OpenedFile::Refusal::Another, kAnother);
    auto handle = std::make_unique<QFile>();
    if (!handle->open(fd.get(), access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly,
                      QFileDevice::AutoCloseHandle))
        return refuse(OpenedFile::Refusal::System, handle->errorString());
    fd.release();
    opened.m_file = std::move(handle);
    return opened;
}

std::unique_ptr<QFile> HeldFolder::createFile(const QString &name, unsigned mode, QString *error) const
{
    if (!m_fd || name.isEmpty()) {
        setReason(error, QStringLiteral("No folder to write into"));
        return nullptr;
    }
    // An exclusive creation refuses any name that exists, a link included, without following it.
    Descriptor fd(::openat(m_fd.get(), encoded(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           mode_t(mode & 0777)));
    if (!fd) {
        setReason(error, errno == EEXIST ? kNameTaken : reasonOf(errno));
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        setReason(error, file->errorString());
        fd.reset();
        ::unlinkat(m_fd.get(), encoded(name).constData(), 0);
        return nullptr;
    }
    fd.release();
    return file;
}

NewFile HeldFolder::newFile(unsigned mode, QString *error, Holds holds,
                            const std::optional<FileIdentity> &oldBytesOf) const
{
    NewFile file;
    if (!m_fd) {
        setReason(error, QStringLiteral("No folder to write into"));
        return file;
    }
    file.m_at = m_fd.get();
    file.m_folderPath = m_path;
    file.m_holds = holds;
    // Without a name, a crash leaves nothing of it behind.
    if (fileCalls().offersUnnamedFiles())
        file.m_fd.reset(::openat(m_fd.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode & 0777)));
    constexpr int kMake = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (!file.m_fd && holds == Holds::OldBytes && oldBytesOf) {
        // Where the file system has no such files, the copy has its own name from the start; the
        // file it copies is rewritten only once the copy is whole.
        const QString name = oldBytesName(*oldBytesOf);
        ::unlinkat(m_fd.get(), encoded(name).constData(), 0);
        file.m_fd.reset(::openat(m_fd.get(), encoded(name).constData(), kMake, mode_t(mode & 0777)));
        if (file.m_fd)
            file.m_name = name;
    }
    // Else a name that says what it is.
    for (int attempt = 0; !file.m_fd && file.m_name.isEmpty() && attempt < 100; ++attempt) {
        const QString name = temporaryName(holds);
        file.m_fd.reset(::openat(m_fd.get(), encoded(name).constData(), kMake, mode_t(mode & 0777)));
        if (file.m_fd)
            file.m_name = name;
        else if (errno != EEXIST)
            break;
    }
    if (!file.m_fd) {
        setReason(error, errno == EEXIST ? QStringLiteral("No free name for a temporary file") : reasonOf(errno));
        return file;
    }
    tell(FileStep::Made);
    return file;
}

bool HeldFolder::remove(const QString &name) const
{
    return m_fd && !name.isEmpty() && ::unlinkat(m_fd.get(), encoded(name).constData(), 0) == 0;
}

bool HeldFolder::removeFolder(const QString &name, const std::optional<FileIdentity> &only) const
{
    const std::optional<NameStatus> there = status(name);
    return there && !there->isLink && !there->isFile && (!only || there->identity == only) &&
           ::unlinkat(m_fd.get(), encoded(name).constData(), AT_REMOVEDIR) == 0;
}

QStringList HeldFolder::names() const
{
    Descriptor listing = m_fd ? readableFolder(m_fd.get()) : Descriptor();
    DIR *entries = listing ? ::fdopendir(listing.get()) : nullptr;
    if (!entries)
        return QStringList();
    // The listing owns the descriptor from here on.
    listing.release();
    QStringList names;
    while (const dirent *entry = ::readdir(entries))
        if (const std::string_view name = entry->d_name; name != "." && name != "..")
            names << QFile::decodeName(entry->d_name);
    ::closedir(entries);
    return names;
}

void HeldFolder::removeContents() const
{
    for (const QString &name : names()) {
        if (::unlinkat(m_fd.get(), encoded(name).constData(), 0) == 0)
            continue;
        const QString &folderName = name;
        const HeldFolder below = enter(folderName);
        if (!below.isHeld())
            continue;
        below.removeContents();
        removeFolder(folderName, below.identity());
    }
}

bool HeldFolder::sync(const NewFile &made, QString *error) const
{
    if (!m_fd)
        return true;
    // The held descriptor cannot be synced; one that reads the folder can.
    const Descriptor readable = readableFolder(m_fd.get());
    if (!readable) {
        const int reason = errno;
        // A folder one may enter and write but not read: its whole file system is synced
        // instead, through the file just named there.
        if (reason == EACCES && made.m_fd) {
            if (fileCalls().syncFileSystem(made.m_fd.get()) == 0)
                return true;
            setReason(error, reasonOf(errno));
            return false;
        }
        setReason(error, reasonOf(reason));
        return false;
    }
    if (fileCalls().syncFolder(readable.get()) == 0 || cannotSyncFolders(errno))
        return true;
    setReason(error, reasonOf(errno));
    return false;
}

OpenedFile::~OpenedFile() = default;

OpenedFile::Lock OpenedFile::lockExclusively(std::chrono::milliseconds patience) const
{
    if (!m_file)
        return Lock::NotOffered;
    QElapsedTimer waited;
    waited.start();
    unsigned long pause = 1;
    for (;;) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(m_file->handle(), F_OFD_SETLK, &whole) == 0)
            return Lock::Held;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return Lock::NotOffered;
        if (waited.elapsed() >= patience.count())
            return Lock::Busy;
        QThread::msleep(pause);
        pause = std::min(pause * 2, 50ul);
    }
}

std::optional<QByteArray> OpenedFile::accessList() const
{
    return m_file ? attributeOf(m_file->handle(), kAccessList) : std::nullopt;
}

bool OpenedFile::overwrite(const QByteArray &bytes, QString *error) const
{
    if (!m_file) {
        setReason(error, m_reason);
        return false;
    }
    const int fd = m_file->handle();
    // The new bytes first, then the end cut: the file is never shorter than both.
    if (!writeAllAt(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0) {
        setReason(error, reasonOf(errno));
        return false;
    }
    return syncFile(fd, error);
}

NewFile::~NewFile()
{
    if (!m_name.isEmpty())
        ::unlinkat(m_at, encoded(m_name).constData(), 0);
}

bool NewFile::dropAccessList()
{
    return fileCalls().removeAttribute(m_fd.get(), kAccessList) == 0 || noSuchAttribute(errno);
}

bool NewFile::takeOwnerOf(const NameStatus &like)
{
    const std::optional<NameStatus> own = status();
    if (!own || !like.owner || !like.group)
        return own.has_value();
    const uint32_t owner = like.owner == own->owner ? kKeepId : *like.owner;
    const uint32_t group = like.group == own->group ? kKeepId : *like.group;
    return (owner == kKeepId && group == kKeepId) || fileCalls().changeOwner(m_fd.get(), owner, group) == 0;
}

bool NewFile::takeGroupOf(const NameStatus &like)
{
    const std::optional<NameStatus> own = status();
    if (!own || !like.group)
        return own.has_value();
    return like.group == own->group || fileCalls().changeOwner(m_fd.get(), kKeepId, *like.group) == 0;
}

bool NewFile::setMode(unsigned mode, QString *error)
{
    if (fileCalls().changeMode(m_fd.get(), mode & 07777) == 0 || keepsNoModes(errno))
        return true;
    setReason(error, reasonOf(errno));
    return false;
}

bool NewFile::copyAttributesOf(const OpenedFile &from)
{
    if (!from)
        return true;
    const int source = from.file()->handle();
    const ssize_t size = ::flistxattr(source, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
    std::vector<char> names(size_t(size) + 1, '\0');
    if (size > 0 && ::flistxattr(source, names.data(), size_t(size)) != size)
        return false;
    for (const char *name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        const std::optional<QByteArray> value = attributeOf(source, name);
        if (!value || fileCalls().setAttribute(m_fd.get(), name, value->constData(), size_t(value->size())) != 0)
            return false;
    }
    return true;
}

bool NewFile::copyAccessListOf(const OpenedFile &from)
{
    const std::optional<QByteArray> list = from.accessList();
    return !list || fileCalls().setAttribute(m_fd.get(), kAccessList, list->constData(), size_t(list->size())) == 0;
}

bool NewFile::write(const QByteArray &bytes, QString *error)
{
    if (!writeAllAt(m_fd.get(), bytes)) {
        setReason(error, reasonOf(errno));
        return false;
    }
    return syncFile(m_fd.get(), error);
}

std::optional<NameStatus> NewFile::status() const { return m_fd ? statusOfOpen(m_fd.get()) : std::nullopt; }

bool NewFile::nameTemporarily(QString *error)
{
    for (int attempt = 0; m_name.isEmpty() && attempt < 100; ++attempt) {
        const QString name = temporaryName(m_holds);
        if (::linkat(AT_FDCWD, procPath(m_fd.get()).constData(), m_at, encoded(name).constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_name = name;
            tell(FileStep::Named);
        } else if (errno != EEXIST) {
            setReason(error, reasonOf(errno));
            return false;
        }
    }
    if (m_name.isEmpty())
        setReason(error, QStringLiteral("No free name for a temporary file"));
    return !m_name.isEmpty();
}

bool NewFile::replace(const QString &name, QString *error)
{
    if (!nameTemporarily(error))
        return false;
    if (::renameat(m_at, encoded(m_name).constData(), m_at, encoded(name).constData()) != 0) {
        setReason(error, reasonOf(errno));
        return false;
    }
    m_name.clear();
    tell(FileStep::Named);
    return true;
}

bool NewFile::linkAs(const QString &name, QString *error)
{
    const QByteArray target = encoded(name);
    int result = -1;
    if (m_name.isEmpty()) {
        result = ::linkat(AT_FDCWD, procPath(m_fd.get()).constData(), m_at, target.constData(), AT_SYMLINK_FOLLOW);
    } else {
        const QByteArray own = encoded(m_name);
        result = ::renameat2(m_at, own.constData(), m_at, target.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that rename: a second name never replaces either.
            result = ::linkat(m_at, own.constData(), m_at, target.constData(), 0);
            if (result != 0 && errno != EEXIST) {
                // Nor hard links: the name is looked at last, right before the rename.
                struct stat st {};
                if (::fstatat(m_at, target.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    errno = EEXIST;
                else
                    result = ::renameat(m_at, own.constData(), m_at, target.constData());
            } else if (result == 0) {
                ::unlinkat(m_at, own.constData(), 0);
            }
        }
        if (result == 0)
            m_name.clear();
    }
    if (result != 0) {
        setReason(error, errno == EEXIST ? kNameTaken : reasonOf(errno));
        return false;
    }
    tell(FileStep::Named);
    return true;
}

bool NewFile::nameAsOldBytesOf(const FileIdentity &file, QString *error)
{
    const QString name = oldBytesName(file);
    if (m_name == name)
        return true;
    // An older copy of the same file was left by a save that ended before it could remove it;
    // the file was written whole since, or its bytes would not be copied now.
    ::unlinkat(m_at, encoded(name).constData(), 0);
    if (!linkAs(name, error))
        return false;
    m_name = name;
    return true;
}

QString NewFile::leave() { return std::exchange(m_name, QString()); }

#else

bool isOwnFile(const NameStatus &) { return true; }

HeldFolder HeldFolder::open(const QString &path, QString *error)
{
    HeldFolder folder;
    const QString name = path.isEmpty() ? QStringLiteral(".") : path;
    if (!QFileInfo(name).isDir()) {
        setReason(error, QStringLiteral("No such folder"));
        return folder;
    }
    folder.m_path = withSlash(name);
    return folder;
}

HeldFolder HeldFolder::enter(const QString &name, QString *error) const
{
    const QFileInfo info(m_path + name);
    if (!isHeld() || name.isEmpty() || info.isSymLink() || !info.isDir()) {
        setReason(error, QStringLiteral("No such folder"));
        return HeldFolder();
    }
    return open(info.filePath(), error);
}

HeldFolder HeldFolder::subfolder(const QString &relativePath, QString *error, Missing missing) const
{
    HeldFolder current = isHeld() ? open(m_path, error) : HeldFolder();
    for (const QString &step : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        if (!current.isHeld())
            break;
        if (missing == Missing::Make)
            QDir(current.m_path).mkdir(step);
        current = current.enter(step, error);
    }
    return current;
}

std::optional<NameStatus> HeldFolder::ownStatus() const
{
    if (!isHeld())
        return std::nullopt;
    NameStatus status;
    status.mode = modeBits(QFileInfo(m_path).permissions());
    return status;
}

std::optional<NameStatus> HeldFolder::status(const QString &name) const
{
    const QFileInfo info(m_path + name);
    if (!isHeld() || name.isEmpty() || (!info.exists() && !info.isSymLink()))
        return std::nullopt;
    NameStatus status;
    status.isLink = info.isSymLink();
    status.isFile = !status.isLink && info.isFile();
    status.mode = modeBits(info.permissions());
    return status;
}

std::optional<bool> HeldFolder::pathLeadsHere(const QString &path, QString *) const
{
    return isHeld() && QFileInfo(path).canonicalFilePath() == QFileInfo(m_path).canonicalFilePath();
}

OpenedFile HeldFolder::openFile(const QString &name, Access access, const std::optional<FileIdentity> &) const
{
    OpenedFile opened;
    const std::optional<NameStatus> at = status(name);
    auto file = std::make_unique<QFile>(m_path + name);
    if (!at || at->isLink || !at->isFile ||
        !file->open(access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly)) {
        opened.m_refusal = !at           ? OpenedFile::Refusal::System
                           : at->isLink  ? OpenedFile::Refusal::Link
                           : !at->isFile ? OpenedFile::Refusal::NotPlain
                                         : OpenedFile::Refusal::System;
        opened.m_reason = !at           ? QStringLiteral("No such file")
                          : at->isLink  ? kALink
                          : !at->isFile ? kNotPlain
                                        : file->errorString();
        return opened;
    }
    opened.m_status = *at;
    opened.m_file = std::move(file);
    return opened;
}

std::unique_ptr<QFile> HeldFolder::createFile(const QString &name, unsigned mode, QString *error) const
{
    auto file = std::make_unique<QFile>(m_path + name);
    if (!isHeld() || !file->open(QIODevice::ReadWrite | QIODevice::NewOnly, permissionsOf(mode))) {
        setReason(error, status(name) ? kNameTaken : file->errorString());
        return nullptr;
    }
    return file;
}

HeldFolder HeldFolder::reach(const QString &absolutePath, QString *error, Missing missing)
{
    QDir().mkpath(absolutePath);
    return open(absolutePath, error);
}

NewFile HeldFolder::newFile(unsigned mode, QString *error, Holds holds, const std::optional<FileIdentity> &) const
{
    NewFile made;
    made.m_folderPath = m_path;
    made.m_holds = holds;
    for (int attempt = 0; isHeld() && !made.m_file && attempt < 100; ++attempt) {
        const QString name = temporaryName(holds);
        auto file = std::make_unique<QFile>(m_path + name);
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly, permissionsOf(mode))) {
            made.m_name = name;
            made.m_file = std::move(file);
        } else if (!status(name)) {
            setReason(error, file->errorString());
            break;
        }
    }
    if (made.m_file)
        tell(FileStep::Made);
    return made;
}

bool HeldFolder::remove(const QString &name) const { return isHeld() && QFile::remove(m_path + name); }

bool HeldFolder::removeFolder(const QString &name, const std::optional<FileIdentity> &) const
{
    return isHeld() && !QFileInfo(m_path + name).isSymLink() && QDir(m_path).rmdir(name);
}

QStringList HeldFolder::names() const
{
    return isHeld() ? QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    : QStringList();
}

void HeldFolder::removeContents() const
{
    if (!isHeld())
        return;
    const QDir dir(m_path);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
}

bool HeldFolder::sync(const NewFile &, QString *) const { return true; }

OpenedFile::~OpenedFile() = default;

OpenedFile::Lock OpenedFile::lockExclusively(std::chrono::milliseconds) const { return Lock::NotOffered; }

std::optional<QByteArray> OpenedFile::accessList() const { return std::nullopt; }

bool OpenedFile::overwrite(const QByteArray &bytes, QString *error) const
{
    if (!m_file || !m_file->seek(0) || m_file->write(bytes) != bytes.size() || !m_file->resize(bytes.size()) ||
        !m_file->flush()) {
        setReason(error, m_file ? m_file->errorString() : m_reason);
        return false;
    }
    tell(FileStep::Synced);
    return true;
}

NewFile::~NewFile()
{
    if (m_file)
        m_file->close();
    if (!m_name.isEmpty())
        QFile::remove(m_folderPath + m_name);
}

bool NewFile::dropAccessList() { return true; }

bool NewFile::takeOwnerOf(const NameStatus &) { return true; }

bool NewFile::takeGroupOf(const NameStatus &) { return true; }

bool NewFile::setMode(unsigned mode, QString *error)
{
    if (m_file->setPermissions(permissionsOf(mode)))
        return true;
    setReason(error, m_file->errorString());
    return false;
}

bool NewFile::copyAttributesOf(const OpenedFile &) { return true; }

bool NewFile::copyAccessListOf(const OpenedFile &) { return true; }

bool NewFile::write(const QByteArray &bytes, QString *error)
{
    // flush() may fail where write() did not, and only it says that the bytes left.
    if (m_file->write(bytes) != bytes.size() || !m_file->flush()) {
        setReason(error, m_file->errorString());
        return false;
    }
#if defined(Q_OS_WIN)
    const bool synced = ::_commit(m_file->handle()) == 0;
#elif defined(Q_OS_UNIX)
    const bool synced = ::fsync(m_file->handle()) == 0;
#else
    const bool synced = true;
#endif
    if (!synced) {
        setReason(error, qt_error_string(errno));
        return false;
    }
    tell(FileStep::Synced);
    return true;
}

std::optional<NameStatus> NewFile::status() const
{
    if (!m_file)
        return std::nullopt;
    NameStatus status;
    status.isFile = true;
    status.mode = modeBits(m_file->permissions());
    return status;
}

bool NewFile::nameTemporarily(QString *) { return true; }

bool NewFile::replace(const QString &name, QString *error)
{
    m_file->close();
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(m_folderPath + m_name).constData(),
                            QFile::encodeName(m_folderPath + name).constData(), failure);
    if (failure) {
        setReason(error, QString::fromStdString(failure.message()));
        return false;
    }
    m_name.clear();
    tell(FileStep::Named);
    return true;
}

bool NewFile::linkAs(const QString &name, QString *error)
{
    m_file->close();
    // Qt's rename refuses a name that exists.
    if (!QFile::rename(m_folderPath + m_name, m_folderPath + name)) {
        setReason(error, QFileInfo::exists(m_folderPath + name) || QFileInfo(m_folderPath + name).isSymLink()
                             ? kNameTaken
                             : QStringLiteral("The file cannot be named"));
        return false;
    }
    m_name.clear();
    tell(FileStep::Named);
    return true;
}

bool NewFile::nameAsOldBytesOf(const FileIdentity &file, QString *error)
{
    const QString name = oldBytesName(file);
    QFile::remove(m_folderPath + name);
    if (!linkAs(name, error))
        return false;
    m_name = name;
    return true;
}

QString NewFile::leave() { return std::exchange(m_name, QString()); }

#endif

std::optional<QByteArray> HeldFolder::read(const QString &name, const std::optional<FileIdentity> &only, unsigned *mode,
                                           QString *error) const
{
    const OpenedFile opened = openFile(name, Access::Read, only);
    if (!opened) {
        setReason(error, opened.reason());
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = opened.readAll(error);
    if (bytes && mode)
        *mode = opened.status().mode & 0777;
    return bytes;
}

std::optional<QByteArray> OpenedFile::readAll(QString *error) const
{
    if (!m_file) {
        setReason(error, m_reason);
        return std::nullopt;
    }
    m_file->seek(0);
    QByteArray bytes = m_file->readAll();
    if (m_file->error() != QFileDevice::NoError) {
        setReason(error, m_file->errorString());
        return std::nullopt;
    }
    return bytes;
}

OpenedFile::OpenedFile(OpenedFile &&other) noexcept
    : m_file(std::move(other.m_file)), m_status(other.m_status), m_refusal(other.m_refusal),
      m_reason(std::move(other.m_reason))
{}

OpenedFile &OpenedFile::operator=(OpenedFile &&other) noexcept
{
    if (this != &other) {
        m_file = std::move(other.m_file);
        m_status = other.m_status;
        m_refusal = other.m_refusal;
        m_reason = std::move(other.m_reason);
    }
    return *this;
}

NewFile::NewFile(NewFile &&other) noexcept
    : m_at(other.m_at), m_folderPath(std::move(other.m_folderPath)), m_fd(std::move(other.m_fd)),
      m_file(std::move(other.m_file)), m_name(std::exchange(other.m_name, QString())), m_holds(other.m_holds)
{}

NewFile &NewFile::operator=(NewFile &&other) noexcept
{
    if (this != &other) {
        // What this one held goes first, its name with it.
        const NewFile gone(std::move(*this));
        m_at = other.m_at;
        m_folderPath = std::move(other.m_folderPath);
        m_fd = std::move(other.m_fd);
        m_file = std::move(other.m_file);
        m_name = std::exchange(other.m_name, QString());
        m_holds = other.m_holds;
    }
    return *this;
}

namespace {
// The bits of each permission, owner's first; the user's permissions are the owner's here.
constexpr std::pair<QFileDevice::Permission, unsigned> kModeBits[] = {
    {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
    {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
    {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01}};
} // namespace

unsigned modeBits(QFileDevice::Permissions permissions)
{
    unsigned mode = 0;
    for (const auto &[permission, bit] : kModeBits)
        if (permissions & permission)
            mode |= bit;
    return mode;
}

QFileDevice::Permissions permissionsOf(unsigned mode)
{
    QFileDevice::Permissions permissions;
    for (const auto &[permission, bit] : kModeBits)
        if (mode & bit)
            permissions |= permission;
    return permissions;
}

HeldFolder::~HeldFolder() = default;

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : m_path(std::exchange(other.m_path, QString())), m_fd(std::move(other.m_fd)),
      m_identity(std::exchange(other.m_identity, std::nullopt))
{}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    if (this != &other) {
        m_path = std::exchange(other.m_path, QString());
        m_fd = std::move(other.m_fd);
        m_identity = std::exchange(other.m_identity, std::nullopt);
    }
    return *this;
}
