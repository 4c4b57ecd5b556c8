// What a step on a file answers, and refusals in words.
#include "result.h"

#include <QByteArray>
#include <QtGlobal>

Failure Failure::system(int code) { return system(code, qt_error_string(code)); }

Failure Failure::system(int code, const QString &text) { return Failure{Kind::System, code, text}; }

Failure Failure::refused(Kind kind)
{
    QString text = refusalWords(kind, QStringLiteral("it"));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return refused(kind, text);
}

Failure Failure::refused(Kind kind, const QString &text) { return Failure{kind, 0, text}; }

QString refusalWords(Failure::Kind kind, const QString &subject)
{
    switch (kind) {
    case Failure::Kind::Link:
        return QStringLiteral("%1 is a link").arg(subject);
    case Failure::Kind::NotPlain:
        return QStringLiteral("%1 is not a plain file").arg(subject);
    case Failure::Kind::Changed:
        return QStringLiteral("%1 has been changed by another program").arg(subject);
    case Failure::Kind::NameTaken:
        return QStringLiteral("a file or link of that name exists already");
    case Failure::Kind::Foreign:
        return QStringLiteral("%1 belongs to another user").arg(subject);
    case Failure::Kind::Open:
        return QStringLiteral("others may read or write %1").arg(subject);
    case Failure::Kind::Untrusted:
        return QStringLiteral("%1 is a link that another user could have put there").arg(subject);
    case Failure::Kind::Busy:
        return QStringLiteral("another program is saving %1; try again once it is done").arg(subject);
    case Failure::Kind::NoFolder:
        return QStringLiteral("no folder is held for %1").arg(subject);
    case Failure::Kind::Outside:
        return QStringLiteral("%1 lies outside the folder asked for").arg(subject);
    case Failure::Kind::System:
    case Failure::Kind::NotDurable:
    case Failure::Kind::Damaged:
        break;
    }
    return QString();
}
