// Where a page lives on disk: its folder held from the open to the close, its file's identity and
// mode, and the check before the rename.
#include "pagefile.h"

#include <QFileInfo>

#include <cerrno>

namespace {
void setReason(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}

const QString kChanged = QStringLiteral("It has been changed by another program");
const QString kSaving = QStringLiteral("Another program is saving it; try again once it is done");
const QString kNewBytesNotDurable =
    QStringLiteral("%1. The page holds the new bytes, but they may not survive a power cut");
} // namespace

QString unableToWrite(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Unable to write file \"%1\": %2").arg(fileName, reason);
}

PageFile::PageFile(const QString &path) : m_path(path)
{
    const QFileInfo info(path);
    QString file = path;
    if (info.isSymLink()) {
        if (const QString target = info.canonicalFilePath(); !target.isEmpty()) {
            file = target;
            m_throughLink = true;
            m_linkFolder = HeldFolder::open(info.path());
        }
    }
    const QFileInfo fileInfo(file);
    m_folder = HeldFolder::open(fileInfo.path(), &m_folderError);
    m_name = fileInfo.fileName();
    if (const std::optional<NameStatus> there = m_folder.status(m_name); there && there->isFile)
        m_file = there;
}

PageFile::Place PageFile::place(QString *why) const
{
    if (!m_folder.isHeld())
        return Place::Changed;
    const QFileInfo info(m_path);
    QString folderPath = info.path();
    if (m_throughLink) {
        // A folder on the way that may not be searched is no answer.
        if (!m_linkFolder.pathLeadsHere(info.path(), why))
            return Place::Unknown;
        // Still a link, and still to the page's file in the page's folder.
        const QFileInfo target(info.isSymLink() ? info.canonicalFilePath() : QString());
        if (target.filePath().isEmpty() || target.fileName() != m_name)
            return Place::Changed;
        folderPath = target.path();
    }
    const std::optional<bool> leads = m_folder.pathLeadsHere(folderPath, why);
    if (!leads)
        return Place::Unknown;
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

std::optional<QByteArray> PageFile::read(unsigned *mode, QString *error) const
{
    QString reason;
    if (!m_folder.isHeld())
        reason = m_folderError;
    else if (!m_file)
        reason = m_folder.status(m_name) ? QStringLiteral("It is not a plain file") : qt_error_string(ENOENT);
    else if (const Place now = place(&reason);
             now == Place::Page && m_opened && m_opened.status().identity == m_file->identity) {
        // Through the file a save holds, which is what its write will replace.
        std::optional<QByteArray> bytes = m_opened.readAll(error);
        if (bytes && mode)
            *mode = m_opened.status().mode & 0777;
        return bytes;
    } else if (now == Place::Page)
        return m_folder.read(m_name, m_file->identity, mode, error);
    else if (now != Place::Unknown)
        reason = kChanged;
    setReason(error, reason);
    return std::nullopt;
}

namespace {
// The same entry: the same file, or the same link, or nothing either time.
bool sameEntry(const std::optional<NameStatus> &a, const std::optional<NameStatus> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->identity == b->identity && a->isLink == b->isLink && a->isFile == b->isFile;
}
} // namespace

PageFile::Decision PageFile::decide(QString *why, Place *seen) const
{
    const Place now = place(why);
    if (seen)
        *seen = now;
    switch (now) {
    case Place::Page:
    case Place::Gone:
        return Decision::Own;
    case Place::Unknown:
        return Decision::Unknown;
    case Place::Changed:
        break;
    }
    if (!m_consent.given || !m_consent.folder.isHeld())
        return Decision::Changed;
    // The place the user agreed to, while the path leads there and its name holds what it held.
    const QFileInfo path(m_path);
    const std::optional<bool> leads = m_consent.folder.pathLeadsHere(path.path(), why);
    if (!leads)
        return Decision::Unknown;
    return *leads && path.fileName() == m_consent.name &&
                   sameEntry(m_consent.folder.status(m_consent.name), m_consent.replacing)
               ? Decision::Consented
               : Decision::Changed;
}

void PageFile::consent()
{
    const QFileInfo path(m_path);
    m_consent = Consent();
    m_consent.given = true;
    // The name itself as the path reads now: here, or in the folder the path leads to now.
    m_consent.folder = HeldFolder::open(path.path(), &m_consent.error);
    m_consent.name = path.fileName();
    m_consent.replacing = m_consent.folder.status(m_consent.name);
}

bool PageFile::lock(QString *error)
{
    m_opened = OpenedFile();
    if (!m_file || place() != Place::Page)
        return true;
    m_opened = m_folder.openFile(m_name, HeldFolder::Access::ReadWrite, m_file->identity);
    if (!m_opened) {
        // Who may not write the file cannot save it in any way that a lock would guard; what it
        // holds is still read for a backup.
        m_opened = m_folder.openFile(m_name, HeldFolder::Access::Read, m_file->identity);
        return true;
    }
    if (m_opened.lockExclusively(fileCalls().lockPatience) != OpenedFile::Lock::Busy)
        return true;
    m_opened = OpenedFile();
    setReason(error, kSaving);
    return false;
}

void PageFile::unlock()
{
    m_opened = OpenedFile();
    m_backup.reset();
}

void PageFile::setBackup(FileCopy copy) { m_backup = std::move(copy); }

WriteResult PageFile::write(const QByteArray &bytes, QString *error)
{
    m_pending = bytes;
    m_lastResult = writeNow(error);
    // The lock lasts until the new bytes are synced, and no longer: not over a question.
    m_opened = OpenedFile();
    m_waiting = m_lastResult == WriteResult::Cancelled;
    if (!m_waiting)
        decline();
    return m_lastResult;
}

void PageFile::decline()
{
    m_waiting = false;
    m_pending.clear();
    m_consent = Consent();
    m_backup.reset();
}

WriteResult PageFile::writeAgain(QString *error)
{
    const QByteArray bytes = m_pending;
    return write(bytes, error);
}

WriteResult PageFile::stopped(Decision decision, const QString &why, QString *error)
{
    if (decision == Decision::Unknown) {
        setReason(error, why);
        return WriteResult::Failed;
    }
    setReason(error, kChanged);
    return WriteResult::Cancelled;
}

WriteResult PageFile::writeNow(QString *error)
{
    if (!m_folder.isHeld()) {
        setReason(error, m_folderError);
        return WriteResult::Failed;
    }
    if (m_consent.given && !m_consent.folder.isHeld()) {
        setReason(error, m_consent.error);
        return WriteResult::Failed;
    }
    QString why;
    // Looked at before the new file exists: a changed place stops the write before anything is
    // made.
    Place seen = Place::Gone;
    Decision decision = decide(&why, &seen);
    if (decision == Decision::Unknown || decision == Decision::Changed)
        return stopped(decision, why, error);
    const bool own = decision == Decision::Own;
    if (own && seen == Place::Page && !m_opened) {
        if (!lock(error))
            return WriteResult::Failed;
        // Another save may have ended while this one waited: looked at again.
        if (const Decision now = decide(&why, &seen); now != decision)
            return stopped(now == Decision::Unknown ? now : Decision::Changed, why, error);
    }
    ReplaceOptions options;
    if (m_file) {
        options.mode = m_file->mode & 0777;
        // The page's own file stays whose it is; anything else that took the name is replaced.
        if (seen == Place::Page)
            options.keep = m_file->identity;
    }
    if (own && seen == Place::Page) {
        if (m_opened && m_opened.file()->isWritable())
            options.kept = &m_opened;
        if (m_backup)
            options.oldBytes = &*m_backup;
    }
    Decision last = decision;
    options.beforeRename = [&] {
        last = decide(&why);
        return last == decision;
    };
    std::optional<NameStatus> written;
    WriteResult result = replaceInFolder(own ? m_folder : m_consent.folder, own ? m_name : m_consent.name, m_pending,
                                         options, error, &written);
    if (written)
        adopt(!own, *written);
    if (result == WriteResult::Cancelled) {
        setReason(error, last == Decision::Unknown ? why : kChanged);
        if (last == Decision::Unknown)
            result = WriteResult::Failed;
    }
    if (result == WriteResult::NotDurable && !(own && putBackupBack()) && error)
        *error = kNewBytesNotDurable.arg(*error);
    return result;
}

bool PageFile::putBackupBack()
{
    const std::optional<QByteArray> bytes = m_backup ? m_backup->folder.read(m_backup->name) : std::nullopt;
    return bytes && putBack(*bytes);
}

bool PageFile::putBack(const QByteArray &bytes)
{
    if (read() == bytes)
        return true;
    Place seen = Place::Gone;
    if (decide(nullptr, &seen) != Decision::Own)
        return false;
    ReplaceOptions options;
    if (m_file) {
        options.mode = m_file->mode & 0777;
        if (seen == Place::Page)
            options.keep = m_file->identity;
    }
    std::optional<NameStatus> restored;
    const WriteResult result = replaceInFolder(m_folder, m_name, bytes, options, nullptr, &restored);
    if (restored)
        adopt(false, *restored);
    return result == WriteResult::Written || result == WriteResult::NotDurable;
}

QString PageFile::leftoverCopy() const
{
    if (!m_file || !m_file->identity)
        return QString();
    const QString name = oldBytesName(*m_file->identity);
    const std::optional<NameStatus> there = m_folder.status(name);
    return there && there->isFile ? m_folder.path() + name : QString();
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
