// The steps on files by path, for a system without calls relative to a folder's descriptor: a
// held folder is only its path, files have no identity, owner or group, and no lock keeps two
// writes of a file apart. No step follows a link at the name it is given.
#include "heldfolder.h"

#include "heldfolder_p.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace heldFolderSteps;

namespace {
int changeModeOf(int fd, unsigned mode) { return ::fchmod(fd, mode_t(mode)); }
// Files have no owner, group or attributes here: these are never asked for.
int changeOwnerOf(int, uint32_t, uint32_t) { return 0; }
int setAttributeOf(int, const char *, const void *, size_t) { return 0; }
int removeAttributeOf(int, const char *) { return 0; }
long long writeAtOf(int fd, const char *bytes, size_t size, long long offset)
{
    return ::pwrite(fd, bytes, size, off_t(offset));
}
int openFolderForReadingOf(int, const char *path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
// Where a folder may not be read, everything is synced.
int syncEverything(int)
{
    ::sync();
    return 0;
}
bool noUnnamedFiles() { return false; }

FileCalls g_calls{::fdatasync,  ::fsync,       syncEverything, openFolderForReadingOf,
                  changeModeOf, changeOwnerOf, setAttributeOf, removeAttributeOf,
                  writeAtOf,    nullptr,       noUnnamedFiles, std::chrono::seconds(10)};

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// What path holds, a link there looked at itself; no identity, owner or group.
std::optional<NameStatus> statusAt(const QString &path)
{
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0)
        return std::nullopt;
    NameStatus status;
    status.mode = unsigned(st.st_mode & 07777);
    status.modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    status.isLink = S_ISLNK(st.st_mode);
    status.isFile = S_ISREG(st.st_mode);
    return status;
}

QString withSlash(const QString &path) { return path.endsWith(u'/') ? path : path + u'/'; }
} // namespace

FileCalls &fileCalls() { return g_calls; }

Result<HeldFolder> HeldFolder::open(const QString &path)
{
    const QString name = path.isEmpty() ? QStringLiteral(".") : path;
    struct stat st {};
    if (::stat(encoded(name).constData(), &st) != 0)
        return Failure::system(errno);
    if (!S_ISDIR(st.st_mode))
        return Failure::system(ENOTDIR);
    HeldFolder folder;
    folder.m_path = withSlash(name);
    return folder;
}

Result<HeldFolder> HeldFolder::reach(const QString &absolutePath, Missing missing)
{
    if (!QDir::isAbsolutePath(absolutePath))
        return Failure::system(EINVAL, QStringLiteral("No absolute path"));
    if (missing == Missing::Make)
        QDir().mkpath(absolutePath);
    return open(absolutePath);
}

