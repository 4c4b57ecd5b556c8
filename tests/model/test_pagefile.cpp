#include "common/childrun.h"
#include "common/testmain.h"
#include "common/testutil.h"
#include "model/pagefile.h"
#include "model/wqftypes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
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

    // A folder on the page's path that may no longer be searched: the save says so, instead of
    // taking it for a change of the page's place.
    void unsearchableFolderSaysWhy()
    {
        PELLORIN_REQUIRE_ROOT();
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
            if (place.place() != PageFile::Place::Unknown)
                return QStringLiteral("the place is taken for %1").arg(int(place.place()));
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
