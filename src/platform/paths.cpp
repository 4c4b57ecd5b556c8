// Path tests that settings written on other machines rely on, and paths as the system reads them.
#include "paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace platform {
namespace {
bool isDelimiter(QChar c) { return c == u'/' || c == u'\\'; }
bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "\\server\share": two delimiters, a server name, a delimiter and a share name.
bool isShare(const QString &path)
{
    if (path.size() < 5 || !isDelimiter(path[0]) || !isDelimiter(path[1]))
        return false;
    qsizetype i = 2;
    const qsizetype serverStart = i;
    while (i < path.size() && !isDelimiter(path[i]))
        ++i;
    if (i == serverStart || i == path.size())
        return false;
    ++i;
    return i < path.size() && !isDelimiter(path[i]);
}
} // namespace

bool HasDrive(const QString &path)
{
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == u':')
        return true;
    return isShare(path) || QDir::isAbsolutePath(path);
}

QString withTrailingSlash(const QString &folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }
QString resolvedPath(const QString &path)
{
    const QString current = QDir::currentPath();
    // A working folder that was removed has no path: a relative path is read from it as it
    // stands, as the system reads it, and never from "/".
    if (!QFileInfo(path).isAbsolute() && current.isEmpty())
        return path;
    const QString absolute = QFileInfo(path).isAbsolute() ? path : current + u'/' + path;
    QStringList names;
    for (const QString &name : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (name == u".")
            continue;
        if (name == u"..") {
            // The parent of the folder the path so far leads to, which a link there makes
            // another than the parent of its name.
            const QString sofar = u'/' + names.join(u'/');
            const QString real = QFileInfo(sofar).canonicalFilePath();
            names = (real.isEmpty() ? sofar : real).split(u'/', Qt::SkipEmptyParts);
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names << name;
    }
    return u'/' + names.join(u'/');
}

} // namespace platform
