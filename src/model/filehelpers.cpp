// Whole files as bytes, folder listings, temporary files, the private folder of a child program's
// run.
#include "filehelpers.h"

#include "base/exception.h"
#include "platform/folderlist.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

namespace {

// The temporary folder, made with its parents when missing.
QString madeTempFolder()
{
    // Qt names no temporary folder at all while the one TMPDIR names does not exist yet.
    QString folder = QDir::tempPath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    if (!QDir().mkpath(folder))
        throw Exception(QStringLiteral("Unable to create directory \"%1\"").arg(folder));
    return folder;
}

// Creates a new empty file in folder exclusively, for its owner only, open for reading and
// writing. Neither closing it nor letting it go removes it.
std::unique_ptr<QTemporaryFile> newFileIn(const QString &folder)
{
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/TMPXXXXXX.tmp"));
    file->setAutoRemove(false);
    if (!file->open())
        throw Exception(
            QStringLiteral("Unable to create file \"%1\": %2").arg(file->fileTemplate(), file->errorString()));
    return file;
}

// Writes text to the open file and closes it; false on any error.
bool writeAll(QFileDevice &file, const QByteArray &text)
{
    if (!text.isEmpty() && file.write(text) != text.size())
        return false;
    if (!file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

} // namespace

QString TempFileName() { return newFileIn(madeTempFolder())->fileName(); }

void ListFolder(const QString &dir, const QString &mask, unsigned attr, QStringList *list)
{
    if (!list)
        return;
    const QString folder = platform::withTrailingSlash(dir);
    list->append(platform::listFolderEntries(folder, mask, platform::FileAttrs::fromInt(attr)));
}

QByteArray LoadFileToString(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || QFileInfo(file).isDir())
        return QByteArray();
    const qint64 size = file.size();
    if (size <= 0)
        return QByteArray();
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

bool SaveStringToFile(const QByteArray &text, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return writeAll(file, text);
}

bool SaveToTempFile(const QByteArray &text, QString &fileName)
{
    const std::unique_ptr<QTemporaryFile> file = newFileIn(madeTempFolder());
    fileName = file->fileName();
    return writeAll(*file, text);
}

RunFolder::RunFolder() : m_dir(madeTempFolder() + QStringLiteral("/runXXXXXX"))
{
    if (!m_dir.isValid())
        throw Exception(QStringLiteral("Unable to create directory \"%1\": %2").arg(m_dir.path(), m_dir.errorString()));
    // Removed through the held folder, never by its path: what has the name by then may be a
    // link to someone's own folder, whose files a removal by path would take.
    m_dir.setAutoRemove(false);
    // Held from now on: another user who renames the folder away and puts one of their own
    // under its name changes nothing that is read through it.
    const QFileInfo info(m_dir.path());
    QString reason;
    m_parent = HeldFolder::open(info.path(), &reason);
    if (m_parent.isHeld())
        m_folder = m_parent.enter(info.fileName(), &reason);
    const std::optional<NameStatus> own = m_folder.ownStatus();
    if (!own || !isOwnFile(*own) || (own->mode & 077) != 0) {
        if (own)
            reason = QStringLiteral("another folder has taken its name");
        // An empty folder only, and never through a link.
        m_parent.removeFolder(info.fileName(), std::nullopt);
        throw Exception(QStringLiteral("Unable to create directory \"%1\": %2").arg(m_dir.path(), reason));
    }
}

RunFolder::~RunFolder()
{
    m_folder.removeContents();
    // The name goes only while it still is this folder.
    m_parent.removeFolder(QFileInfo(m_dir.path()).fileName(), m_folder.identity());
}

std::unique_ptr<QFile> RunFolder::newFile(QString &fileName) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral("TMP%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        fileName = m_dir.filePath(name);
        QString reason;
        // Next to the folder's descriptor, never through its path, which someone may have
        // swapped by then.
        if (std::unique_ptr<QFile> file = m_folder.createFile(name, 0600, &reason))
            return file;
        if (reason != kNameTaken)
            throw Exception(QStringLiteral("Unable to create file \"%1\": %2").arg(fileName, reason));
    }
    throw Exception(QStringLiteral("Unable to create file in \"%1\": no free name").arg(m_dir.path()));
}

bool RunFolder::saveFile(const QByteArray &text, QString &fileName) const
{
    const std::unique_ptr<QFile> file = newFile(fileName);
    return writeAll(*file, text);
}

std::unique_ptr<QFile> RunFolder::openFile(const QString &fileName, QString &error) const
{
    const QFileInfo info(fileName);
    if (info.path() != m_dir.path()) {
        error = QStringLiteral("\"%1\" is not a file of this run").arg(fileName);
        return nullptr;
    }
    // Never waits on a pipe a child left at the name.
    OpenedFile opened = m_folder.openFile(info.fileName(), HeldFolder::Access::Read);
    switch (opened.refusal()) {
    case OpenedFile::Refusal::None:
        return opened.take();
    case OpenedFile::Refusal::Link:
        error = QStringLiteral("\"%1\" is a link").arg(fileName);
        break;
    case OpenedFile::Refusal::NotPlain:
        error = QStringLiteral("\"%1\" is not a plain file").arg(fileName);
        break;
    default:
        error = opened.reason();
        break;
    }
    return nullptr;
}

QByteArray RunFolder::loadFile(const QString &fileName) const
{
    QString error;
    const std::unique_ptr<QFile> file = openFile(fileName, error);
    if (!file)
        return QByteArray();
    QByteArray bytes = file->readAll();
    return file->error() == QFileDevice::NoError ? bytes : QByteArray();
}
