// Looking for a web browser before a page is handed to a launcher.
#include "webbrowser.h"

#include "childprocess.h"

#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

namespace platform {
namespace {
// An entry of BROWSER is a command line ("firefox %s" or "/opt/web/run --new-tab"); a program
// that is not there would fail at the launch, so only one found counts.
bool namesProgram(const QString &commandLine)
{
    const QString program = commandLine.simplified().section(QLatin1Char(' '), 0, 0);
    return !program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty();
}

bool browserVariableNamesProgram()
{
    const QStringList entries = qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return std::any_of(entries.begin(), entries.end(), namesProgram);
}

bool desktopDefaultForWebPages()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    // Its errors come on the same output, so only the name of an application counts.
    const ChildRun run =
        runChildProcess(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")},
                        3000, ChildOutputLimit{4096, 16});
    if (!run.started || run.timedOut || run.crashed || run.exitCode != 0 || run.cut)
        return false;
    const QList<QByteArray> lines = run.output.split('\n');
    return std::any_of(lines.begin(), lines.end(),
                       [](const QByteArray &line) { return line.trimmed().endsWith(".desktop"); });
}
} // namespace

bool webBrowserFound()
{
    return browserVariableNamesProgram() ||
           !QStandardPaths::findExecutable(QStringLiteral("x-www-browser")).isEmpty() ||
           !QStandardPaths::findExecutable(QStringLiteral("www-browser")).isEmpty() || desktopDefaultForWebPages();
}
} // namespace platform
