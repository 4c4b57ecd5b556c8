// The steps on files by a held folder's descriptor: every name is looked up relative to it and no
// link at a name is ever followed.
#include "heldfolder.h"

#include "heldfolder_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace heldFolderSteps;

namespace {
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
int openFolderForReadingOf(int fd, const char *) { return ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Files without a name can be named only through /proc.
bool unnamedFilesWork()
{
    static const bool work = ::access("/proc/self/fd", X_OK) == 0;
    return work;
}

FileCalls g_calls{::fdatasync,  ::fsync,       ::syncfs,         openFolderForReadingOf,
                  changeModeOf, changeOwnerOf, setAttributeOf,   removeAttributeOf,
                  writeAtOf,    nullptr,       unnamedFilesWork, std::chrono::seconds(10)};

QByteArray encoded(const QString &name) { return QFile::encodeName(name); }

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

// A file system without extended attributes, or without this one.
bool noSuchAttribute(int error)
{
    return error == ENODATA || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

const char *const kAccessList = "system.posix_acl_access";

// A descriptor of the same folder through which its entries can be listed and synced; none
// (errno set) when it may not be read.
Descriptor readableFolder(int fd) { return Descriptor(fileCalls().openFolderForReading(fd, nullptr)); }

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

Result<void> done(int result) { return result == 0 ? Result<void>() : Failure::system(errno); }
} // namespace

FileCalls &fileCalls() { return g_calls; }

Result<HeldFolder> HeldFolder::open(const QString &path)
{
    const QString name = path.isEmpty() ? QStringLiteral(".") : path;
    // A descriptor that needs no permission to list the folder: a folder one may only enter and
    // write still serves.
    Descriptor fd(::open(encoded(name).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return Failure::system(errno);
    HeldFolder folder;
    folder.m_identity = statusOfOpen(fd.get()).value_or(NameStatus()).identity;
    folder.m_fd = std::move(fd);
    folder.m_path = name.endsWith(u'/') ? name : name + u'/';
    return folder;
}

Result<HeldFolder> HeldFolder::reach(const QString &absolutePath, Missing missing)
{
    if (!QDir::isAbsolutePath(absolutePath))
        return Failure::system(EINVAL, QStringLiteral("No absolute path"));
    Result<HeldFolder> root = open(QStringLiteral("/"));
    if (!root)
        return root.error();
    // The folders reached so far, "/" first: a ".." goes back to the one before.
    std::vector<HeldFolder> trail;
    trail.push_back(std::move(root).value());
    std::deque<QString> rest;
    for (const QString &name : absolutePath.split(u'/', Qt::SkipEmptyParts))
        rest.push_back(name);
    int links = 0;
    while (!rest.empty()) {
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
            if (::mkdirat(here.m_fd.get(), encoded(name).constData(), 0777) != 0 && errno != EEXIST)
                return Failure::system(errno);
            there = here.status(name);
        }
        if (there && there->isLink) {
            const std::optional<NameStatus> folder = here.ownStatus();
            if (!folder || !trustworthyLink(*there, *folder))
                return Failure::refused(Failure::Kind::Untrusted,
                                        refusalWords(Failure::Kind::Untrusted, u'"' + here.path() + name + u'"'));
            if (++links > 40)
                return Failure::system(ELOOP);
            char target[4096];
            const ssize_t length = ::readlinkat(here.m_fd.get(), encoded(name).constData(), target, sizeof target - 1);
            if (length < 0)
                return Failure::system(errno);
            const QString leadsTo = QFile::decodeName(QByteArray(target, length));
            if (leadsTo.startsWith(u'/'))
                trail.resize(1);
            const QStringList steps = leadsTo.split(u'/', Qt::SkipEmptyParts);
            rest.insert(rest.begin(), steps.begin(), steps.end());
            continue;
        }
        // Entered without following a link, so a link put at the name since it was looked at
        // stops the way.
        Result<HeldFolder> next = here.enter(name);
        if (!next)
            return next.error();
        trail.push_back(std::move(next).value());
    }
    HeldFolder reached = std::move(trail.back());
    // Named as the user named it, for messages and the backup's path.
    reached.m_path = absolutePath.endsWith(u'/') ? absolutePath : absolutePath + u'/';
    return reached;
}

Result<HeldFolder> HeldFolder::enter(const QString &name) const
{
    if (!isHeld() || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    Descriptor fd(::openat(m_fd.get(), encoded(name).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int reason = errno;
    const std::optional<NameStatus> status = fd ? statusOfOpen(fd.get()) : std::nullopt;
    // With O_PATH a link itself could be opened; only a folder is entered.
    if (!status || status->isLink)
        return Failure::system(fd ? ENOTDIR : reason);
    HeldFolder folder;
    folder.m_fd = std::move(fd);
    folder.m_path = m_path + name + u'/';
    folder.m_identity = status->identity;
    return folder;
}

Result<HeldFolder> HeldFolder::subfolder(const QString &relativePath, Missing missing) const
{
    if (!isHeld())
        return Failure::refused(Failure::Kind::NoFolder);
    HeldFolder current;
    // The copy is this very folder, not what its path leads to by now.
    current.m_fd.reset(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!current.m_fd)
        return Failure::system(errno);
    current.m_path = m_path;
    current.m_identity = m_identity;
    for (const QString &step : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        if (missing == Missing::Make && ::mkdirat(current.m_fd.get(), encoded(step).constData(), 0777) != 0 &&
            errno != EEXIST)
            return Failure::system(errno);
        Result<HeldFolder> next = current.enter(step);
        if (!next)
            return next.error();
        current = std::move(next).value();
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

Result<bool> HeldFolder::pathLeadsHere(const QString &path) const
{
    struct stat st {};
    if (!m_identity)
        return false;
    if (::stat(encoded(path.isEmpty() ? QStringLiteral(".") : path).constData(), &st) != 0) {
        // Leading nowhere is an answer; a folder on the way that may not be searched is none.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        return Failure::system(errno);
    }
    return S_ISDIR(st.st_mode) && identityOf(st) == *m_identity;
}

Result<OpenedFile> HeldFolder::openFile(const QString &name, Access access,
                                        const std::optional<FileIdentity> &only) const
{
    if (!m_fd || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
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
        return reason == ELOOP    ? Failure::refused(Failure::Kind::Link)
               : reason == EISDIR ? Failure::refused(Failure::Kind::NotPlain)
               : reason == ESTALE ? Failure::refused(Failure::Kind::Changed)
                                  : Failure::system(reason);
    const std::optional<NameStatus> status = statusOfOpen(fd.get());
    if (!status)
        return Failure::system(errno);
    if (!status->isFile)
        return Failure::refused(Failure::Kind::NotPlain);
    if (only && status->identity != only)
        return Failure::refused(Failure::Kind::Changed);
    auto handle = std::make_unique<QFile>();
    if (!handle->open(fd.get(), access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly,
                      QFileDevice::AutoCloseHandle))
        return Failure::system(EIO, handle->errorString());
    fd.release();
    OpenedFile opened;
    opened.m_status = *status;
    opened.m_file = std::move(handle);
    return opened;
}

Result<std::unique_ptr<QFile>> HeldFolder::createFile(const QString &name, unsigned mode) const
{
    if (!m_fd || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    // An exclusive creation refuses any name that exists, a link included, without following it.
    Descriptor fd(::openat(m_fd.get(), encoded(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           mode_t(mode & 0777)));
    if (!fd)
        return errno == EEXIST ? Failure::refused(Failure::Kind::NameTaken) : Failure::system(errno);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        fd.reset();
        ::unlinkat(m_fd.get(), encoded(name).constData(), 0);
        return Failure::system(EIO, file->errorString());
    }
    fd.release();
    return file;
}

Result<NewFile> HeldFolder::newFile(unsigned mode, Holds holds, const std::optional<FileIdentity> &oldBytesOf) const
{
    if (!m_fd)
        return Failure::refused(Failure::Kind::NoFolder);
    NewFile file;
    file.m_at = m_fd.get();
    file.m_folderPath = m_path;
    file.m_holds = holds;
    // Without a name, a crash leaves nothing of it behind.
    if (fileCalls().offersUnnamedFiles())
        file.m_fd.reset(::openat(m_fd.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode & 0777)));
    // Else a name that says what it holds.
    if (!file.m_fd) {
        Result<NamedFile> named = makeNamedFile(
            holds, oldBytesOf,
            [&](const QString &name) {
                return ::openat(m_fd.get(), encoded(name).constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode & 0777));
            },
            [&](const QString &name) { ::unlinkat(m_fd.get(), encoded(name).constData(), 0); });
        if (!named)
            return named.error();
        file.m_fd = std::move(named->fd);
        file.m_name = named->name;
    }
    tell(FileStep::Made);
    return file;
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

void HeldFolder::removeContents() const
{
    for (const QString &name : names()) {
        if (::unlinkat(m_fd.get(), encoded(name).constData(), 0) == 0)
            continue;
        const Result<HeldFolder> below = enter(name);
        if (!below)
            continue;
        below->removeContents();
        removeFolder(name, below->identity());
    }
}

Result<void> HeldFolder::sync(const NewFile &made) const
{
    if (!m_fd)
        return {};
    // The held descriptor cannot be synced; one that reads the folder can.
    return syncFolder(readableFolder(m_fd.get()), made.m_fd.get());
}

Result<void> OpenedFile::lockExclusively(std::chrono::milliseconds patience) const
{
    if (!m_file)
        return {};
    QElapsedTimer waited;
    waited.start();
    unsigned long pause = 1;
    for (;;) {
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(m_file->handle(), F_OFD_SETLK, &whole) == 0)
            return {};
        if (errno == EINTR)
            continue;
        // A file system that offers no locks, or not for this file.
        if (errno != EAGAIN && errno != EACCES)
            return {};
        if (waited.elapsed() >= patience.count())
            return Failure::refused(Failure::Kind::Busy);
        QThread::msleep(pause);
        pause = std::min(pause * 2, 50ul);
    }
}

std::optional<QByteArray> OpenedFile::accessList() const
{
    return m_file ? attributeOf(m_file->handle(), kAccessList) : std::nullopt;
}

void NewFile::removeName(const QString &name) const { ::unlinkat(m_at, encoded(name).constData(), 0); }

Result<void> NewFile::dropAccessList()
{
    if (fileCalls().removeAttribute(m_fd.get(), kAccessList) == 0 || noSuchAttribute(errno))
        return {};
    return Failure::system(errno);
}

Result<void> NewFile::takeOwnerOf(const NameStatus &like)
{
    const std::optional<NameStatus> own = status();
    if (!own)
        return Failure::system(errno);
    if (!like.owner || !like.group)
        return {};
    const uint32_t owner = like.owner == own->owner ? kKeepId : *like.owner;
    const uint32_t group = like.group == own->group ? kKeepId : *like.group;
    if (owner == kKeepId && group == kKeepId)
        return {};
    return done(fileCalls().changeOwner(m_fd.get(), owner, group));
}

Result<void> NewFile::takeGroupOf(const NameStatus &like)
{
    const std::optional<NameStatus> own = status();
    if (!own)
        return Failure::system(errno);
    if (!like.group || like.group == own->group)
        return {};
    return done(fileCalls().changeOwner(m_fd.get(), kKeepId, *like.group));
}

Result<void> NewFile::copyAttributesOf(const OpenedFile &from)
{
    if (!from)
        return {};
    const int source = from.file()->handle();
    const ssize_t size = ::flistxattr(source, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS ? Result<void>() : Failure::system(errno);
    std::vector<char> names(size_t(size) + 1, '\0');
    if (size > 0 && ::flistxattr(source, names.data(), size_t(size)) != size)
        return Failure::system(errno);
    for (const char *name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        const std::optional<QByteArray> value = attributeOf(source, name);
        if (!value || fileCalls().setAttribute(m_fd.get(), name, value->constData(), size_t(value->size())) != 0)
            return Failure::system(errno);
    }
    return {};
}

Result<void> NewFile::copyAccessListOf(const OpenedFile &from)
{
    const std::optional<QByteArray> list = from.accessList();
    if (!list)
        return {};
    return done(fileCalls().setAttribute(m_fd.get(), kAccessList, list->constData(), size_t(list->size())));
}

std::optional<NameStatus> NewFile::status() const { return m_fd ? statusOfOpen(m_fd.get()) : std::nullopt; }

Result<void> NewFile::nameTemporarily()
{
    for (int attempt = 0; m_name.isEmpty() && attempt < 100; ++attempt) {
        const QString name = temporaryName(m_holds);
        if (::linkat(AT_FDCWD, procPath(m_fd.get()).constData(), m_at, encoded(name).constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_name = name;
            tell(FileStep::Named);
        } else if (errno != EEXIST) {
            return Failure::system(errno);
        }
    }
    if (m_name.isEmpty())
        return Failure::system(EEXIST, QStringLiteral("No free name for a temporary file"));
    return {};
}

Result<void> NewFile::replace(const QString &name)
{
    if (Result<void> named = nameTemporarily(); !named)
        return named;
    if (::renameat(m_at, encoded(m_name).constData(), m_at, encoded(name).constData()) != 0)
        return Failure::system(errno);
    m_name.clear();
    tell(FileStep::Named);
    return {};
}

Result<void> NewFile::linkAs(const QString &name)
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
    if (result != 0)
        return errno == EEXIST ? Failure::refused(Failure::Kind::NameTaken) : Failure::system(errno);
    tell(FileStep::Named);
    return {};
}
