// Whole files as bytes, folder listings, temporary files, the private folder of a child program's
// run.
#include "filehelpers.h"

#include "base/exception.h"
#include "platform/folderlist.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace {

// The temporary folder, made with its parents when missing.
Result<QString> madeTempFolder()
{
    // Qt names no temporary folder at all while the one TMPDIR names does not exist yet.
    QString folder = QDir::tempPath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    if (!QDir().mkpath(folder))
        return Failure::system(ENOTDIR, QStringLiteral("Unable to create directory \"%1\"").arg(folder));
    return folder;
}

// The temporary folder, or the exception that says why there is none.
QString tempFolderOrRaise()
{
    const Result<QString> folder = madeTempFolder();
    if (!folder)
        throw Exception(folder.error().text);
    return *folder;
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

QString TempFileName() { return newFileIn(tempFolderOrRaise())->fileName(); }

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
    const std::unique_ptr<QTemporaryFile> file = newFileIn(tempFolderOrRaise());
    fileName = file->fileName();
    return writeAll(*file, text);
}

RunFolder::RunFolder(const QString &pattern) : m_dir(pattern)
{
    // Removed through the held folder, never by its path: what has the name by then may be a
    // link to someone's own folder, whose files a removal by path would take.
    m_dir.setAutoRemove(false);
}

Result<std::unique_ptr<RunFolder>> RunFolder::make()
{
    const Result<QString> temporary = madeTempFolder();
    if (!temporary)
        return temporary.error();
    std::unique_ptr<RunFolder> run(new RunFolder(*temporary + QStringLiteral("/runXXXXXX")));
    const auto unable = [&run](const QString &reason) {
        return Failure::system(EIO, QStringLiteral("Unable to create directory \"%1\": %2").arg(run->path(), reason));
    };
    if (!run->m_dir.isValid())
        return unable(run->m_dir.errorString());
    // Held from now on: another user who renames the folder away and puts one of their own
    // under its name changes nothing that is read through it. A folder that is not the run's
    // own goes again with the run, an empty one only and never through a link.
    const QFileInfo info(run->path());
    Result<HeldFolder> parent = HeldFolder::open(info.path());
    if (!parent)
        return unable(parent.error().text);
    run->m_parent = std::move(parent).value();
    Result<HeldFolder> folder = run->m_parent.enter(info.fileName());
    if (!folder)
        return unable(folder.error().text);
    const std::optional<NameStatus> own = folder->ownStatus();
    if (!own || !isOwnFile(*own) || (own->mode & 077) != 0)
        return unable(QStringLiteral("another folder has taken its name"));
    run->m_folder = std::move(folder).value();
    return run;
}

RunFolder::~RunFolder()
{
    m_folder.removeContents();
    // The name goes only while it still is this folder, or while nothing but an empty folder
    // has it.
    m_parent.removeFolder(QFileInfo(m_dir.path()).fileName(), m_folder.identity());
}

Result<RunFolder::MadeFile> RunFolder::newFile() const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = madeUpName(QStringLiteral("TMP"), QStringLiteral(".tmp"));
        // Next to the folder's descriptor, never through its path, which someone may have
        // swapped by then.
        Result<std::unique_ptr<QFile>> file = m_folder.createFile(name, 0600);
        if (file)
            return MadeFile{std::move(file).value(), m_dir.filePath(name)};
        if (!file.error().is(Failure::Kind::NameTaken))
            return Failure::system(
                file.error().code,
                QStringLiteral("Unable to create file \"%1\": %2").arg(m_dir.filePath(name), file.error().text));
    }
    return Failure::system(EEXIST, QStringLiteral("Unable to create file in \"%1\": no free name").arg(m_dir.path()));
}

Result<QString> RunFolder::saveFile(const QByteArray &text) const
{
    Result<MadeFile> made = newFile();
    if (!made)
        return made.error();
    if (!writeAll(*made->file, text))
        return Failure::system(
            EIO, QStringLiteral("Unable to write file \"%1\": %2").arg(made->path, made->file->errorString()));
    return made->path;
}

Result<std::unique_ptr<QFile>> RunFolder::openFile(const QString &fileName) const
{
    const QFileInfo info(fileName);
    if (info.path() != m_dir.path())
        return Failure::refused(Failure::Kind::Outside,
                                QStringLiteral("\"%1\" is not a file of this run").arg(fileName));
    // Never waits on a pipe a child left at the name.
    Result<OpenedFile> opened = m_folder.openFile(info.fileName(), HeldFolder::Access::Read);
    if (opened)
        return opened->take();
    const Failure::Kind kind = opened.error().kind;
    if (kind == Failure::Kind::Link || kind == Failure::Kind::NotPlain)
        return Failure::refused(kind, refusalWords(kind, u'"' + fileName + u'"'));
    return opened.error();
}

QByteArray RunFolder::loadFile(const QString &fileName) const
{
    const Result<std::unique_ptr<QFile>> file = openFile(fileName);
    if (!file)
        return QByteArray();
    QByteArray bytes = (*file)->readAll();
    return (*file)->error() == QFileDevice::NoError ? bytes : QByteArray();
}
