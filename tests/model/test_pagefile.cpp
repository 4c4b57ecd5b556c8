#include "common/childrun.h"
#include "common/testmain.h"
#include "common/testutil.h"
#include "model/pagefile.h"
#include "model/wqftypes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellorinTest;

namespace {
const QByteArray kPage = "<wqf><function><fn>p</fn></function><preproc/><postproc/></wqf>";

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Opens the page at path through its place, changes its function name and saves it there, as
// the editor does; what went wrong, or nothing.
QString openChangeAndSave(const QString &path)
{
    PageFile place(path);
    TWQFFile page;
    if (!page.LoadFromFile(path, {}, place))
        return "open: " + page.LastError();
    page.SetFunctionName("changed");
    if (!page.SaveToFile(path, {}, place))
        return "save: " + page.LastError();
    return QString();
}

// A folder in the temporary folder that other users may pass through.
std::unique_ptr<QTemporaryDir> passableFolder()
{
    auto dir = std::make_unique<QTemporaryDir>();
    ::chmod(QFile::encodeName(dir->path()).constData(), 0755);
    return dir;
}

QString aclOf(const QString &path)
{
    QProcess getfacl;
    getfacl.start("getfacl", {"-c", "-n", path});
    getfacl.waitForFinished();
    return QString::fromUtf8(getfacl.readAllStandardOutput());
}

// The bytes a page with this function name and these notes is saved as.
QByteArray savedAs(const QString &function, const QString &notes)
{
    TWQFFile page;
    QBuffer in;
    in.setData(kPage);
    in.open(QIODevice::ReadOnly);
    page.LoadFromStream(in, {});
    page.SetFunctionName(function);
    page.SetEditorNotes(notes);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    page.SaveToStream(out, {});
    return out.data();
}
} // namespace

