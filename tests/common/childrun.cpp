#include "childrun.h"

#include <QFile>

#include <cerrno>
#include <exception>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace pellorinTest {

namespace {
void writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0 && errno != EINTR)
            return;
        done += std::max<ssize_t>(written, 0);
    }
}

ChildEnd run(const std::function<QString()> &becomeOther, const std::function<QString()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {false, QStringLiteral("no pipe to a child")};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {false, QStringLiteral("no child process")};
    }
    if (child == 0) {
        ::close(channel[0]);
        QString failure = becomeOther ? becomeOther() : QString();
        if (failure.isEmpty()) {
            try {
                failure = work();
            } catch (const std::exception &e) {
                failure = QStringLiteral("raised: ") + QString::fromLocal8Bit(e.what());
            }
        }
        writeAll(channel[1], failure.toUtf8());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got > 0)
            answer.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return {WIFSIGNALED(status), QString::fromUtf8(answer)};
}
} // namespace

ChildEnd runInChild(const std::function<QString()> &work) { return run(nullptr, work); }

ChildEnd runAs(uint32_t user, const std::vector<uint32_t> &groups, const std::function<QString()> &work)
{
    return run(
        [&] {
            const std::vector<gid_t> ids(groups.begin(), groups.end());
            if (ids.empty() || ::setgroups(ids.size(), ids.data()) != 0 || ::setgid(ids.front()) != 0 ||
                ::setuid(user) != 0)
                return QStringLiteral("cannot become user %1").arg(user);
            return QString();
        },
        work);
}

bool giveTo(const QString &path, uint32_t owner, uint32_t group, unsigned mode)
{
    const QByteArray name = QFile::encodeName(path);
    // The mode last: a change of owner clears the set-id bits.
    return ::lchown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode_t(mode)) == 0;
}

} // namespace pellorinTest
