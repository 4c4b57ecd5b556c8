// Where a page lives on disk: its folder held from the open to the close, its file's identity and
// mode, one save at a time, and the check before the rename.
#include "pagefile.h"

#include <QFileInfo>

#include <cerrno>

namespace {
const QString kNewBytesNotDurable =
    QStringLiteral("%1. The page holds the new bytes, but they may not survive a power cut");

// The same entry: the same file, or the same link, or nothing either time.
bool sameEntry(const std::optional<NameStatus> &a, const std::optional<NameStatus> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->identity == b->identity && a->isLink == b->isLink && a->isFile == b->isFile;
}

// The folder at path, or none with the failure kept.
HeldFolder heldOrNone(const QString &path, Failure *failure = nullptr)
{
    Result<HeldFolder> folder = HeldFolder::open(path);
    if (!folder) {
        if (failure)
            *failure = folder.error();
        return HeldFolder();
    }
    return std::move(folder).value();
}
} // namespace

QString unableToWrite(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Unable to write file \"%1\": %2").arg(fileName, reason);
}

PageFile::PageFile(const QString &path) : m_path(path)
{
    const QString file = followingLink(path);
    if (file != path) {
        m_throughLink = true;
        m_linkFolder = heldOrNone(QFileInfo(path).path());
    }
    const QFileInfo fileInfo(file);
    m_folder = heldOrNone(fileInfo.path(), &m_folderFailure);
    m_name = fileInfo.fileName();
    if (const std::optional<NameStatus> there = m_folder.status(m_name); there && there->isFile)
        m_file = there;
}

Result<PageFile::Place> PageFile::place() const
{
    if (!m_folder.isHeld())
        return Place::Changed;
    const QFileInfo info(m_path);
    QString folderPath = info.path();
    if (m_throughLink) {
        // A folder on the way that may not be searched is no answer.
        if (const Result<bool> leads = m_linkFolder.pathLeadsHere(info.path()); !leads)
            return leads.error();
        // Still a link, and still to the page's file in the page's folder.
        const QString target = followingLink(m_path);
        if (target == m_path || QFileInfo(target).fileName() != m_name)
            return Place::Changed;
        folderPath = QFileInfo(target).path();
    }
    const Result<bool> leads = m_folder.pathLeadsHere(folderPath);
    if (!leads)
        return leads.error();
    if (!*leads)
        return Place::Changed;
    const std::optional<NameStatus> there = m_folder.status(m_name);
    if (!there)
        return Place::Gone;
    return m_file && there->holds(*m_file) ? Place::Page : Place::Changed;
}

std::optional<unsigned> PageFile::mode()
{
    if (!m_file)
        return std::nullopt;
    if (const std::optional<NameStatus> there = m_folder.status(m_name); there && there->holds(*m_file))
        m_file->mode = there->mode;
    return m_file->mode & 0777;
}

Result<QByteArray> PageFile::read(unsigned *mode) const
{
    if (!m_folder.isHeld())
        return m_folderFailure;
    if (!m_file)
        return m_folder.status(m_name) ? Failure::refused(Failure::Kind::NotPlain) : Failure::system(ENOENT);
    const Result<Place> now = place();
    if (!now)
        return now.error();
    if (*now != Place::Page)
        return Failure::refused(Failure::Kind::Changed);
    if (!m_opened || m_opened.status().identity != m_file->identity)
        return m_folder.read(m_name, m_file->identity, mode);
    // Through the file a save holds, which is what its write will replace.
    Result<QByteArray> bytes = m_opened.readAll();
    if (bytes && mode)
        *mode = m_opened.status().mode & 0777;
    return bytes;
}

Result<PageFile::Decision> PageFile::decide(Place *seen) const
{
    const Result<Place> now = place();
    if (!now)
        return now.error();
    if (seen)
        *seen = *now;
    if (*now != Place::Changed)
        return Decision::Own;
    if (!m_consent.given || !m_consent.folder.isHeld())
        return Failure::refused(Failure::Kind::Changed);
    // The place the user agreed to, while the path leads there and its name holds what it held.
    const QFileInfo path(m_path);
    const Result<bool> leads = m_consent.folder.pathLeadsHere(path.path());
    if (!leads)
        return leads.error();
    if (*leads && path.fileName() == m_consent.name &&
        sameEntry(m_consent.folder.status(m_consent.name), m_consent.replacing))
        return Decision::Consented;
    return Failure::refused(Failure::Kind::Changed);
}

void PageFile::consent()
{
    const QFileInfo path(m_path);
    m_consent = Consent();
    m_consent.given = true;
    // The name itself as the path reads now: here, or in the folder the path leads to now.
    m_consent.folder = heldOrNone(path.path(), &m_consent.failure);
    m_consent.name = path.fileName();
    m_consent.replacing = m_consent.folder.status(m_consent.name);
}

Result<void> PageFile::lock()
{
    m_opened = OpenedFile();
    if (!m_file || place().valueOr(Place::Changed) != Place::Page)
        return {};
    Result<OpenedFile> opened = m_folder.openFile(m_name, HeldFolder::Access::ReadWrite, m_file->identity);
    if (!opened) {
        // Who may not write the file cannot save it in any way that a lock would guard; what it
        // holds is still read for a backup.
        m_opened = m_folder.openFile(m_name, HeldFolder::Access::Read, m_file->identity).valueOr(OpenedFile());
        return {};
    }
    m_opened = std::move(opened).value();
    if (Result<void> locked = m_opened.lockExclusively(fileCalls().lockPatience); !locked) {
        m_opened = OpenedFile();
        return locked;
    }
    return {};
}