// Where a page lives on disk: whatever file system and folder a team keeps its pages in, a save
// writes them and leaves them readable by the same people.
class TestPageFile : public QObject {
    Q_OBJECT
private slots:
    // Every name the system accepts can be saved: the new file's temporary name does not grow
    // with the page's.
    void longNames_data()
    {
        QTest::addColumn<int>("threeByteCharacters");
        QTest::addColumn<QString>("tail");
        QTest::newRow("244 bytes") << 80 << ".wqf";
        QTest::newRow("246 bytes") << 80 << "ab.wqf";
        QTest::newRow("255 bytes") << 83 << "abcdef";
    }
    void longNames()
    {
        QFETCH(int, threeByteCharacters);
        QFETCH(QString, tail);
        QTemporaryDir dir;
        const QString name = QString(threeByteCharacters, QChar(0x3042)) + tail;
        const QString path = dir.filePath(name);
        writeBytes(path, kPage);
        QCOMPARE(openChangeAndSave(path), QString());
        QVERIFY(readBytes(path).contains("<fn>changed</fn>"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // A folder its user may enter and write but not list: the page opens and saves there as
    // anywhere else.
    void folderThatCannotBeListed()
    {
        PELLORIN_REQUIRE_ROOT();
        const auto dir = passableFolder();
        const QString pages = dir->filePath("pages");
        QVERIFY(QDir().mkdir(pages));
        const QString path = pages + "/p.wqf";
        writeBytes(path, kPage);
        QVERIFY(giveTo(path, kUserA, kUserA, 0644));
        QVERIFY(giveTo(pages, kUserA, kUserA, 0300));
        const ChildEnd end = runAs(kUserA, {kUserA}, [&] { return openChangeAndSave(path); });
        QCOMPARE(end.failure, QString());
        QVERIFY(readBytes(path).contains("<fn>changed</fn>"));
        QCOMPARE(QDir(pages).entryList(QDir::Files | QDir::Hidden), QStringList{"p.wqf"});
        QCOMPARE(statOf(path).st_uid, kUserA);
    }

    // The page's owner, group, mode, other names and access list stay what they were, whoever
    // of those who may write it saves it: the same people can read it afterwards.
    void keepsWhoMayRead_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("saver"); // in the team; 0 for root
        QTest::addColumn<bool>("secondName");
        QTest::addColumn<QString>("acl"); // an entry of the page's access list; "" for none
        QTest::newRow("another member's page, a second name")
            << uint(kUserB) << uint(kTeam) << 0660 << uint(kUserA) << true << "";
        QTest::newRow("another member's page") << uint(kUserB) << uint(kTeam) << 0660 << uint(kUserA) << false << "";
        QTest::newRow("own page, the team's group")
            << uint(kUserA) << uint(kTeam) << 0640 << uint(kUserA) << false << "";
        QTest::newRow("own page, a second name") << uint(kUserA) << uint(kUserA) << 0644 << uint(kUserA) << true << "";
        QTest::newRow("own read-only page, a second name")
            << uint(kUserA) << uint(kUserA) << 0440 << uint(kUserA) << true << "";
        QTest::newRow("own page with an access list")
            << uint(kUserA) << uint(kUserA) << 0640 << uint(kUserA) << false << "user:61002:r--";
        QTest::newRow("another's page, saved by root") << uint(kUserB) << uint(kTeam) << 0660 << 0u << false << "";
    }
    void keepsWhoMayRead()
    {
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(int, mode);
        QFETCH(uint, saver);
        QFETCH(bool, secondName);
        QFETCH(QString, acl);
        PELLORIN_REQUIRE_ROOT();
        PELLORIN_REQUIRE_HELD_FOLDERS("owners, groups, access lists or other names of a file");
        if (!acl.isEmpty() && QStandardPaths::findExecutable("setfacl").isEmpty())
            QSKIP("setfacl is missing (package acl)");
        const auto dir = passableFolder();
        const QString team = dir->filePath("team");
        QVERIFY(QDir().mkdir(team));
        QVERIFY(giveTo(team, 0, kTeam, 0770));
        const QString path = team + "/p.wqf";
        const QString other = team + "/other name.wqf";
        writeBytes(path, kPage);
        QVERIFY(giveTo(path, owner, group, unsigned(mode)));
        if (secondName)
            QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        if (!acl.isEmpty()) {
            QCOMPARE(QProcess::execute("setfacl", {"-m", "u:" + QString::number(kUserB) + ":r", path}), 0);
            QVERIFY(aclOf(path).contains(acl));
        }
        const ino_t inode = statOf(path).st_ino;
        const ChildEnd end = saver == 0 ? runInChild([&] { return openChangeAndSave(path); })
                                        : runAs(saver, {saver, kTeam}, [&] { return openChangeAndSave(path); });
        QCOMPARE(end.failure, QString());

        const struct stat after = statOf(path);
        QCOMPARE(uint(after.st_uid), owner);
        QCOMPARE(uint(after.st_gid), group);
        QCOMPARE(int(after.st_mode & 07777), mode);
        QVERIFY(readBytes(path).contains("<fn>changed</fn>"));
        if (secondName) {
            QCOMPARE(readBytes(other), readBytes(path));
            QCOMPARE(statOf(other).st_ino, inode);
        }
        if (!acl.isEmpty())
            QVERIFY2(aclOf(path).contains(acl), qPrintable(aclOf(path)));
        // No copy of the old bytes and no new file is left beside the page.
        QStringList names{"p.wqf"};
        if (secondName)
            names << "other name.wqf";
        QCOMPARE(QDir(team).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::Reversed), names);
    }

    // Two team members save a page with a second name at the same moment: the page ends up as
    // one of their versions, whole, never the one's bytes over the other's.
    void twoSavesAtOnce()
    {
        PELLORIN_REQUIRE_HELD_FOLDERS("locks");
        QTemporaryDir dir;
        const QString path = dir.filePath("p.wqf");
        const QString other = dir.filePath("q.wqf");
        writeBytes(path, kPage);
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
        // Written in several pieces each, of two lengths.
        const QString notes[] = {QString(3 << 20, QChar('l')), QString(2 << 20, QChar('s'))};
        const QByteArray versions[] = {savedAs("larger", notes[0]), savedAs("smaller", notes[1])};
        for (int round = 0; round < 50; ++round) {
            writeBytes(path, kPage);
            int go[2];
            QCOMPARE(::pipe(go), 0);
            pid_t savers[2];
            for (int i = 0; i < 2; ++i) {
                savers[i] = ::fork();
                QVERIFY(savers[i] >= 0);
                if (savers[i] > 0)
                    continue;
                ::close(go[1]);
                PageFile place(path);
                TWQFFile page;
                bool saved = page.LoadFromFile(path, {}, place);
                page.SetFunctionName(i == 0 ? "larger" : "smaller");
                page.SetEditorNotes(notes[i]);
                char start;
                // Both start when the test lets go of the pipe.
                saved = saved && ::read(go[0], &start, 1) == 0 && page.SaveToFile(path, {}, place);
                ::_exit(saved ? 0 : 1);
            }
            ::close(go[0]);
            ::close(go[1]);
            for (const pid_t saver : savers) {
                int status = 0;
                QCOMPARE(::waitpid(saver, &status, 0), saver);
                QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            const QByteArray now = readBytes(path);
            QVERIFY2(now == versions[0] || now == versions[1],
                     qPrintable(QString("round %1: %2 bytes, a mixed page").arg(round).arg(now.size())));
            QCOMPARE(readBytes(other), now);
        }
    }

    // A read-only page of the user's own with a second name is written into its own file, with
    // the owner's write bit for no longer than it takes to open it: a crash at any step leaves
    // it read-only. Nor does opening it need /proc.
    void readOnlyPageStaysReadOnly_data()
    {
        QTest::addColumn<bool>("withoutProc");
        QTest::newRow("crash at each step") << false;
        QTest::newRow("without /proc") << true;
    }
    void readOnlyPageStaysReadOnly()
    {
        QFETCH(bool, withoutProc);
        PELLORIN_REQUIRE_ROOT();
        PELLORIN_REQUIRE_HELD_FOLDERS("other names of a file");
        const auto dir = passableFolder();
        const QString pages = dir->filePath("pages");
        QVERIFY(QDir().mkdir(pages));
        QVERIFY(giveTo(pages, kUserA, kUserA, 0755));
        const QString path = pages + "/p.wqf";
        static int stopAt;
        static int steps;
        bool finished = false;
        for (stopAt = withoutProc ? 0 : 1; !finished && stopAt < 50; ++stopAt) {
            QFile::remove(path);
            QFile::remove(pages + "/q.wqf");
            for (const QString &name : QDir(pages).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(pages + '/' + name);
            writeBytes(path, kPage);
            QVERIFY(giveTo(path, kUserA, kUserA, 0444));
            QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(pages + "/q.wqf").constData()), 0);
            const ChildEnd end = runInChild([&]() -> QString {
                if (withoutProc) {
                    if (::unshare(CLONE_NEWNS) != 0 ||
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                        return "cannot hide /proc";
                    fileCalls().offersUnnamedFiles = [] { return ::access("/proc/self/fd", X_OK) == 0; };
                }
                const gid_t group = kUserA;
                if (::setgroups(1, &group) != 0 || ::setgid(kUserA) != 0 || ::setuid(kUserA) != 0)
                    return "cannot become the page's owner";
                steps = 0;
                fileCalls().step = [](FileStep) {
                    if (++steps == stopAt)
                        ::raise(SIGKILL);
                };
                return openChangeAndSave(path);
            });
            QCOMPARE(end.failure, QString());
            finished = !end.killed;
            QCOMPARE(int(statOf(path).st_mode & 07777), 0444);
        }
        QVERIFY(finished);
        QVERIFY(readBytes(path).contains("<fn>changed</fn>"));
        QCOMPARE(readBytes(pages + "/q.wqf"), readBytes(path));
    }

    // A folder on the page's path that may no longer be searched: the save says so, instead of
    // taking it for a change of the page's place.
    void unsearchableFolderSaysWhy()
    {
        PELLORIN_REQUIRE_ROOT();
        PELLORIN_REQUIRE_HELD_FOLDERS("folder apart from its path");
        const auto dir = passableFolder();
        const QString outer = dir->filePath("outer");
        QVERIFY(QDir().mkpath(outer + "/pages"));
        const QString path = outer + "/pages/p.wqf";
        writeBytes(path, kPage);
        QVERIFY(giveTo(path, kUserA, kUserA, 0644));
        QVERIFY(giveTo(outer + "/pages", kUserA, kUserA, 0755));
        QVERIFY(giveTo(outer, kUserA, kUserA, 0755));
        const ChildEnd end = runAs(kUserA, {kUserA}, [&]() -> QString {
            PageFile place(path);
            TWQFFile page;
            if (!page.LoadFromFile(path, {}, place))
                return "open: " + page.LastError();
            page.SetFunctionName("changed");
            ::chmod(QFile::encodeName(outer).constData(), 0600);
            if (const Result<PageFile::Place> seen = place.place(); seen)
                return QStringLiteral("the place is taken for %1").arg(int(*seen));
            if (page.SaveToFile(path, {}, place))
                return "saved";
            if (place.waitsForConsent())
                return "asks whether to overwrite";
            const QString expected = "Unable to write file \"" + path + "\": Permission denied";
            return page.LastError() == expected ? QString() : "error: " + page.LastError();
        });
        QCOMPARE(end.failure, QString());
        QCOMPARE(readBytes(path), kPage);
    }
};

PELLORIN_TEST_CLASS(TestPageFile)
#include "test_pagefile.moc"
