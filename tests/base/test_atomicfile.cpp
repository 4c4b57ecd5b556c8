#include "base/atomicfile.h"
#include "base/inifile.h"
#include "common/childrun.h"
#include "common/testmain.h"
#include "common/testutil.h"
#include "common/tmpfsmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

using namespace pellorinTest;

namespace {
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : ~0u;
}
bool setMode(const QString &path, unsigned mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }
} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void replacesAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        QString error;
        QVERIFY(answered(writeFileAtomically(path, "one"), &error));
        QCOMPARE(readBytes(path), QByteArray("one"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(answered(writeFileAtomically(path, QByteArray()), &error));
        QCOMPARE(readBytes(path), QByteArray());
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
    }

    // A name the program made up: whatever has it already stays as it was, and nothing is
    // written through a link, not even one that leads nowhere yet.
    void newFileNeverFollowsAName_data()
    {
        QTest::addColumn<QString>("there"); // what has the name beforehand
        QTest::newRow("nothing") << "";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("file") << "file";
        QTest::newRow("folder") << "folder";
    }
    void newFileNeverFollowsAName()
    {
        QFETCH(QString, there);
        QTemporaryDir dir;
        const QString name = dir.filePath("made.png");
        const QString target = dir.filePath("target");
        if (there == "dangling" || there == "link")
            QVERIFY(QFile::link(target, name));
        if (there == "link" || there == "file")
            writeBytes(there == "link" ? target : name, "precious");
        if (there == "folder")
            QVERIFY(QDir().mkdir(name));

        QString error;
        const bool written = answered(writeNewFile(name, "picture", QFile::ReadOwner | QFile::WriteOwner), &error);
        QCOMPARE(written, there.isEmpty());
        if (written) {
            QCOMPARE(readBytes(name), QByteArray("picture"));
            QCOMPARE(modeOf(name), 0600u);
            return;
        }
        QCOMPARE(error, QString("A file or link of that name exists already"));
        QCOMPARE(QFileInfo(name).isSymLink(), there == "dangling" || there == "link");
        QCOMPARE(QFileInfo::exists(target), there == "link");
        if (there == "link" || there == "file")
            QCOMPARE(readBytes(name), QByteArray("precious"));
    }

    // A file that holds secrets is the owner's alone from its first write; a rewrite never
    // widens it and takes from group and others what an older write left them.
    void ownerOnly_data()
    {
        QTest::addColumn<int>("before"); // mode of the existing file; -1 for none
        QTest::addColumn<int>("after");
        QTest::newRow("new") << -1 << 0600;
        QTest::newRow("owner only") << 0600 << 0600;
        QTest::newRow("read-only") << 0400 << 0400;
        QTest::newRow("readable by all") << 0644 << 0600;
        QTest::newRow("group") << 0660 << 0600;
    }
    void ownerOnly()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        if (before >= 0) {
            writeBytes(path, "old");
            QVERIFY(setMode(path, unsigned(before)));
        }
        QVERIFY(writeFileAtomically(path, "PASSWORD=x\n", FileAccess::OwnerOnly));
        QCOMPARE(readBytes(path), QByteArray("PASSWORD=x\n"));
        QCOMPARE(modeOf(path), unsigned(after));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
    }

    // The name itself gets the bytes: a link there is replaced, never followed, and a file
    // there passes on its mode.
    void replaceNameNeverFollows_data()
    {
        QTest::addColumn<QString>("there"); // what has the name beforehand
        QTest::addColumn<int>("mode"); // of the file written; -1: a new file's
        QTest::newRow("nothing") << "" << -1;
        QTest::newRow("link to a file") << "link" << -1;
        QTest::newRow("dangling link") << "dangling" << -1;
        QTest::newRow("file") << "file" << 0600;
    }
    void replaceNameNeverFollows()
    {
        QFETCH(QString, there);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString name = dir.filePath("page.wqf");
        const QString target = dir.filePath("target");
        if (there == "link" || there == "dangling")
            QVERIFY(QFile::link(target, name));
        if (there == "link")
            writeBytes(target, "precious");
        if (there == "file") {
            writeBytes(name, "old");
            QVERIFY(setMode(name, unsigned(mode)));
        }
        QString error;
        QVERIFY2(answered(replaceNameAtomically(name, "page"), &error), qPrintable(error));
        QVERIFY(!QFileInfo(name).isSymLink());
        QCOMPARE(readBytes(name), QByteArray("page"));
        QCOMPARE(QFileInfo::exists(target), there == "link");
        if (there == "link")
            QCOMPARE(readBytes(target), QByteArray("precious"));
        if (mode >= 0)
            QCOMPARE(modeOf(name), unsigned(mode));
        QStringList left{"page.wqf"};
        if (there == "link")
            left << "target";
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
    }

    // A sync that fails (a disk or a file server that reports its error late) fails the write:
    // the old bytes stay, nothing is left beside them, and the answer names the reason.
    void failedSync_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("replace") << "replace";
        QTest::newRow("replace the name") << "name";
        QTest::newRow("new file") << "new";
    }
    void failedSync()
    {
        QFETCH(QString, write);
        QTemporaryDir dir;
        const QString path = dir.filePath("page.wqf");
        if (write != "new")
            writeBytes(path, "old bytes");
        const auto sync = std::exchange(fileCalls().syncFile, [](int) {
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([sync] { fileCalls().syncFile = sync; });
        QString error;
        const bool written = write == "replace" ? answered(writeFileAtomically(path, "new bytes"), &error)
                             : write == "name"  ? answered(replaceNameAtomically(path, "new bytes"), &error)
                                                : answered(writeNewFile(path, "new bytes"), &error);
        QVERIFY(!written);
        QCOMPARE(error, QString("Input/output error"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 write == "new" ? QStringList() : QStringList{"page.wqf"});
        if (write != "new")
            QCOMPARE(readBytes(path), QByteArray("old bytes"));
    }

    // The folder is held, not its path: after it was renamed and another put in its place, a
    // write still lands in the held one. The new file has its bytes and its mode before the
    // last check, which can stop the rename with nothing left behind.
    void writesIntoTheHeldFolder()
    {
        PELLORIN_REQUIRE_HELD_FOLDERS("folder apart from its path");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("pages"));
        writeBytes(dir.filePath("pages/a.wqf"), "old");
        const HeldFolder folder = HeldFolder::open(dir.filePath("pages")).valueOr(HeldFolder());
        QVERIFY(folder.isHeld());
        QCOMPARE(std::rename(qPrintable(dir.filePath("pages")), qPrintable(dir.filePath("pages.old"))), 0);
        QVERIFY(QDir(dir.path()).mkpath("pages"));
        QVERIFY(!folder.isWherePathLeads(dir.filePath("pages")));
        QVERIFY(folder.isWherePathLeads(dir.filePath("pages.old")));

        QStringList seen;
        ReplaceOptions options;
        options.mode = 0640;
        options.beforeRename = [&] {
            for (const QFileInfo &file : QDir(dir.filePath("pages.old")).entryInfoList(QDir::Files, QDir::Name))
                seen << QString("%1 %2 %3")
                            .arg(file.fileName().endsWith(".new") ? "new" : file.fileName(),
                                 QString::number(modeOf(file.filePath()), 8), QString(readBytes(file.filePath())));
            return true;
        };
        const Result<NameStatus> written = replaceInFolder(folder, "a.wqf", "new", options);
        QVERIFY(written);
        QCOMPARE(seen, (QStringList{"a.wqf 644 old", "new 640 new"}));
        QCOMPARE(readBytes(dir.filePath("pages.old/a.wqf")), QByteArray("new"));
        QCOMPARE(modeOf(dir.filePath("pages.old/a.wqf")), 0640u);
        QVERIFY(written && folder.status("a.wqf")->holds(*written));
        QCOMPARE(QDir(dir.filePath("pages")).entryList(QDir::Files | QDir::Hidden), QStringList());

        options.beforeRename = [] { return false; };
        const Result<NameStatus> stopped = replaceInFolder(folder, "a.wqf", "newer", options);
        QVERIFY(!stopped && stopped.error().is(Failure::Kind::Changed));
        QCOMPARE(readBytes(dir.filePath("pages.old/a.wqf")), QByteArray("new"));
        QCOMPARE(QDir(dir.filePath("pages.old")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.wqf"});
    }

    // A held folder reads only a plain file at a name, never through a link, never waiting on
    // a pipe someone put there, and with a file given only while the name holds that file.
    void heldFolderReadsPlainFilesOnly()
    {
        QTemporaryDir dir;
        writeBytes(dir.filePath("plain"), "bytes");
        QVERIFY(QFile::link(dir.filePath("plain"), dir.filePath("link")));
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const HeldFolder folder = HeldFolder::open(dir.path()).valueOr(HeldFolder());
        unsigned mode = 0;
        QCOMPARE(present(folder.read("plain", std::nullopt, &mode)), std::optional<QByteArray>("bytes"));
        QCOMPARE(mode, modeOf(dir.filePath("plain")));
        for (const char *name : {"link", "pipe", "folder", "missing"})
            QVERIFY2(!folder.read(name), name);
        const std::optional<NameStatus> plain = folder.status("plain");
        QVERIFY(plain && plain->isFile && !plain->isLink);
        QVERIFY(folder.status("link")->isLink);
        PELLORIN_REQUIRE_HELD_FOLDERS("file's identity");
        QVERIFY(folder.read("plain", plain->identity));
        writeBytes(dir.filePath("other"), "other");
        QVERIFY(!folder.read("plain", folder.status("other")->identity));
    }

    // Each write syncs its new bytes once, then the folder that names them; a folder whose
    // sync fails leaves the bytes in place but is no success.
    void syncsOnceThenTheFolder_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("replace") << "replace";
        QTest::newRow("replace the name") << "name";
        QTest::newRow("new file") << "new";
    }
    void syncsOnceThenTheFolder()
    {
        QFETCH(QString, write);
        static QStringList syncs;
        static bool folderFails;
        syncs.clear();
        folderFails = false;
        const auto file = std::exchange(fileCalls().syncFile, [](int) {
            syncs << "file";
            return 0;
        });
        const auto folder = std::exchange(fileCalls().syncFolder, [](int) {
            syncs << "folder";
            if (!folderFails)
                return 0;
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([file, folder] {
            fileCalls().syncFile = file;
            fileCalls().syncFolder = folder;
        });
        QTemporaryDir dir;
        const QString path = dir.filePath("page.wqf");
        const auto written = [&](const QByteArray &bytes, QString *error) {
            if (write == "new")
                QFile::remove(path);
            return write == "replace" ? answered(writeFileAtomically(path, bytes), error)
                   : write == "name"  ? answered(replaceNameAtomically(path, bytes), error)
                                      : answered(writeNewFile(path, bytes), error);
        };
        QString error;
        QVERIFY2(written("one", &error), qPrintable(error));
        QCOMPARE(syncs, (QStringList{"file", "folder"}));
        QCOMPARE(readBytes(path), QByteArray("one"));

        folderFails = true;
        QVERIFY(!written("two", &error));
        QCOMPARE(error, QString("Input/output error"));
        // Renamed already, so there: but never reported as written.
        if (write != "new")
            QCOMPARE(readBytes(path), QByteArray("two"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 write == "new" ? QStringList() : QStringList{"page.wqf"});
    }

    // A file system that cannot sync a folder says so with these answers; the bytes are in
    // place and synced, so the write is done and the new file stays.
    void folderThatCannotBeSynced_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("answer");
        for (const char *write : {"replace", "name", "new"}) {
            QTest::addRow("%s, EINVAL", write) << write << EINVAL;
            QTest::addRow("%s, EBADF", write) << write << EBADF;
            QTest::addRow("%s, ENOTSUP", write) << write << ENOTSUP;
        }
    }
    void folderThatCannotBeSynced()
    {
        QFETCH(QString, write);
        QFETCH(int, answer);
        static int refusal;
        refusal = answer;
        const auto folder = std::exchange(fileCalls().syncFolder, [](int) {
            errno = refusal;
            return -1;
        });
        const auto restore = qScopeGuard([folder] { fileCalls().syncFolder = folder; });
        QTemporaryDir dir;
        const QString path = dir.filePath("page.wqf");
        if (write != "new")
            writeBytes(path, "old bytes");
        QString error;
        const bool written = write == "replace" ? answered(writeFileAtomically(path, "new bytes"), &error)
                             : write == "name"  ? answered(replaceNameAtomically(path, "new bytes"), &error)
                                                : answered(writeNewFile(path, "new bytes"), &error);
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(readBytes(path), QByteArray("new bytes"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.wqf"});
    }

    // A file system that keeps no modes refuses them; the file then has the mode that file
    // system gives every file, and the write goes on. Any other refusal fails it.
    void modesNotKept_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("ENOSYS") << ENOSYS << true;
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << true;
        QTest::newRow("EPERM") << EPERM << true;
        QTest::newRow("EIO") << EIO << false;
    }
    void modesNotKept()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        static int refusal;
        refusal = answer;
        const auto changeMode = std::exchange(fileCalls().changeMode, [](int, unsigned) {
            errno = refusal;
            return -1;
        });
        const auto restore = qScopeGuard([changeMode] { fileCalls().changeMode = changeMode; });
        QTemporaryDir dir;
        const QString path = dir.filePath("page.wqf");
        writeBytes(path, "old bytes");
        QVERIFY(setMode(path, 0644));
        QString error;
        QCOMPARE(answered(replaceNameAtomically(path, "new bytes"), &error), written);
        QCOMPARE(readBytes(path), written ? QByteArray("new bytes") : QByteArray("old bytes"));
        // Never wider than the page's: the new file was its owner's alone until its mode came.
        QCOMPARE(modeOf(path), written ? 0600u : 0644u);
        if (!written)
            QCOMPARE(error, QString("Input/output error"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.wqf"});
    }

    // A crash at any step of a write leaves under the name either the old bytes or the new
    // ones, whole, and beside it nothing but, at most, the whole new bytes under a temporary
    // name that says what it is.
    void crashAtEachStep_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("unnamed"); // the file system offers files without a name
        QTest::newRow("replace") << "replace" << true;
        QTest::newRow("new file") << "new" << true;
        QTest::newRow("replace, named new files") << "replace" << false;
        QTest::newRow("new file, named new files") << "new" << false;
    }
    void crashAtEachStep()
    {
        QFETCH(QString, write);
        QFETCH(bool, unnamed);
        if (unnamed)
            PELLORIN_REQUIRE_HELD_FOLDERS("files without a name");
        const auto offers = fileCalls().offersUnnamedFiles;
        if (!unnamed)
            fileCalls().offersUnnamedFiles = [] { return false; };
        const auto restore = qScopeGuard([offers] { fileCalls().offersUnnamedFiles = offers; });
        QTemporaryDir dir;
        const QString path = dir.filePath("page.wqf");
        const QByteArray old(3 << 20, 'o');
        const QByteArray bytes = QByteArray(5 << 19, 'n');
        static int stopAt;
        static int steps;
        bool finished = false;
        for (stopAt = 1; !finished && stopAt < 50; ++stopAt) {
            for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(dir.filePath(name));
            if (write == "replace")
                writeBytes(path, old);
            const ChildEnd end = runInChild([&] {
                steps = 0;
                fileCalls().step = [](FileStep) {
                    if (++steps == stopAt)
                        ::raise(SIGKILL);
                };
                QString error;
                const bool written = write == "replace" ? answered(replaceNameAtomically(path, bytes), &error)
                                                        : answered(writeNewFile(path, bytes), &error);
                return written ? QString() : error;
            });
            QCOMPARE(end.failure, QString());
            finished = !end.killed;
            const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : names) {
                const QByteArray there = readBytes(dir.filePath(name));
                if (name == "page.wqf")
                    QVERIFY2(there == bytes || (write == "replace" && there == old),
                             qPrintable(QString("step %1: the page is torn").arg(stopAt)));
                else
                    // Without unnamed files, what is left may be partial, but never under a
                    // name the program gives.
                    QVERIFY2(QRegularExpression("^pellorin-[0-9a-f]{8}\\.new$").match(name).hasMatch() &&
                                 (there == bytes || !unnamed),
                             qPrintable(QString("step %1: %2 is left").arg(stopAt).arg(name)));
            }
            if (finished)
                QCOMPARE(names, QStringList{"page.wqf"});
        }
        QVERIFY(finished);
        // Stopped at each of: made, two pieces written, synced, named (and replaced).
        QVERIFY2(stopAt > 5, qPrintable(QString::number(stopAt)));
    }

    // Where a new file cannot stand in for the file to keep (it has other names, its owner or
    // group cannot be given, an attribute cannot be copied), the bytes go into the file itself:
    // it stays whose it is, every name shows them, and nothing is left beside it.
    void whichWay_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("intoTheFile");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("a second name") << "name" << true;
        QTest::newRow("an owner that cannot be given") << "owner" << true;
        QTest::newRow("a group that cannot be given") << "group" << true;
        QTest::newRow("an attribute that cannot be copied") << "attribute" << true;
    }
    void whichWay()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, intoTheFile);
        PELLORIN_REQUIRE_ROOT();
        if (intoTheFile)
            PELLORIN_REQUIRE_HELD_FOLDERS("owners, groups, attributes or other names of a file");
        QTemporaryDir dir;
        const QString path = dir.filePath("page.wqf");
        writeBytes(path, "old bytes");
        const QByteArray name = QFile::encodeName(path);
        if (trigger == "name")
            QCOMPARE(::link(name.constData(), QFile::encodeName(dir.filePath("other")).constData()), 0);
        if (trigger == "owner" || trigger == "group")
            QCOMPARE(::lchown(name.constData(), trigger == "owner" ? kUserA : uid_t(-1), kTeam), 0);
        if (trigger == "attribute")
            QCOMPARE(::setxattr(name.constData(), "user.pellorin", "x", 1, 0), 0);
        const FileCalls calls = fileCalls();
        const auto restore = qScopeGuard([calls] { fileCalls() = calls; });
        fileCalls().changeOwner = [](int, uint32_t, uint32_t) {
            errno = EPERM;
            return -1;
        };
        fileCalls().setAttribute = [](int, const char *, const void *, size_t) {
            errno = EPERM;
            return -1;
        };
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);
        QString error;
        QVERIFY2(answered(replaceNameAtomically(path, "new bytes"), &error), qPrintable(error));
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_ino == before.st_ino, intoTheFile);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(readBytes(path), QByteArray("new bytes"));
        QStringList names{"page.wqf"};
        if (trigger == "name") {
            names.prepend("other");
            QCOMPARE(readBytes(dir.filePath("other")), QByteArray("new bytes"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    }

    // A folder's entries are synced through a descriptor that reads it. A folder the user may
    // not read is made durable with its whole file system instead; any other failure to open
    // it (out of descriptors, say) fails the write, as a failed sync does.
    void folderThatCannotBeOpened_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fileSystemAnswer"); // 0: its sync succeeds
        QTest::addColumn<QString>("error"); // empty: written
        QTest::newRow("out of descriptors") << EMFILE << 0 << "Too many open files";
        QTest::newRow("not to be read") << EACCES << 0 << "";
        QTest::newRow("not to be read, its file system fails") << EACCES << EIO << "Input/output error";
    }
    void folderThatCannotBeOpened()
    {
        QFETCH(int, answer);
        QFETCH(int, fileSystemAnswer);
        QFETCH(QString, error);
        static int refusal;
        static int fileSystemRefusal;
        static int fileSystemSyncs;
        refusal = answer;
        fileSystemRefusal = fileSystemAnswer;
        fileSystemSyncs = 0;
        const FileCalls calls = fileCalls();
        const auto restore = qScopeGuard([calls] { fileCalls() = calls; });
        fileCalls().openFolderForReading = [](int, const char *) {
            errno = refusal;
            return -1;
        };
        fileCalls().syncFileSystem = [](int) {
            ++fileSystemSyncs;
            errno = fileSystemRefusal;
            return fileSystemRefusal ? -1 : 0;
        };
        for (const QString write : {"replace", "new"}) {
            QTemporaryDir dir;
            const QString path = dir.filePath("page.wqf");
            if (write == "replace")
                writeBytes(path, "old bytes");
            fileSystemSyncs = 0;
            QString reason;
            const bool written = write == "replace" ? answered(replaceNameAtomically(path, "new bytes"), &reason)
                                                    : answered(writeNewFile(path, "new bytes"), &reason);
            QVERIFY2(written == error.isEmpty(), qPrintable(write + ": " + reason));
            if (!written)
                QCOMPARE(reason, error);
            QCOMPARE(fileSystemSyncs, answer == EACCES ? 1 : 0);
            // Replaced already where the write got so far, but never reported as written.
            if (write == "replace")
                QCOMPARE(readBytes(path), QByteArray("new bytes"));
        }
    }

    void missingFolderIsAFailure()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!answered(writeFileAtomically(dir.filePath("no/such/a.txt"), "x"), &error));
        QVERIFY(!error.isEmpty());
    }

    // A full disk: the old bytes stay and the answer names the reason. The buffered write of
    // a small file fails only at its last flush, which the rename must not follow.
    void fullDisk_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("buffered") << 100;
        QTest::newRow("larger than the buffer") << 200000;
    }
    void fullDisk()
    {
        QFETCH(int, size);
        TmpfsMount disk(64);
        PELLORIN_REQUIRE_MOUNT(disk);
        const QString path = disk.path("page.wqf");
        QVERIFY(writeFileAtomically(path, "old bytes"));
        QVERIFY(disk.fill());
        QString error;
        QVERIFY(!answered(writeFileAtomically(path, QByteArray(size, 'n')), &error));
        QCOMPARE(error, QString("No space left on device"));
        QCOMPARE(readBytes(path), QByteArray("old bytes"));
        QCOMPARE(disk.entries(), (QStringList{"filler", "page.wqf"}));
    }

    void iniFileOnAFullDisk()
    {
        TmpfsMount disk(64);
        PELLORIN_REQUIRE_MOUNT(disk);
        const QString path = disk.path("settings.ini");
        IniFile ini(path);
        QVERIFY(ini.writeString("S", "a", "1"));
        QVERIFY(ini.updateFile());
        QVERIFY(disk.fill());
        ini.setAutoUpdate(true);
        QVERIFY(!ini.writeString("S", "b", "2"));
        QCOMPARE(readBytes(path), QByteArray("[S]\na=1\n"));
        QCOMPARE(disk.entries(), (QStringList{"filler", "settings.ini"}));
    }
};

PELLORIN_TEST_CLASS(TestAtomicFile)
#include "test_atomicfile.moc"
