#include "base/exception.h"
#include "common/testmain.h"
#include "platform/filestamp.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void hasDrive_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("drive");
        QTest::newRow("drive letter") << "D:\\backups" << true;
        QTest::newRow("drive letter alone") << "c:" << true;
        QTest::newRow("share") << "\\\\server\\share" << true;
        QTest::newRow("share with slashes") << "//server/share/x" << true;
        QTest::newRow("absolute POSIX path") << "/var/backups" << true;
        QTest::newRow("relative") << "bak" << false;
        QTest::newRow("dot relative") << ".\\old" << false;
        QTest::newRow("digit and colon") << "1:x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void hasDrive()
    {
        QFETCH(QString, path);
        QTEST(platform::HasDrive(path), "drive");
    }

    void withTrailingSlash_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("joined");
        QTest::newRow("without") << "/opt/pellorin"
                                 << "/opt/pellorin/";
        QTest::newRow("with") << "/opt/pellorin/"
                              << "/opt/pellorin/";
        QTest::newRow("relative") << "plugins"
                                  << "plugins/";
    }
    void withTrailingSlash()
    {
        QFETCH(QString, folder);
        QTEST(platform::withTrailingSlash(folder), "joined");
    }

    // A ".." leaves the folder the path before it leads to, as opening the path does; a link
    // is resolved only where a ".." follows it.
    void resolvedPath_data()
    {
        QTest::addColumn<QString>("path"); // in the test's folder, which holds d/sub and sl -> d/sub
        QTest::addColumn<QString>("resolved");
        QTest::newRow("relative") << "d/p.wqf"
                                  << "d/p.wqf";
        QTest::newRow("dots") << "./d/./p.wqf"
                              << "d/p.wqf";
        QTest::newRow("dot-dot after a folder") << "d/sub/../p.wqf"
                                                << "d/p.wqf";
        QTest::newRow("dot-dot after a link") << "sl/../p.wqf"
                                              << "d/p.wqf";
        QTest::newRow("a link, kept") << "sl/p.wqf"
                                      << "sl/p.wqf";
        QTest::newRow("the last name a link") << "sl"
                                              << "sl";
    }
    void resolvedPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("d/sub"));
        QVERIFY(QFile::link(dir.filePath("d/sub"), dir.filePath("sl")));
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(folder);
        const QString answer = platform::resolvedPath(path);
        QDir::setCurrent(cwd);
        QCOMPARE(answer, folder + "/" + resolved);
        QCOMPARE(platform::resolvedPath(folder + "/" + path), folder + "/" + resolved);
    }

    // A working folder that was removed has no path: a relative path still names what opening it
    // there opens, which is nothing, never a file of "/".
    void resolvedPathFromARemovedFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("gone"));
        const int back = ::open(".", O_RDONLY | O_DIRECTORY);
        QVERIFY(back >= 0);
        QCOMPARE(::chdir(QFile::encodeName(dir.filePath("gone")).constData()), 0);
        QCOMPARE(::rmdir(QFile::encodeName(dir.filePath("gone")).constData()), 0);
        const QString answer = platform::resolvedPath("p.wqf");
        const int opened = ::open(QFile::encodeName(answer).constData(), O_RDONLY);
        const int reason = errno;
        QCOMPARE(::fchdir(back), 0);
        ::close(back);
        QVERIFY2(answer != "/p.wqf", qPrintable(answer));
        QCOMPARE(opened, -1);
        QCOMPARE(reason, ENOENT);
    }

    void packedFileTime()
    {
        // 2021-02-19 14:05:09: seconds go in two-second steps.
        const int32_t stamp = platform::packFileTime(QDateTime(QDate(2021, 2, 19), QTime(14, 5, 9)));
        QCOMPARE(uint32_t(stamp), (41u << 25) | (2u << 21) | (19u << 16) | (14u << 11) | (5u << 5) | 4u);
        QCOMPARE(platform::packFileTime(QDateTime(QDate(2021, 2, 19), QTime(14, 5, 8))), stamp);
        // From 2044 on the number is negative, as the platform's signed stamp is.
        QVERIFY(platform::packFileTime(QDateTime(QDate(2050, 1, 1), QTime(0, 0))) < 0);
    }

    void fileStamp()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.wqf");
        int32_t stamp = 7;
        QVERIFY(!platform::GetFileStamp(file, stamp));
        QVERIFY(!platform::GetFileStamp(dir.path(), stamp));
        QVERIFY(!platform::GetFileStamp(QString(), stamp));
        QCOMPARE(stamp, 7);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QDateTime when(QDate(2020, 5, 6), QTime(7, 8, 10));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(platform::GetFileStamp(file, stamp));
        QCOMPARE(stamp, platform::packFileTime(when));
    }

    void launcherReportsFailure()
    {
        QTemporaryDir dir;
        bool raised = false;
        try {
            platform::instanceLauncher().start(dir.filePath("no such program"), {dir.filePath("page with blanks.wqf")});
        } catch (const Exception &e) {
            raised = true;
            QVERIFY2(e.message().contains("no such program"), qPrintable(e.message()));
        }
        QVERIFY(raised);
    }
};

PELLORIN_TEST_CLASS(TestPaths)
#include "test_paths.moc"