void PageFile::unlock()
{
    m_opened = OpenedFile();
    m_backup.reset();
}

void PageFile::setBackup(FileCopy copy) { m_backup = std::move(copy); }

Result<void> PageFile::write(const QByteArray &bytes)
{
    m_pending = bytes;
    Result<void> written = writeNow();
    // The lock lasts until the new bytes are synced, and no longer: not over a question.
    m_opened = OpenedFile();
    m_waiting = !written && written.error().is(Failure::Kind::Changed);
    if (!m_waiting)
        decline();
    return written;
}

void PageFile::decline()
{
    m_waiting = false;
    m_pending.clear();
    m_consent = Consent();
    m_backup.reset();
}

Result<void> PageFile::writeAgain()
{
    const QByteArray bytes = m_pending;
    return write(bytes);
}

Result<void> PageFile::writeNow()
{
    if (!m_folder.isHeld())
        return m_folderFailure;
    if (m_consent.given && !m_consent.folder.isHeld())
        return m_consent.failure;
    // Looked at before the new file exists: a changed place stops the write before anything is
    // made.
    Place seen = Place::Gone;
    Result<Decision> decision = decide(&seen);
    if (!decision)
        return decision.error();
    const bool own = *decision == Decision::Own;
    if (own && seen == Place::Page && !m_opened) {
        if (Result<void> locked = lock(); !locked)
            return locked;
        // Another save may have ended while this one waited: looked at again.
        const Result<Decision> now = decide(&seen);
        if (!now)
            return now.error();
        if (*now != *decision)
            return Failure::refused(Failure::Kind::Changed);
    }
    ReplaceOptions options = keeping(seen);
    if (own && seen == Place::Page) {
        if (m_opened.isWritable())
            options.kept = &m_opened;
        if (m_backup)
            options.oldBytes = &*m_backup;
    }
    std::optional<Failure> lastLook;
    options.beforeRename = [&] {
        const Result<Decision> last = decide();
        if (last && *last == *decision)
            return true;
        lastLook = last ? Failure::refused(Failure::Kind::Changed) : last.error();
        return false;
    };
    const HeldFolder &folder = own ? m_folder : m_consent.folder;
    const QString &name = own ? m_name : m_consent.name;
    const Result<NameStatus> written = replaceInFolder(folder, name, m_pending, options);
    // The new bytes are synced, or will not be: the lock ends, and the file it held may be the
    // page's no longer.
    m_opened = OpenedFile();
    adoptWritten(written, !own, folder, name);
    if (written)
        return {};
    // The last look could not tell where the path leads: that reason, not a change.
    if (written.error().is(Failure::Kind::Changed) && lastLook)
        return *lastLook;
    if (!written.error().is(Failure::Kind::NotDurable))
        return written.error();
    // In place, but its entry may not survive a power cut.
    if (own && putBackupBack())
        return written.error();
    Failure notDurable = written.error();
    notDurable.text = kNewBytesNotDurable.arg(notDurable.text);
    return notDurable;
}

bool PageFile::putBackupBack()
{
    const Result<QByteArray> bytes = m_backup ? m_backup->folder.read(m_backup->name) : Failure::system(ENOENT);
    if (!bytes)
        return false;
    const Result<void> put = putBack(*bytes);
    return put || put.error().is(Failure::Kind::NotDurable);
}

Result<void> PageFile::putBack(const QByteArray &bytes)
{
    if (const Result<QByteArray> now = read(); now && *now == bytes)
        return {};
    Place seen = Place::Gone;
    if (const Result<Decision> decision = decide(&seen); !decision || *decision != Decision::Own)
        return decision ? Failure::refused(Failure::Kind::Changed) : decision.error();
    const Result<NameStatus> restored = replaceInFolder(m_folder, m_name, bytes, keeping(seen));
    adoptWritten(restored, false, m_folder, m_name);
    if (!restored)
        return restored.error();
    return {};
}

Result<void> PageFile::writeBeside(const QString &name, const QByteArray &bytes) const
{
    if (!m_file)
        return Failure::system(ENOENT);
    const Result<OpenedFile> page = m_folder.openFile(m_name, HeldFolder::Access::Read, m_file->identity);
    if (!page)
        return page.error();
    return writeCopyIn(folderOfPath(), name, bytes, *page);
}

QString PageFile::leftoverCopy() const
{
    if (!m_file || !m_file->identity)
        return QString();
    const QString name = oldBytesName(*m_file->identity);
    const std::optional<NameStatus> there = m_folder.status(name);
    return there && there->isFile ? m_folder.path() + name : QString();
}

ReplaceOptions PageFile::keeping(Place seen) const
{
    ReplaceOptions options;
    if (m_file) {
        options.mode = m_file->mode & 0777;
        // The page's own file stays whose it is; anything else that took the name is replaced.
        if (seen == Place::Page)
            options.keep = m_file->identity;
    }
    return options;
}

void PageFile::adoptWritten(const Result<NameStatus> &written, bool moved, const HeldFolder &folder,
                            const QString &name)
{
    if (written)
        adopt(moved, *written);
    else if (written.error().is(Failure::Kind::NotDurable))
        if (const std::optional<NameStatus> there = folder.status(name); there && there->isFile)
            adopt(moved, *there);
}

void PageFile::adopt(bool moved, const NameStatus &written)
{
    if (moved) {
        m_folder = std::move(m_consent.folder);
        m_linkFolder = HeldFolder();
        m_throughLink = false;
        m_name = m_consent.name;
    }
    m_file = written;
}
