// Every step on a file relative to a held folder: holding it, looking at a name, opening, making,
// naming, replacing and removing files, never through a link.
#include "heldfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <utility>

#ifdef PELLORIN_HELD_FOLDERS
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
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

// A name for new bytes beside others: short and of one length whatever the names around it,
// so it fits wherever they do, and plainly no page.
QString temporaryName()
{
    return QStringLiteral("pellorin-%1.new").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

void tell(FileStep step)
{
    if (fileCalls().step)
        fileCalls().step(step);
}

#ifdef PELLORIN_HELD_FOLDERS
int changeModeOf(int fd, unsigned mode) { return ::fchmod(fd, mode_t(mode)); }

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

// The path through which an open file is opened again or given a name.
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

// Writes bytes at the start of fd; the steps between pieces are told, so that a test can stop
// the program half-way.
bool writeAllAt(int fd, const QByteArray &bytes)
{
    constexpr qsizetype kPiece = 1 << 20;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype piece = std::min(kPiece, bytes.size() - done);
        const ssize_t written = ::pwrite(fd, bytes.constData() + done, size_t(piece), off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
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

// A descriptor of the same folder through which its entries can be listed and synced; -1 when
// it may not be read.
int readableFolder(int fd) { return ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
#else
int changeModeOf(int, unsigned) { return 0; }
bool unnamedFilesWork() { return false; }
#endif

FileCalls g_calls{
#ifdef PELLORIN_HELD_FOLDERS
    ::fdatasync, ::fsync,
#else
    // The writes of the path-only way flush through Qt, which syncs on its own where it can.
    [](int) { return 0; }, [](int) { return 0; },
#endif
    changeModeOf, nullptr, unnamedFilesWork};
} // namespace

FileCalls &fileCalls() { return g_calls; }

#ifdef PELLORIN_HELD_FOLDERS

bool isOwnFile(const NameStatus &status) { return !status.owner || *status.owner == uint32_t(::geteuid()); }

HeldFolder HeldFolder::open(const QString &path, QString *error)
{
    HeldFolder folder;
    const QString name = path.isEmpty() ? QStringLiteral(".") : path;
    // A descriptor that needs no permission to list the folder: a folder one may only enter and
    // write still serves.
    const int fd = ::open(encoded(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        setReason(error, reasonOf(errno));
        return folder;
    }
    folder.m_fd = fd;
    folder.m_path = withSlash(name);
    folder.m_identity = statusOfOpen(fd).value_or(NameStatus()).identity;
    return folder;
}

HeldFolder HeldFolder::enter(const QString &name, QString *error) const
{
    HeldFolder folder;
    if (!isHeld() || name.isEmpty()) {
        setReason(error, QStringLiteral("No folder"));
        return folder;
    }
    const int fd = ::openat(m_fd, encoded(name).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const std::optional<NameStatus> status = fd < 0 ? std::nullopt : statusOfOpen(fd);
    // With O_PATH a link itself could be opened; only a folder is entered.
    if (!status || status->isLink) {
        const int reason = fd < 0 ? errno : ENOTDIR;
        if (fd >= 0)
            ::close(fd);
        setReason(error, reasonOf(reason));
        return folder;
    }
    folder.m_fd = fd;
    folder.m_path = withSlash(m_path + name);
    folder.m_identity = status->identity;
    return folder;
}

HeldFolder HeldFolder::subfolder(const QString &relativePath, QString *error) const
{
    if (!isHeld()) {
        setReason(error, QStringLiteral("No folder"));
        return HeldFolder();
    }
    HeldFolder current;
    // The copy is this very folder, not what its path leads to by now.
    current.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (current.m_fd < 0) {
        setReason(error, reasonOf(errno));
        return HeldFolder();
    }
    current.m_path = m_path;
    current.m_identity = m_identity;
    for (const QString &step : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        if (::mkdirat(current.m_fd, encoded(step).constData(), 0777) != 0 && errno != EEXIST) {
            setReason(error, reasonOf(errno));
            return HeldFolder();
        }
        current = current.enter(step, error);
        if (!current.isHeld())
            return current;
    }
    return current;
}

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<NameStatus> HeldFolder::ownStatus() const { return m_fd < 0 ? std::nullopt : statusOfOpen(m_fd); }

std::optional<NameStatus> HeldFolder::status(const QString &name) const
{
    struct stat st {};
    if (m_fd < 0 || name.isEmpty() || ::fstatat(m_fd, encoded(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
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
    if (m_fd < 0 || name.isEmpty())
        return refuse(OpenedFile::Refusal::System, QStringLiteral("No folder to open a file in"));
    const QByteArray file = encoded(name);
    // Never waits on a pipe put at the name.
    constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(m_fd, file.constData(), (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | kHow);
    int reason = errno;
    if (fd < 0 && reason == EACCES && access == Access::ReadWrite) {
        // A read-only file of the user's own is written with the owner's write bit, given for
        // as long as it is open.
        const int reading = ::openat(m_fd, file.constData(), O_RDONLY | kHow);
        const std::optional<NameStatus> there = reading < 0 ? std::nullopt : statusOfOpen(reading);
        if (there && there->isFile && isOwnFile(*there) && !(there->mode & S_IWUSR) &&
            (!only || there->identity == only) && ::fchmod(reading, there->mode | S_IWUSR) == 0) {
            fd = ::open(procPath(reading).constData(), O_RDWR | O_CLOEXEC);
            reason = errno;
            if (fd < 0)
                ::fchmod(reading, there->mode);
            else
                opened.m_modeToRestore = there->mode;
        }
        if (reading >= 0)
            ::close(reading);
    }
    if (fd < 0)
        return reason == ELOOP    ? refuse(OpenedFile::Refusal::Link, kALink)
               : reason == EISDIR ? refuse(OpenedFile::Refusal::NotPlain, kNotPlain)
                                  : refuse(OpenedFile::Refusal::System, reasonOf(reason));
    const std::optional<NameStatus> status = statusOfOpen(fd);
    auto handle = std::make_unique<QFile>();
    OpenedFile::Refusal refusal = OpenedFile::Refusal::None;
    QString why;
    if (!status) {
        refusal = OpenedFile::Refusal::System;
        why = reasonOf(errno);
    } else if (!status->isFile) {
        refusal = OpenedFile::Refusal::NotPlain;
        why = kNotPlain;
    } else if (only && status->identity != only) {
        refusal = OpenedFile::Refusal::Another;
        why = kAnother;
    } else if (!handle->open(fd, access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly,
                             QFileDevice::AutoCloseHandle)) {
        refusal = OpenedFile::Refusal::System;
        why = handle->errorString();
    }
    if (status)
        opened.m_status = *status;
    if (refusal != OpenedFile::Refusal::None) {
        if (opened.m_modeToRestore)
            ::fchmod(fd, *std::exchange(opened.m_modeToRestore, std::nullopt));
        ::close(fd);
        return refuse(refusal, why);
    }
    opened.m_file = std::move(handle);
    return opened;
}

std::unique_ptr<QFile> HeldFolder::createFile(const QString &name, unsigned mode, QString *error) const
{
    if (m_fd < 0 || name.isEmpty()) {
        setReason(error, QStringLiteral("No folder to write into"));
        return nullptr;
    }
    // An exclusive creation refuses any name that exists, a link included, without following it.
    const int fd = ::openat(m_fd, encoded(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode_t(mode & 0777));
    if (fd < 0) {
        setReason(error, errno == EEXIST ? kNameTaken : reasonOf(errno));
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        setReason(error, file->errorString());
        ::close(fd);
        ::unlinkat(m_fd, encoded(name).constData(), 0);
        return nullptr;
    }
    return file;
}

NewFile HeldFolder::newFile(unsigned mode, QString *error) const
{
    NewFile file;
    if (m_fd < 0) {
        setReason(error, QStringLiteral("No folder to write into"));
        return file;
    }
    file.m_at = m_fd;
    file.m_folderPath = m_path;
    // Without a name, a crash leaves nothing of it behind.
    if (fileCalls().offersUnnamedFiles())
        file.m_fd = ::openat(m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode & 0777));
    // Where the file system has no such files, a name that says what it is.
    for (int attempt = 0; file.m_fd < 0 && attempt < 100; ++attempt) {
        const QString name = temporaryName();
        file.m_fd = ::openat(m_fd, encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             mode_t(mode & 0777));
        if (file.m_fd >= 0)
            file.m_name = name;
        else if (errno != EEXIST)
            break;
    }
    if (file.m_fd < 0) {
        setReason(error, errno == EEXIST ? QStringLiteral("No free name for a temporary file") : reasonOf(errno));
        return file;
    }
    tell(FileStep::Made);
    return file;
}

bool HeldFolder::remove(const QString &name) const
{
    return m_fd >= 0 && !name.isEmpty() && ::unlinkat(m_fd, encoded(name).constData(), 0) == 0;
}

bool HeldFolder::removeFolder(const QString &name, const std::optional<FileIdentity> &only) const
{
    const std::optional<NameStatus> there = status(name);
    return there && !there->isLink && !there->isFile && (!only || there->identity == only) &&
           ::unlinkat(m_fd, encoded(name).constData(), AT_REMOVEDIR) == 0;
}

void HeldFolder::removeContents() const
{
    const int listing = m_fd < 0 ? -1 : readableFolder(m_fd);
    DIR *entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent *entry = ::readdir(entries))
        if (std::string name = entry->d_name; name != "." && name != "..")
            names.push_back(std::move(name));
    ::closedir(entries);
    for (const std::string &name : names) {
        if (::unlinkat(m_fd, name.c_str(), 0) == 0)
            continue;
        const QString folderName = QFile::decodeName(name.c_str());
        const HeldFolder below = enter(folderName);
        if (!below.isHeld())
            continue;
        below.removeContents();
        removeFolder(folderName, below.identity());
    }
}

bool HeldFolder::sync(QString *error) const
{
    if (m_fd < 0)
        return true;
    // The held descriptor cannot be synced; a folder one may not read cannot be synced at all.
    const int fd = readableFolder(m_fd);
    if (fd < 0)
        return true;
    const int result = fileCalls().syncFolder(fd);
    const int reason = errno;
    ::close(fd);
    if (result == 0 || cannotSyncFolders(reason))
        return true;
    setReason(error, reasonOf(reason));
    return false;
}

OpenedFile::~OpenedFile()
{
    if (m_file && m_modeToRestore)
        ::fchmod(m_file->handle(), *m_modeToRestore);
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
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NewFile::takeOwnerOf(const NameStatus &like)
{
    const std::optional<NameStatus> own = status();
    if (!own || !like.owner || !like.group)
        return own.has_value();
    const uid_t owner = like.owner == own->owner ? uid_t(-1) : uid_t(*like.owner);
    const gid_t group = like.group == own->group ? gid_t(-1) : gid_t(*like.group);
    return (owner == uid_t(-1) && group == gid_t(-1)) || ::fchown(m_fd, owner, group) == 0;
}

bool NewFile::setMode(unsigned mode, QString *error)
{
    if (fileCalls().changeMode(m_fd, mode & 07777) == 0 || keepsNoModes(errno))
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
        const ssize_t length = ::fgetxattr(source, name, nullptr, 0);
        std::vector<char> value(size_t(std::max<ssize_t>(length, 0)));
        if (length < 0 || ::fgetxattr(source, name, value.data(), value.size()) != length ||
            ::fsetxattr(m_fd, name, value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

bool NewFile::write(const QByteArray &bytes, QString *error)
{
    if (!writeAllAt(m_fd, bytes)) {
        setReason(error, reasonOf(errno));
        return false;
    }
    return syncFile(m_fd, error);
}

std::optional<NameStatus> NewFile::status() const { return m_fd < 0 ? std::nullopt : statusOfOpen(m_fd); }

bool NewFile::nameTemporarily(QString *error)
{
    for (int attempt = 0; m_name.isEmpty() && attempt < 100; ++attempt) {
        const QString name = temporaryName();
        if (::linkat(AT_FDCWD, procPath(m_fd).constData(), m_at, encoded(name).constData(), AT_SYMLINK_FOLLOW) == 0) {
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
        result = ::linkat(AT_FDCWD, procPath(m_fd).constData(), m_at, target.constData(), AT_SYMLINK_FOLLOW);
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

HeldFolder HeldFolder::subfolder(const QString &relativePath, QString *error) const
{
    HeldFolder current = isHeld() ? open(m_path, error) : HeldFolder();
    for (const QString &step : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        if (!current.isHeld())
            break;
        QDir(current.m_path).mkdir(step);
        current = current.enter(step, error);
    }
    return current;
}

HeldFolder::~HeldFolder() = default;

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

NewFile HeldFolder::newFile(unsigned mode, QString *error) const
{
    NewFile made;
    made.m_folderPath = m_path;
    for (int attempt = 0; isHeld() && !made.m_file && attempt < 100; ++attempt) {
        const QString name = temporaryName();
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

bool HeldFolder::sync(QString *) const { return true; }

OpenedFile::~OpenedFile() = default;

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

bool NewFile::takeOwnerOf(const NameStatus &) { return true; }

bool NewFile::setMode(unsigned mode, QString *error)
{
    if (m_file->setPermissions(permissionsOf(mode)))
        return true;
    setReason(error, m_file->errorString());
    return false;
}

bool NewFile::copyAttributesOf(const OpenedFile &) { return true; }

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
      m_reason(std::move(other.m_reason)), m_modeToRestore(std::exchange(other.m_modeToRestore, std::nullopt))
{}

NewFile::NewFile(NewFile &&other) noexcept
    : m_at(other.m_at), m_folderPath(std::move(other.m_folderPath)), m_fd(std::exchange(other.m_fd, -1)),
      m_file(std::move(other.m_file)), m_name(std::exchange(other.m_name, QString()))
{}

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

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : m_path(std::exchange(other.m_path, QString())), m_fd(std::exchange(other.m_fd, -1)),
      m_identity(std::exchange(other.m_identity, std::nullopt))
{}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    if (this != &other) {
        HeldFolder old(std::move(*this));
        m_path = std::exchange(other.m_path, QString());
        m_fd = std::exchange(other.m_fd, -1);
        m_identity = std::exchange(other.m_identity, std::nullopt);
    }
    return *this;
}