Result<HeldFolder> HeldFolder::enter(const QString &name) const
{
    if (!isHeld() || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    const std::optional<NameStatus> there = statusAt(m_path + name);
    if (!there)
        return Failure::system(errno);
    if (there->isLink)
        return Failure::refused(Failure::Kind::Link);
    return open(m_path + name);
}

Result<HeldFolder> HeldFolder::subfolder(const QString &relativePath, Missing missing) const
{
    if (!isHeld())
        return Failure::refused(Failure::Kind::NoFolder);
    Result<HeldFolder> current = open(m_path);
    for (const QString &step : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        if (!current)
            break;
        if (missing == Missing::Make && ::mkdir(encoded(current->m_path + step).constData(), 0777) != 0 &&
            errno != EEXIST)
            return Failure::system(errno);
        current = current->enter(step);
    }
    return current;
}

std::optional<NameStatus> HeldFolder::ownStatus() const { return isHeld() ? statusAt(m_path) : std::nullopt; }

std::optional<NameStatus> HeldFolder::status(const QString &name) const
{
    return isHeld() && !name.isEmpty() ? statusAt(m_path + name) : std::nullopt;
}

Result<bool> HeldFolder::pathLeadsHere(const QString &path) const
{
    return isHeld() && QFileInfo(path).canonicalFilePath() == QFileInfo(m_path).canonicalFilePath();
}

Result<OpenedFile> HeldFolder::openFile(const QString &name, Access access, const std::optional<FileIdentity> &) const
{
    if (!isHeld() || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    // Never through a link at the name, never waiting on a pipe put there.
    Descriptor fd(::open(encoded(m_path + name).constData(),
                         (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return errno == ELOOP    ? Failure::refused(Failure::Kind::Link)
               : errno == EISDIR ? Failure::refused(Failure::Kind::NotPlain)
                                 : Failure::system(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return Failure::system(errno);
    if (!S_ISREG(st.st_mode))
        return Failure::refused(Failure::Kind::NotPlain);
    auto handle = std::make_unique<QFile>();
    if (!handle->open(fd.get(), access == Access::ReadWrite ? QIODevice::ReadWrite : QIODevice::ReadOnly,
                      QFileDevice::AutoCloseHandle))
        return Failure::system(EIO, handle->errorString());
    fd.release();
    OpenedFile opened;
    opened.m_status.mode = unsigned(st.st_mode & 07777);
    opened.m_status.isFile = true;
    opened.m_file = std::move(handle);
    return opened;
}

Result<std::unique_ptr<QFile>> HeldFolder::createFile(const QString &name, unsigned mode) const
{
    if (!isHeld() || name.isEmpty())
        return Failure::refused(Failure::Kind::NoFolder);
    // An exclusive creation refuses any name that exists, a link included, without following it.
    Descriptor fd(::open(encoded(m_path + name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode_t(mode & 0777)));
    if (!fd)
        return errno == EEXIST ? Failure::refused(Failure::Kind::NameTaken) : Failure::system(errno);
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        fd.reset();
        ::unlink(encoded(m_path + name).constData());
        return Failure::system(EIO, file->errorString());
    }
    fd.release();
    return file;
}

Result<NewFile> HeldFolder::newFile(unsigned mode, Holds holds, const std::optional<FileIdentity> &oldBytesOf) const
{
    if (!isHeld())
        return Failure::refused(Failure::Kind::NoFolder);
    NewFile file;
    file.m_folderPath = m_path;
    file.m_holds = holds;
    Result<NamedFile> named = makeNamedFile(
        holds, oldBytesOf,
        [&](const QString &name) {
            return ::open(encoded(m_path + name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode_t(mode & 0777));
        },
        [&](const QString &name) { ::unlink(encoded(m_path + name).constData()); });
    if (!named)
        return named.error();
    file.m_fd = std::move(named->fd);
    file.m_name = named->name;
    tell(FileStep::Made);
    return file;
}

QStringList HeldFolder::names() const
{
    return isHeld() ? QDir(m_path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    : QStringList();
}

bool HeldFolder::remove(const QString &name) const
{
    return isHeld() && !name.isEmpty() && ::unlink(encoded(m_path + name).constData()) == 0;
}

bool HeldFolder::removeFolder(const QString &name, const std::optional<FileIdentity> &) const
{
    const std::optional<NameStatus> there = status(name);
    return there && !there->isLink && !there->isFile && ::rmdir(encoded(m_path + name).constData()) == 0;
}

void HeldFolder::removeContents() const
{
    for (const QString &name : names()) {
        if (::unlink(encoded(m_path + name).constData()) == 0)
            continue;
        const Result<HeldFolder> below = enter(name);
        if (!below)
            continue;
        below->removeContents();
        removeFolder(name, std::nullopt);
    }
}

Result<void> HeldFolder::sync(const NewFile &made) const
{
    if (!isHeld())
        return {};
    return syncFolder(Descriptor(fileCalls().openFolderForReading(-1, encoded(m_path).constData())), made.m_fd.get());
}

Result<void> OpenedFile::lockExclusively(std::chrono::milliseconds) const { return {}; }

std::optional<QByteArray> OpenedFile::accessList() const { return std::nullopt; }

void NewFile::removeName(const QString &name) const { ::unlink(encoded(m_folderPath + name).constData()); }

Result<void> NewFile::dropAccessList() { return {}; }

Result<void> NewFile::takeOwnerOf(const NameStatus &) { return {}; }

Result<void> NewFile::takeGroupOf(const NameStatus &) { return {}; }

Result<void> NewFile::copyAttributesOf(const OpenedFile &) { return {}; }

Result<void> NewFile::copyAccessListOf(const OpenedFile &) { return {}; }

std::optional<NameStatus> NewFile::status() const
{
    struct stat st {};
    if (!m_fd || ::fstat(m_fd.get(), &st) != 0)
        return std::nullopt;
    NameStatus status;
    status.mode = unsigned(st.st_mode & 07777);
    status.isFile = true;
    return status;
}

Result<void> NewFile::nameTemporarily() { return {}; }

Result<void> NewFile::replace(const QString &name)
{
    // A rename replaces a link at the name, never what it leads to.
    if (std::rename(encoded(m_folderPath + m_name).constData(), encoded(m_folderPath + name).constData()) != 0)
        return Failure::system(errno);
    m_name.clear();
    tell(FileStep::Named);
    return {};
}

Result<void> NewFile::linkAs(const QString &name)
{
    const QByteArray own = encoded(m_folderPath + m_name);
    const QByteArray target = encoded(m_folderPath + name);
    // A second name is never given over anything that has it, a dangling link included.
    int result = ::link(own.constData(), target.constData());
    if (result != 0 && errno != EEXIST) {
        // A file system without hard links: the name is looked at last, right before the rename.
        struct stat st {};
        if (::lstat(target.constData(), &st) == 0)
            errno = EEXIST;
        else
            result = std::rename(own.constData(), target.constData());
    } else if (result == 0) {
        ::unlink(own.constData());
    }
    if (result != 0)
        return errno == EEXIST ? Failure::refused(Failure::Kind::NameTaken) : Failure::system(errno);
    m_name.clear();
    tell(FileStep::Named);
    return {};
}
