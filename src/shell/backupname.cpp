// Where backup copies go, their names and their safe creation relative to the page's held folder,
// or in the folder an absolute backup path names.
#include "backupname.h"

#include "base/atomicfile.h"
#include "model/pagefile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {
bool isDelimiter(QChar c) { return c == u'/' || c == u'\\'; }

// The folder part of a path, without its trailing delimiter; empty without one.
QString folderPart(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isDelimiter(path[i]))
            return path.left(i);
    return QString();
}

// The long time format has a time zone on many locales; the time stamp has none.
QString timeFormatWithoutZone(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return format.trimmed();
}

bool makeFolder(const QString &folder) { return QDir().mkpath(folder) && QFileInfo(folder).isDir(); }

// Where the backups of a page in pageFolder go under the setting backupPath: a folder below the
// page's, reached from it without following a link, or a folder of its own, made when missing;
// the page's own folder when that cannot be.
HeldFolder ownBackupFolder(const HeldFolder &pageFolder, const QString &backupPath)
{
    const QString &b = backupPath;
    if (b.isEmpty() || folderPart(b) == u".")
        return HeldFolder();
    if (!platform::HasDrive(b))
        return pageFolder.subfolder(QString(b).replace(u'\\', u'/'));
    // A drive or share of another platform is no place here.
    return QDir::isAbsolutePath(b) && makeFolder(b) ? HeldFolder::open(b) : HeldFolder();
}

HeldFolder backupFolder(const HeldFolder &pageFolder, const QString &backupPath)
{
    HeldFolder own = ownBackupFolder(pageFolder, backupPath);
    return own.isHeld() ? std::move(own) : pageFolder.subfolder(QString());
}

QString backupBaseName(const QString &pagePath, const QDateTime &when, const QLocale &locale)
{
    return QFileInfo(pagePath).completeBaseName() + u'.' + backupTimeStamp(when, locale);
}

QString numbered(const QString &base, int n)
{
    return base + (n < 2 ? QString() : u'-' + QString::number(n)) + QStringLiteral(".bak");
}

// The first backup name from n on that nothing in folder has, a link included.
int freeNumber(const HeldFolder &folder, const QString &base, int n)
{
    while (n < 10000 && folder.status(numbered(base, n)))
        ++n;
    return n;
}

// Writes bytes to the new file name in folder and reads them back; a copy that is not exact is
// removed.
bool copyExactly(const QByteArray &bytes, unsigned mode, const HeldFolder &folder, const QString &name)
{
    // A copy is never readable by more users than its page.
    if (!writeNewFileIn(folder, name, bytes, mode & 0666))
        return false;
    if (folder.read(name) == bytes)
        return true;
    folder.remove(name);
    return false;
}
} // namespace

QString backupTimeStamp(const QDateTime &when, const QLocale &locale)
{
    QString text = locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
                   locale.toString(when.time(), timeFormatWithoutZone(locale));
    for (QChar &c : text) {
        if (c == u' ')
            c = u'_';
        else if (c == u'/' || c == u':' || c == u'\\')
            c = u'-';
    }
    return text;
}

QString makeBackupPath(const QString &pagePath, const QString &backupPath, const QDateTime &when, const QLocale &locale)
{
    const HeldFolder folder = backupFolder(HeldFolder::open(QFileInfo(pagePath).path()), backupPath);
    const QString base = backupBaseName(pagePath, when, locale);
    return folder.path() + numbered(base, freeNumber(folder, base, 1));
}

QString makeBackup(const HeldFolder &pageFolder, const QString &pagePath, const QString &backupPath,
                   const QByteArray &bytes, unsigned mode, const QDateTime &when, const QLocale &locale)
{
    const HeldFolder folder = backupFolder(pageFolder, backupPath);
    const QString base = backupBaseName(pagePath, when, locale);
    for (int n = freeNumber(folder, base, 1); n < 10000; n = freeNumber(folder, base, n + 1)) {
        const QString name = numbered(base, n);
        if (copyExactly(bytes, mode, folder, name))
            return folder.path() + name;
        // Anything but another file taking the name first ends it.
        if (!folder.status(name))
            break;
    }
    return QString();
}

bool restoreBackup(const QByteArray &backup, PageFile &page)
{
    if (page.read() == backup)
        return true;
    return page.write(backup) == WriteResult::Written;
}
