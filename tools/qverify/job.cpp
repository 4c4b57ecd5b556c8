// The job file and the statement files it names, taken only as private plain files of the prober's
// user, each read through one descriptor and each statement file rewritten through it.
#include "job.h"

#include "failure.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

[[noreturn]] void refuse(const char *what, const QString &path, const QString &why)
{
    fail(QStringLiteral("cannot read the %1 \"%2\": %3").arg(QLatin1String(what), path, why));
}

// Why a failure to open a file of the job, or a file just opened, is no file of this job, in the
// words of a message about "it".
QString why(const Failure &failure)
{
    return failure.is(Failure::Kind::System) ? failure.text : refusalWords(failure.kind, QStringLiteral("it"));
}

// The file at path, opened without following a link or waiting on a pipe, while it is a private
// plain file of the prober's user; else the job fails.
OpenedFile openJobFile(const QString &path, const char *what, bool forRewriting)
{
    const QFileInfo info(path);
    const Result<HeldFolder> folder = HeldFolder::open(info.path());
    if (!folder)
        refuse(what, path, folder.error().text);
    Result<OpenedFile> opened =
        folder->openFile(info.fileName(), forRewriting ? HeldFolder::Access::ReadWrite : HeldFolder::Access::Read);
    if (!opened)
        refuse(what, path, why(opened.error()));
    if (!isOwnFile(opened->status()))
        refuse(what, path, why(Failure::refused(Failure::Kind::Foreign)));
    // Bits that let someone other than the owner read or change the file.
    if (opened->status().mode & 066)
        refuse(what, path, why(Failure::refused(Failure::Kind::Open)));
    return std::move(opened).value();
}

} // namespace

JobFile::JobFile(const QString &path, const char *what, bool forRewriting)
    : m_path(path), m_what(what), m_opened(openJobFile(path, what, forRewriting))
{}

JobFile::~JobFile() = default;

QByteArray JobFile::readAll()
{
    const Result<QByteArray> bytes = m_opened.readAll();
    if (!bytes)
        refuse(m_what, m_path, bytes.error().text);
    return *bytes;
}

void JobFile::rewrite(const QByteArray &bytes)
{
    QFile &file = *m_opened.file();
    if (!file.resize(0) || !file.seek(0) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write the verdict to \"%1\": %2").arg(m_path, file.errorString()));
}

Job readJob(const QString &path)
{
    Job job;
    QString *const connection[] = {&job.host, &job.user, &job.password, &job.database};
    const char *const names[] = {"hostname", "username", "password", "database"};
    bool given[4] = {};
    qlonglong lastNumber = -1;
    const QStringList lines = QString::fromUtf8(JobFile(path, "job file", false).readAll()).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const auto refuse = [&](const QString &why) {
            fail(QStringLiteral("line %1 of the job file \"%2\" %3").arg(n + 1).arg(path, why));
        };
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            refuse(QStringLiteral("is not a name=value line"));
        const QString name = line.left(eq).toLower();
        const QString value = line.mid(eq + 1);
        if (name.startsWith(u"wqf")) {
            bool isNumber = false;
            const qlonglong number = name.mid(3).toLongLong(&isNumber);
            if (!isNumber || number < 0 || number < lastNumber)
                refuse(QStringLiteral("names no statement file in its place"));
            lastNumber = number;
            job.statementFiles << value;
            continue;
        }
        const auto *key = std::find(std::begin(names), std::end(names), name.toLatin1());
        if (key == std::end(names))
            refuse(QStringLiteral("has an unknown name"));
        const auto index = key - std::begin(names);
        if (given[index] || lastNumber >= 0)
            refuse(QStringLiteral("gives a connection value again or after the statement files"));
        given[index] = true;
        *connection[index] = value;
    }
    return job;
}
