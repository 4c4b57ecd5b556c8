// Where backup copies go, their names and their safe creation relative to the page's held folder,
// or in the folder an absolute backup path names.
#include "backupname.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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

// Where the backups of a page in pageFolder go under the setting backupPath: a folder below the
// page's, reached from it without following a link, or a folder of its own, reached without a
// link another user could have put on the way; each made when missing (or not, as missing
// says). The page's own folder when that cannot be.
HeldFolder ownBackupFolder(const HeldFolder &pageFolder, const QString &backupPath, HeldFolder::Missing missing)
{
    const QString &b = backupPath;
    if (b.isEmpty() || folderPart(b) == u".")
        return HeldFolder();
    if (!platform::HasDrive(b))
        return pageFolder.subfolder(QString(b).replace(u'\\', u'/'), missing).valueOr(HeldFolder());
    // A drive or share of another platform is no place here.
    return QDir::isAbsolutePath(b) ? HeldFolder::reach(b, missing).valueOr(HeldFolder()) : HeldFolder();
}

HeldFolder backupFolder(const HeldFolder &pageFolder, const QString &backupPath,
                        HeldFolder::Missing missing = HeldFolder::Missing::Make)
{
    HeldFolder own = ownBackupFolder(pageFolder, backupPath, missing);
    return own.isHeld() ? std::move(own) : pageFolder.subfolder(QString()).valueOr(HeldFolder());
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

// Writes bytes, those of page, to the new file name in folder and reads them back; a copy that
// is not exact is removed.
bool copyExactly(const QByteArray &bytes, const OpenedFile &page, const HeldFolder &folder, const QString &name)
{
    // A copy whose folder did not sync is kept: its bytes are.
    if (const Result<void> copied = writeCopyIn(folder, name, bytes, page);
        !copied && !copied.error().is(Failure::Kind::NotDurable))
        return false;
    if (const Result<QByteArray> back = folder.read(name); back && *back == bytes)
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
    const HeldFolder folder =
        backupFolder(HeldFolder::open(QFileInfo(pagePath).path()).valueOr(HeldFolder()), backupPath);
    const QString base = backupBaseName(pagePath, when, locale);
    return folder.path() + numbered(base, freeNumber(folder, base, 1));
}

std::optional<FileCopy> makeBackup(const HeldFolder &pageFolder, const QString &pagePath, const QString &backupPath,
                                   const QByteArray &bytes, const OpenedFile &page, const QDateTime &when,
                                   const QLocale &locale)
{
    HeldFolder folder = backupFolder(pageFolder, backupPath);
    const QString base = backupBaseName(pagePath, when, locale);
    for (int n = freeNumber(folder, base, 1); n < 10000; n = freeNumber(folder, base, n + 1)) {
        const QString name = numbered(base, n);
        if (copyExactly(bytes, page, folder, name))
            return FileCopy{std::move(folder), name};
        // Anything but another file taking the name first ends it.
        if (!folder.status(name))
            break;
    }
    return std::nullopt;
}

QString newestBackup(const HeldFolder &pageFolder, const QString &pagePath, const QString &backupPath)
{
    const HeldFolder folder = backupFolder(pageFolder, backupPath, HeldFolder::Missing::Stop);
    // A time stamp begins with the date's first digit; another page's name goes on with text.
    const QRegularExpression backup(
        QStringLiteral("^%1\\.[0-9].*\\.bak$").arg(QRegularExpression::escape(QFileInfo(pagePath).completeBaseName())));
    QString newest;
    qint64 newestTime = 0;
    for (const QString &name : folder.names()) {
        if (!backup.match(name).hasMatch())
            continue;
        const std::optional<NameStatus> there = folder.status(name);
        if (there && there->isFile && (newest.isEmpty() || there->modified.value_or(0) > newestTime)) {
            newest = name;
            newestTime = there->modified.value_or(0);
        }
    }
    return newest.isEmpty() ? QString() : folder.path() + newest;
}
