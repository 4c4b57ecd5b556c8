// What both ways of the steps on files share: descriptors, names, modes, reading a whole file,
// writing and syncing bytes, and the moves of the unit's objects.
#include "heldfolder.h"

#include "heldfolder_p.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace heldFolderSteps {

QString temporaryName(HeldFolder::Holds holds)
{
    return madeUpName(QStringLiteral("pellorin-"),
                      holds == HeldFolder::Holds::OldBytes ? QStringLiteral(".old") : QStringLiteral(".new"));
}

void tell(FileStep step)
{
    if (fileCalls().step)
        fileCalls().step(step);
}

} // namespace heldFolderSteps

namespace {
// A folder's sync that the file system answers so cannot sync folders; PostgreSQL's durable
// rename takes the same answers for done.
bool cannotSyncFolders(int error)
{
    return error == EINVAL || error == EBADF || error == ENOTSUP || error == EOPNOTSUPP;
}

// A file system that keeps no modes refuses them so, also for a file just made.
bool keepsNoModes(int error) { return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM; }

// Writes bytes at the start of fd, in pieces; the steps between pieces are told, so that a test
// can stop the program half-way. errno is set on failure.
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
            heldFolderSteps::tell(FileStep::Writing);
    }
    return true;
}

// Makes the bytes written to fd durable.
Result<void> syncFile(int fd)
{
    if (fileCalls().syncFile(fd) != 0)
        return Failure::system(errno);
    heldFolderSteps::tell(FileStep::Synced);
    return {};
}

} // namespace

namespace heldFolderSteps {

Result<NamedFile> makeNamedFile(HeldFolder::Holds holds, const std::optional<FileIdentity> &oldBytesOf,
                                const std::function<int(const QString &name)> &make,
                                const std::function<void(const QString &name)> &remove)
{
    if (holds == HeldFolder::Holds::OldBytes && oldBytesOf) {
        const QString name = oldBytesName(*oldBytesOf);
        remove(name);
        if (Descriptor fd(make(name)); fd)
            return NamedFile{std::move(fd), name};
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryName(holds);
        if (Descriptor fd(make(name)); fd)
            return NamedFile{std::move(fd), name};
        if (errno != EEXIST)
            return Failure::system(errno);
    }
    return Failure::system(EEXIST, QStringLiteral("No free name for a temporary file"));
}

Result<void> syncFolder(Descriptor readable, int made)
{
    if (!readable) {
        const int reason = errno;
        // A folder one may enter and write but not read: its whole file system is synced
        // instead, through the file just named there.
        if (reason == EACCES && made >= 0)
            return fileCalls().syncFileSystem(made) == 0 ? Result<void>() : Failure::system(errno);
        return Failure::system(reason);
    }
    if (fileCalls().syncFolder(readable.get()) == 0 || cannotSyncFolders(errno))
        return {};
    return Failure::system(errno);
}

} // namespace heldFolderSteps

using namespace heldFolderSteps;

QString madeUpName(const QString &prefix, const QString &suffix)
{
    return prefix + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) + suffix;
}

QString oldBytesName(const FileIdentity &file)
{
    // The same for the same file, so that a torn file's copy is found again; files in one folder
    // share a device, and their inode numbers differ in their lower half.
    return QStringLiteral("pellorin-%1.old").arg(quint32(file.inode ^ (file.inode >> 32)), 8, 16, QLatin1Char('0'));
}

bool isOwnFile(const NameStatus &status) { return !status.owner || *status.owner == uint32_t(::geteuid()); }

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

void Descriptor::reset(int fd)
{
    if (m_fd >= 0) {
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
    }
    m_fd = fd;
}

Result<QByteArray> HeldFolder::read(const QString &name, const std::optional<FileIdentity> &only, unsigned *mode) const
{
    const Result<OpenedFile> opened = openFile(name, Access::Read, only);
    if (!opened)
        return opened.error();
    Result<QByteArray> bytes = opened->readAll();
    if (bytes && mode)
        *mode = opened->status().mode & 0777;
    return bytes;
}

Result<QByteArray> OpenedFile::readAll() const
{
    if (!m_file)
        return Failure::refused(Failure::Kind::NoFolder);
    m_file->seek(0);
    QByteArray bytes = m_file->readAll();
    if (m_file->error() != QFileDevice::NoError)
        return Failure::system(EIO, m_file->errorString());
    return bytes;
}

Result<void> OpenedFile::overwrite(const QByteArray &bytes) const
{
    if (!m_file)
        return Failure::refused(Failure::Kind::NoFolder);
    const int fd = m_file->handle();
    // The new bytes first, then the end cut: the file is never shorter than both.
    if (!writeAllAt(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0)
        return Failure::system(errno);
    return syncFile(fd);
}

OpenedFile::~OpenedFile() = default;

OpenedFile::OpenedFile(OpenedFile &&other) noexcept : m_file(std::move(other.m_file)), m_status(other.m_status) {}

OpenedFile &OpenedFile::operator=(OpenedFile &&other) noexcept
{
    if (this != &other) {
        m_file = std::move(other.m_file);
        m_status = other.m_status;
    }
    return *this;
}

NewFile::NewFile(NewFile &&other) noexcept
    : m_at(other.m_at), m_folderPath(std::move(other.m_folderPath)), m_fd(std::move(other.m_fd)),
      m_name(std::exchange(other.m_name, QString())), m_holds(other.m_holds)
{}

NewFile &NewFile::operator=(NewFile &&other) noexcept
{
    if (this != &other) {
        // What this one held goes first, its name with it.
        const NewFile gone(std::move(*this));
        m_at = other.m_at;
        m_folderPath = std::move(other.m_folderPath);
        m_fd = std::move(other.m_fd);
        m_name = std::exchange(other.m_name, QString());
        m_holds = other.m_holds;
    }
    return *this;
}

NewFile::~NewFile()
{
    if (!m_name.isEmpty())
        removeName(m_name);
}

Result<void> NewFile::setMode(unsigned mode)
{
    if (fileCalls().changeMode(m_fd.get(), mode & 07777) == 0 || keepsNoModes(errno))
        return {};
    return Failure::system(errno);
}

Result<void> NewFile::write(const QByteArray &bytes)
{
    if (!writeAllAt(m_fd.get(), bytes))
        return Failure::system(errno);
    return syncFile(m_fd.get());
}

Result<void> NewFile::nameAsOldBytesOf(const FileIdentity &file)
{
    const QString name = oldBytesName(file);
    if (m_name == name)
        return {};
    // An older copy of the same file was left by a save that ended before it could remove it;
    // the file was written whole since, or its bytes would not be copied now.
    removeName(name);
    if (Result<void> named = linkAs(name); !named)
        return named;
    m_name = name;
    return {};
}

QString NewFile::leave() { return std::exchange(m_name, QString()); }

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
