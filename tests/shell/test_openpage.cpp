#include "base/atomicfile.h"
#include "common/childrun.h"
#include "common/scriptedprompter.h"
#include "common/testmain.h"
#include "common/testutil.h"
#include "model/wqftypes.h"
#include "platform/fileattr.h"
#include "platform/filestamp.h"
#include "shell/appini.h"
#include "shell/backupname.h"
#include "shell/globaloptions.h"
#include "shell/openpage.h"
#include "shell/windowhost.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using pellorinTest::ChildEnd;
using pellorinTest::dataPath;
using pellorinTest::kTeam;
using pellorinTest::kUserA;
using pellorinTest::kUserB;
using pellorinTest::kUserC;
using pellorinTest::PrompterGuard;
using pellorinTest::readBytes;
using pellorinTest::runInChild;
using pellorinTest::writeBytes;

namespace {
QByteArray smallPage(const QByteArray &fn, const QByteArray &function = {})
{
    return "<wqf><function><fn>" + fn + "</fn>" + function + "</function><preproc/><postproc/></wqf>";
}

// Moves the file's modification time, as another program's write would.
void touch(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
}

QString functionChild(const OpenPage &page, const QString &name)
{
    const XmlElement *child = page.document() ? page.document()->FindFunctionChild(name) : nullptr;
    return child ? child->textContent() : QString("(none)");
}

// Whether user, in groups, may open path for reading.
bool readableBy(uint32_t user, const std::vector<uint32_t> &groups, const QString &path)
{
    const ChildEnd end = pellorinTest::runAs(user, groups, [&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            return QString("refused");
        ::close(fd);
        return QString();
    });
    return end.failure.isEmpty();
}

// The extended entries of path's access list ("user:61002:r--"), or "none".
QString aclEntries(const QString &path)
{
    QProcess getfacl;
    getfacl.start("getfacl", {"-c", "-n", "-E", path});
    getfacl.waitForFinished();
    QStringList named;
    for (const QString &line : QString::fromUtf8(getfacl.readAllStandardOutput()).split('\n'))
        if (QRegularExpression("^(user|group):[0-9]+:").match(line).hasMatch())
            named << line.trimmed();
    return named.isEmpty() ? QString("none") : named.join(' ');
}

// Where a copy of the old bytes of the file at path is left beside it.
QString oldBytesCopyOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return QFileInfo(path).path() + '/' + oldBytesName(FileIdentity{uint64_t(st.st_dev), uint64_t(st.st_ino)});
}
} // namespace

// The open page on its own, without a window: the settings module and a scripted prompter are
// all it needs.
namespace {
// Save steps that run the functions they are given.
struct ScriptedSteps : SaveSteps {
    std::function<void(TWQFFile &)> write;
    std::function<void()> check;
    void writeViews(TWQFFile &page) override
    {
        if (write)
            write(page);
    }
    void quickCheck() override
    {
        if (check)
            check();
    }
};
} // namespace

class TestOpenPage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PrompterGuard> m_prompter;
    ScriptedSteps m_steps;
    std::unique_ptr<OpenPage> m_page;

    // The save steps of a window, done by these.
    void useSteps(std::function<void(TWQFFile &)> write, std::function<void()> check = {})
    {
        m_steps.write = std::move(write);
        m_steps.check = std::move(check);
        m_page->setSaveSteps(&m_steps);
    }

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString writePage(const QString &name, const QByteArray &bytes) const
    {
        writeBytes(path(name), bytes);
        return path(name);
    }
    pellorinTest::ScriptedPrompter &prompter() const { return **m_prompter; }
    QStringList promptTexts() const
    {
        QStringList texts;
        for (const auto &p : prompter().m_prompts)
            texts << p.text;
        return texts;
    }
    QStringList backups() const { return QDir(m_dir->path()).entryList({"*.bak"}, QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompter = std::make_unique<PrompterGuard>();
        initAppIni(path("cfg/"), "pellorin");
        initGlobalOptions();
        m_page = std::make_unique<OpenPage>();
    }
    void cleanup()
    {
        m_page.reset();
        doneGlobalOptions();
        doneAppIni();
        const int unanswered = prompter().m_unanswered;
        m_prompter.reset();
        QCOMPARE(unanswered, 0);
    }

    void openReadsThePage()
    {
        const QString page = writePage("a.wqf", readBytes(dataPath("shell/page.wqf")));
        QSignalSpy named(m_page.get(), &OpenPage::fileNameChanged);
        QSignalSpy opened(m_page.get(), &OpenPage::opened);
        // Filling the views marks the page modified through their change handlers.
        connect(m_page.get(), &OpenPage::opened, this, [this] {
            QVERIFY(m_page->document());
            m_page->setModified(true);
        });
        m_page->setModified(true); // left over without a page: nothing to ask about
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        const bool opens = m_page->open("a.wqf");
        QDir::setCurrent(cwd);
        QVERIFY(opens);
        QCOMPARE(promptTexts(), QStringList());
        QCOMPARE(m_page->fileName(), page); // a full path, whatever was given
        QCOMPARE(named.count(), 1);
        QCOMPARE(opened.count(), 1);
        QVERIFY(!m_page->isModified());
        QVERIFY(m_page->document()->FindSection("preproc") && m_page->document()->FindSection("postproc"));
        QCOMPARE(m_page->document()->GetFunctionName(), QString("page"));
        int32_t stamp = 0;
        QVERIFY(platform::GetFileStamp(page, stamp));
        QCOMPARE(m_page->fileTime(), stamp);
    }

    void openRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a page") << QByteArray("text\n") << "In 'stream:' (line 1 pos 1): ";
        QTest::newRow("no preproc") << QByteArray("<wqf><postproc/></wqf>")
                                    << "unable to find PreProcess section. Won't open!";
        QTest::newRow("no postproc") << QByteArray("<wqf><preproc/></wqf>")
                                     << "unable to find PostProcess section. Won't open!";
    }
    void openRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString good = writePage("good.wqf", smallPage("good"));
        QVERIFY(m_page->open(good));
        QSignalSpy closed(m_page.get(), &OpenPage::closed);
        QSignalSpy opened(m_page.get(), &OpenPage::opened);
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->open(writePage("bad.wqf", bytes)));
        QCOMPARE(prompter().m_prompts.size(), 1);
        QVERIFY2(prompter().m_prompts[0].text.startsWith(message), qPrintable(prompter().m_prompts[0].text));
        // The page before is closed and nothing takes its place; the name stays.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(opened.count(), 0);
        QVERIFY(!m_page->document());
        QCOMPARE(m_page->fileName(), good);
    }

    void closeAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Yes") << int(PromptButton::Yes) << true << true;
        QTest::newRow("No") << int(PromptButton::No) << true << false;
        QTest::newRow("Cancel") << int(PromptButton::Cancel) << false << false;
    }
    void closeAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        OptionStore().SetString(opt::Backup, "0");
        const QString page = writePage("a.wqf", smallPage("a"));
        const QByteArray before = readBytes(page);
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("b");
        m_page->setModified(true);
        // The views let go of the page while it still exists.
        bool hadPage = false;
        connect(m_page.get(), &OpenPage::aboutToClose, this, [&] { hadPage = m_page->document() != nullptr; });
        QSignalSpy modified(m_page.get(), &OpenPage::modifiedChanged);
        prompter().m_answers << PromptButton(answer);
        QCOMPARE(m_page->close(true), closed);
        QCOMPARE(prompter().m_prompts.size(), 1);
        QCOMPARE(prompter().m_prompts[0].text, QString("Do you want to save changes before exit?"));
        QCOMPARE(hadPage, closed);
        QCOMPARE(bool(m_page->document()), !closed);
        QCOMPARE(m_page->isModified(), !closed);
        QCOMPARE(modified.count(), closed ? 1 : 0);
        QCOMPARE(readBytes(page) != before, saved);
        QCOMPARE(m_page->fileName(), page);
    }

    void saveMakesABackupFirst()
    {
        const QByteArray original = smallPage("a", "<preHeight>5</preHeight>");
        const QString page = writePage("a.wqf", original);
        m_page->setClock([] { return QDateTime(QDate(2021, 2, 19), QTime(14, 5, 9)); });
        QVERIFY(m_page->open(page));
        // The views write first, the diagram heights follow, the quick check runs last.
        QStringList steps;
        useSteps(
            [&](TWQFFile &doc) {
                steps << "views:" + functionChild(*m_page, "preHeight");
                doc.SetFunctionName("renamed");
            },
            [&] { steps << "check:" + functionChild(*m_page, "preHeight"); });
        m_page->setModified(true);
        QSignalSpy named(m_page.get(), &OpenPage::fileNameChanged);
        QVERIFY(m_page->save(page));
        QCOMPARE(steps, QStringList({"views:5", "check:1000"}));
        QCOMPARE(promptTexts(), QStringList());
        QVERIFY(readBytes(page).contains("<fn>renamed</fn>"));
        QVERIFY(!m_page->isModified());
        QCOMPARE(named.count(), 0);
        int32_t stamp = 0;
        QVERIFY(platform::GetFileStamp(page, stamp));
        QCOMPARE(m_page->fileTime(), stamp);
        // The backup holds the bytes from before the save, under the name of the clock's time.
        const QString backup = m_page->makeBackupName(page);
        QCOMPARE(backups(), QStringList{"a." + backupTimeStamp(m_page->now(), QLocale::system()) + ".bak"});
        QCOMPARE(readBytes(path(backups()[0])), original);
        QVERIFY(backup.endsWith("-2.bak")); // the next save would not replace it
    }

    void readOnlyRefused()
    {
        OptionStore().SetString(opt::ReadOnly, "STOP");
        const QString page = writePage("p.wqf", smallPage("p"));
        const QByteArray before = readBytes(page);
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("changed");
        m_page->setModified(true);
        QVERIFY(platform::setFileMode(page, 0444));
        prompter().m_answers << PromptButton::Ok << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QCOMPARE(promptTexts(), QStringList({"Cannot save file. Please check out p.wqf first!",
                                             "Unable to save the file: " + page + " Reason: p.wqf is read-only"}));
        QCOMPARE(readBytes(page), before);
        QCOMPARE(*platform::fileMode(page), 0444u);
        QVERIFY(m_page->isModified());
    }

    void failedSaveKeepsTheOldBytes()
    {
        const QString page = writePage("p.wqf", smallPage("p"));
        const QByteArray before = readBytes(page);
        QVERIFY(m_page->open(page));
        useSteps([](TWQFFile &doc) { doc.SetFunctionName(QString("bad") + QChar(1)); });
        m_page->setModified(true);
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QCOMPARE(promptTexts(), QStringList{"Unable to save the file: " + page + " Reason: Illegal character"});
        QCOMPARE(readBytes(page), before);
        QVERIFY(m_page->isModified());
        // The backup made before the write is an exact copy.
        QCOMPARE(backups().size(), 1);
        QCOMPARE(readBytes(path(backups()[0])), before);
    }

    // Another program puts something else at the page's name after it was opened: nothing is
    // written through the name or copied from it unless the user says so, and a Yes replaces
    // the name itself, never what it leads to.
    void nameLeadsElsewhere_data()
    {
        QTest::addColumn<QString>("swap"); // what takes the page's place
        QTest::addColumn<bool>("throughLink"); // the page was opened through a link
        QTest::addColumn<int>("answer");
        for (const int answer : {int(PromptButton::Yes), int(PromptButton::No)}) {
            const char *row = PromptButton(answer) == PromptButton::Yes ? "Yes" : "No";
            QTest::addRow("link, %s", row) << "link" << false << answer;
            QTest::addRow("link to another file, %s", row) << "link" << true << answer;
            QTest::addRow("dangling link, %s", row) << "dangling link" << false << answer;
            QTest::addRow("another file, %s", row) << "file" << false << answer;
        }
    }
    void nameLeadsElsewhere()
    {
        QFETCH(QString, swap);
        QFETCH(bool, throughLink);
        QFETCH(int, answer);
        if (swap == "file")
            PELLORIN_REQUIRE_HELD_FOLDERS("file's identity");
        const QByteArray victimBytes = "the user's own file";
        const QString victim = writePage("victim.txt", victimBytes);
        QVERIFY(platform::setFileMode(victim, 0640));
        const QString name = path("a.wqf");
        const QString real = writePage(throughLink ? "real.wqf" : "a.wqf", smallPage("a"));
        if (throughLink)
            QVERIFY(QFile::link("real.wqf", name));
        QVERIFY(m_page->open(name));
        m_page->document()->SetFunctionName("mine");

        if (swap == "file") {
            // Written beside it and renamed into its place, as programs save their files.
            writeBytes(path("incoming"), "another program's file");
            QCOMPARE(std::rename(qPrintable(path("incoming")), qPrintable(name)), 0);
        } else {
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::link(swap == "link" ? victim : path("nowhere"), name));
        }
        prompter().m_answers << PromptButton(answer);
        QCOMPARE(m_page->save(name), PromptButton(answer) == PromptButton::Yes);

        QCOMPARE(prompter().m_prompts.size(), 1);
        QCOMPARE(prompter().m_prompts[0].caption, QString("Changed"));
        QCOMPARE(prompter().m_prompts[0].text,
                 '"' + name +
                     "\" has been changed by another program. \r\nWould you like to overwrite it with this page?");
        QCOMPARE(prompter().m_prompts[0].buttons, PromptButton::Yes | PromptButton::No);
        QCOMPARE(readBytes(victim), victimBytes);
        QCOMPARE(*platform::fileMode(victim), 0640u);
        QVERIFY(!QFileInfo::exists(path("nowhere")));
        QCOMPARE(backups(), QStringList());
        if (throughLink)
            QCOMPARE(readBytes(real), smallPage("a"));
        QCOMPARE(m_page->isModified(), PromptButton(answer) == PromptButton::No);
        if (PromptButton(answer) == PromptButton::Yes) {
            QVERIFY(!QFileInfo(name).isSymLink());
            QVERIFY(readBytes(name).contains("<fn>mine</fn>"));
            // What the name holds now is the page's: the next save asks nothing.
            QVERIFY(m_page->save(name));
            QCOMPARE(prompter().m_prompts.size(), 1);
        } else if (swap == "file") {
            QCOMPARE(readBytes(name), QByteArray("another program's file"));
        } else {
            QVERIFY(QFileInfo(name).isSymLink());
        }
    }

    // A page whose file was removed meanwhile is written as a new file, without a question:
    // nothing else has the name.
    void removedPageIsWrittenAnew()
    {
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        QVERIFY(QFile::remove(page));
        QVERIFY(m_page->save(page));
        QCOMPARE(promptTexts(), QStringList());
        QVERIFY(readBytes(page).contains("<fn>mine</fn>"));
        QCOMPARE(backups(), QStringList());
    }

    // A page whose name was a link when it was opened is saved into the link's target, every
    // time, and the link stays; the mode changes of a read-only page are the target's.
    void pageBehindALink_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("writable") << 0640;
        QTest::newRow("read-only") << 0440;
    }
    void pageBehindALink()
    {
        QFETCH(int, mode);
        OptionStore().SetString(opt::ReadOnly, "IGNORE");
        const QString real = writePage("real.wqf", smallPage("a"));
        const QString name = path("a.wqf");
        QVERIFY(QFile::link("real.wqf", name));
        QVERIFY(platform::setFileMode(real, unsigned(mode)));
        m_page->setClock([] { return QDateTime(QDate(2021, 2, 19), QTime(14, 5, 9)); });
        QVERIFY(m_page->open(name));
        for (const QString fn : {"one", "two"}) {
            m_page->document()->SetFunctionName(fn);
            QVERIFY(m_page->save(name));
            QVERIFY(readBytes(real).contains("<fn>" + fn.toUtf8() + "</fn>"));
        }
        QCOMPARE(promptTexts(), QStringList());
        QVERIFY(QFileInfo(name).isSymLink());
        QCOMPARE(QFileInfo(name).symLinkTarget(), real);
        QCOMPARE(*platform::fileMode(real), unsigned(mode));
        // The first backup holds what the target held when the page was opened.
        QCOMPARE(backups().size(), 2);
        QCOMPARE(readBytes(path("a." + backupTimeStamp(m_page->now(), QLocale::system()) + ".bak")), smallPage("a"));
    }

    // The new bytes are synced before they replace the old ones: a sync that fails is a
    // failed save.
    void failedSyncKeepsTheOldBytes()
    {
        const QString page = writePage("p.wqf", smallPage("p"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("changed");
        const auto sync = std::exchange(fileCalls().syncFile, [](int) {
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([sync] { fileCalls().syncFile = sync; });
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QCOMPARE(promptTexts(), QStringList{"Unable to save the file: " + page + " Reason: Unable to write file \"" +
                                            page + "\": Input/output error"});
        QCOMPARE(readBytes(page), smallPage("p"));
        QVERIFY(m_page->isModified());
    }

    // Another user renames a link over the page while the save runs: after the backup, or
    // after the new bytes are written and synced. The check right before the rename sees it,
    // and the link's target gets nothing whatever the answer.
    void linkSwappedInDuringTheSave_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("answer");
        for (const int answer : {int(PromptButton::Yes), int(PromptButton::No)}) {
            const char *row = PromptButton(answer) == PromptButton::Yes ? "Yes" : "No";
            QTest::addRow("after the backup, %s", row) << "backup" << answer;
            QTest::addRow("after the new bytes, %s", row) << "bytes" << answer;
        }
    }
    void linkSwappedInDuringTheSave()
    {
        QFETCH(QString, when);
        QFETCH(int, answer);
        const QByteArray victimBytes = "the user's own file";
        const QString victim = writePage("victim.txt", victimBytes);
        QVERIFY(platform::setFileMode(victim, 0640));
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(platform::setFileMode(page, 0600));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        static std::function<void()> swap;
        swap = [&] {
            QVERIFY(QFile::link(victim, path("swap")));
            QCOMPARE(std::rename(qPrintable(path("swap")), qPrintable(page)), 0);
            swap = nullptr;
        };
        if (when == "backup")
            useSteps({}, [] { swap(); });
        // The page's new bytes are synced once they are all written, right before the rename;
        // the file may have no name yet, so it is known by what it holds.
        const auto sync = std::exchange(fileCalls().syncFile, [](int fd) {
            if (swap &&
                readBytes(QFile::decodeName("/proc/self/fd/" + QByteArray::number(fd))).contains("<fn>mine</fn>"))
                swap();
            return ::fdatasync(fd);
        });
        const auto restore = qScopeGuard([sync] {
            fileCalls().syncFile = sync;
            swap = nullptr;
        });
        prompter().m_answers << PromptButton(answer);
        QCOMPARE(m_page->save(page), PromptButton(answer) == PromptButton::Yes);
        QVERIFY(!swap);
        QCOMPARE(prompter().m_prompts.size(), 1);
        QCOMPARE(prompter().m_prompts[0].caption, QString("Changed"));
        QCOMPARE(readBytes(victim), victimBytes);
        QCOMPARE(*platform::fileMode(victim), 0640u);
        // The backup was made before the swap, from the page's own file.
        QCOMPARE(backups().size(), 1);
        QCOMPARE(readBytes(path(backups()[0])), smallPage("a"));
        QCOMPARE(QFileInfo(page).isSymLink(), PromptButton(answer) == PromptButton::No);
        QCOMPARE(m_page->isModified(), PromptButton(answer) == PromptButton::No);
        QCOMPARE(QDir(m_dir->path()).entryList({"*.new"}, QDir::Files | QDir::Hidden), QStringList());
        if (PromptButton(answer) == PromptButton::Yes) {
            QVERIFY(readBytes(page).contains("<fn>mine</fn>"));
            QCOMPARE(*platform::fileMode(page), 0600u);
        }
    }

    // The page's folder is renamed and a link to another folder put in its place: the save asks
    // before it writes anything into the other folder, and a Yes puts the page there.
    void folderSwapped_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(PromptButton::Yes);
        QTest::newRow("No") << int(PromptButton::No);
    }
    void folderSwapped()
    {
        QFETCH(int, answer);
        PELLORIN_REQUIRE_HELD_FOLDERS("folder apart from its path");
        QVERIFY(QDir(m_dir->path()).mkpath("pages"));
        QVERIFY(QDir(m_dir->path()).mkpath("other"));
        const QString page = writePage("pages/a.wqf", smallPage("a"));
        QVERIFY(platform::setFileMode(page, 0600));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        QCOMPARE(std::rename(qPrintable(path("pages")), qPrintable(path("pages.old"))), 0);
        QVERIFY(QFile::link(path("other"), path("pages")));

        prompter().m_answers << PromptButton(answer);
        QCOMPARE(m_page->save(page), PromptButton(answer) == PromptButton::Yes);
        QCOMPARE(promptTexts(), QStringList{'"' + page +
                                            "\" has been changed by another program. \r\nWould you like to "
                                            "overwrite it with this page?"});
        QCOMPARE(readBytes(path("pages.old/a.wqf")), smallPage("a"));
        QCOMPARE(QDir(path("pages.old")).entryList(QDir::Files), QStringList{"a.wqf"});
        if (PromptButton(answer) == PromptButton::No) {
            QCOMPARE(QDir(path("other")).entryList(QDir::Files | QDir::Hidden), QStringList());
            QVERIFY(m_page->isModified());
            return;
        }
        QCOMPARE(QDir(path("other")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.wqf"});
        QVERIFY(readBytes(path("other/a.wqf")).contains("<fn>mine</fn>"));
        QCOMPARE(*platform::fileMode(path("other/a.wqf")), 0600u);
        // The page lives there now: the next save asks nothing and backs up that file.
        m_page->document()->SetFunctionName("again");
        QVERIFY(m_page->save(page));
        QCOMPARE(prompter().m_prompts.size(), 1);
        QVERIFY(readBytes(path("other/a.wqf")).contains("<fn>again</fn>"));
        QCOMPARE(QDir(path("other")).entryList({"*.bak"}, QDir::Files).size(), 1);
    }

    // The new file takes the page's own mode, also where it replaces something else at the
    // name: a page its owner keeps to themselves stays so.
    void keepsItsMode_data()
    {
        QTest::addColumn<QString>("swap"); // what has the page's name at the save
        QTest::newRow("the page") << "";
        QTest::newRow("a link, Yes") << "link";
        QTest::newRow("another file, Yes") << "file";
    }
    void keepsItsMode()
    {
        QFETCH(QString, swap);
        if (swap == "file")
            PELLORIN_REQUIRE_HELD_FOLDERS("file's identity");
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(platform::setFileMode(page, 0600));
        const QString victim = writePage("victim.txt", "readable by all");
        QVERIFY(platform::setFileMode(victim, 0644));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        if (!swap.isEmpty()) {
            // Made beside the page and renamed over it, as another program would.
            if (swap == "link")
                QVERIFY(QFile::link(victim, path("incoming")));
            else
                QVERIFY(QFile::copy(victim, path("incoming")));
            QCOMPARE(std::rename(qPrintable(path("incoming")), qPrintable(page)), 0);
            prompter().m_answers << PromptButton::Yes;
        }
        QVERIFY(m_page->save(page));
        QVERIFY(!QFileInfo(page).isSymLink());
        QVERIFY(readBytes(page).contains("<fn>mine</fn>"));
        QCOMPARE(*platform::fileMode(page), 0600u);
        QCOMPARE(*platform::fileMode(victim), 0644u);
    }

    // The folder's entry is synced after the rename: a sync that fails is reported, the page
    // stays modified, and the backup is put back, since the save did not end as it should.
    void failedFolderSyncIsReported()
    {
        const QString page = writePage("p.wqf", smallPage("p"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("changed");
        static int syncs;
        syncs = 0;
        // The backup's folder sync succeeds; the page's fails.
        const auto sync = std::exchange(fileCalls().syncFolder, [](int) {
            if (++syncs == 1)
                return 0;
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([sync] { fileCalls().syncFolder = sync; });
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QCOMPARE(promptTexts(), QStringList{"Unable to save the file: " + page + " Reason: Unable to write file \"" +
                                            page + "\": Input/output error"});
        QVERIFY(m_page->isModified());
        QCOMPARE(backups().size(), 1);
        QCOMPARE(readBytes(page), smallPage("p"));
    }

    // A file system that cannot sync a folder answers so; the page was replaced and synced, so
    // the save is done and the backup stays.
    void folderThatCannotBeSynced_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("EINVAL") << EINVAL;
        QTest::newRow("EBADF") << EBADF;
        QTest::newRow("ENOTSUP") << ENOTSUP;
    }
    void folderThatCannotBeSynced()
    {
        QFETCH(int, answer);
        static int refusal;
        refusal = answer;
        const QString page = writePage("p.wqf", smallPage("p"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("changed");
        const auto sync = std::exchange(fileCalls().syncFolder, [](int) {
            errno = refusal;
            return -1;
        });
        const auto restore = qScopeGuard([sync] { fileCalls().syncFolder = sync; });
        QVERIFY(m_page->save(page));
        QCOMPARE(promptTexts(), QStringList());
        QVERIFY(!m_page->isModified());
        QVERIFY(readBytes(page).contains("<fn>changed</fn>"));
        QCOMPARE(backups().size(), 1);
        QCOMPARE(readBytes(path(backups()[0])), smallPage("p"));
    }

    // "sl/../p.wqf" with sl a link to d/sub names d/p.wqf, as the system reads it: that page is
    // opened and saved, never ./p.wqf.
    void dotDotAfterALink()
    {
        QVERIFY(QDir(m_dir->path()).mkpath("d/sub"));
        const QString other = writePage("p.wqf", smallPage("other"));
        const QString page = writePage("d/p.wqf", smallPage("d"));
        QVERIFY(QFile::link(path("d/sub"), path("sl")));
        QVERIFY(m_page->open(path("sl/../p.wqf")));
        QCOMPARE(m_page->document()->GetFunctionName(), QString("d"));
        m_page->document()->SetFunctionName("mine");
        QVERIFY(m_page->save(m_page->fileName()));
        QVERIFY(readBytes(page).contains("<fn>mine</fn>"));
        QCOMPARE(readBytes(other), smallPage("other"));
        QCOMPARE(promptTexts(), QStringList());
    }

    // A crash at any step of a save leaves the page whole (its old bytes or its new ones) or,
    // while its own file is written, a whole copy of its old bytes beside it under a name that
    // says so; every backup is whole, and nothing else is left but new bytes, whole, under a
    // temporary name.
    void crashAtEachStep_data()
    {
        QTest::addColumn<bool>("secondName"); // the page is written into its own file
        QTest::addColumn<bool>("backup");
        QTest::newRow("a new file, a backup") << false << true;
        QTest::newRow("its own file, a backup") << true << true;
        QTest::newRow("its own file, no backup") << true << false;
    }
    void crashAtEachStep()
    {
        QFETCH(bool, secondName);
        QFETCH(bool, backup);
        PELLORIN_REQUIRE_HELD_FOLDERS("files without a name");
        OptionStore().SetString(opt::Backup, backup ? "1" : "0");
        // Large enough to be written in several pieces.
        const QByteArray old = smallPage("a", "<notes>" + QByteArray(3 << 20, 'x') + "</notes>");
        const QString page = path("a.wqf");
        // A leftover's name says what it holds.
        const QRegularExpression newBytes("^pellorin-[0-9a-f]{8}\\.new$");
        const QRegularExpression oldBytes("^pellorin-[0-9a-f]{8}\\.old$");
        static int stopAt;
        static int steps;
        const auto saveUntil = [&](int step) {
            stopAt = step;
            for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(path(name));
            writeBytes(page, old);
            if (secondName && ::link(qPrintable(page), qPrintable(path("b.wqf"))) != 0)
                return pellorinTest::ChildEnd{false, "no second name"};
            return runInChild([&] {
                if (!m_page->open(page))
                    return QString("not opened");
                m_page->document()->SetFunctionName("mine");
                steps = 0;
                fileCalls().step = [](FileStep) {
                    if (++steps == stopAt)
                        ::raise(SIGKILL);
                };
                return m_page->save(page) ? QString() : QString("not saved");
            });
        };
        QCOMPARE(saveUntil(0).failure, QString());
        const QByteArray saved = readBytes(page);
        QVERIFY(saved.contains("<fn>mine</fn>"));
        bool finished = false;
        int crashes = 0;
        for (int step = 1; !finished && step < 100; ++step) {
            const ChildEnd end = saveUntil(step);
            QCOMPARE(end.failure, QString());
            finished = !end.killed;
            crashes += end.killed ? 1 : 0;
            const QByteArray now = readBytes(page);
            bool oldBytesKept = false;
            for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden)) {
                const QByteArray bytes = readBytes(path(name));
                if (name.endsWith(".bak"))
                    QVERIFY2(bytes == old, qPrintable(QString("step %1: a torn backup").arg(step)));
                else if (name != "a.wqf" && name != "b.wqf")
                    QVERIFY2(!finished && ((newBytes.match(name).hasMatch() && bytes == saved) ||
                                           (oldBytes.match(name).hasMatch() && bytes == old)),
                             qPrintable(QString("step %1: %2 is left").arg(step).arg(name)));
                oldBytesKept = oldBytesKept || (name != "a.wqf" && name != "b.wqf" && bytes == old);
            }
            QVERIFY2(now == old || now == saved || (secondName && oldBytesKept),
                     qPrintable(QString("step %1: the page is torn, and no whole copy of it is left").arg(step)));
            if (secondName)
                QCOMPARE(readBytes(path("b.wqf")), now);
            if (finished)
                QCOMPARE(now, saved);
        }
        QVERIFY(finished);
        // The backup's steps and the page's: made, written in pieces, synced, named.
        QVERIFY2(crashes >= (backup ? 10 : 8), qPrintable(QString::number(crashes)));
    }

    // A backup folder below the page's is reached from the page's folder, never through a
    // link another user put in its place.
    void backupFolderNeverALink()
    {
        OptionStore().SetString(opt::BackupPath, "bak");
        QVERIFY(QDir(m_dir->path()).mkpath("elsewhere"));
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        QVERIFY(QFile::link(path("elsewhere"), path("bak")));
        m_page->document()->SetFunctionName("mine");
        QVERIFY(m_page->save(page));
        QCOMPARE(QDir(path("elsewhere")).entryList(QDir::Files), QStringList());
        // The page's own folder takes the backup instead.
        QCOMPARE(backups().size(), 1);
        QCOMPARE(readBytes(path(backups()[0])), smallPage("a"));
    }

    // One save of a page at a time: while another program's save holds the page's file, this
    // one waits, and past its patience fails with nothing changed, no backup made.
    void waitsForAnotherSave()
    {
        PELLORIN_REQUIRE_HELD_FOLDERS("locks");
        const QString page = writePage("p.wqf", smallPage("p"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        const auto patience = std::exchange(fileCalls().lockPatience, std::chrono::milliseconds(200));
        const auto restore = qScopeGuard([patience] { fileCalls().lockPatience = patience; });
        int other = ::open(QFile::encodeName(page).constData(), O_RDWR);
        QVERIFY(other >= 0);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(other, F_OFD_SETLK, &whole), 0);
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QCOMPARE(promptTexts(), QStringList{"Unable to save the file: " + page + " Reason: Unable to write file \"" +
                                            page + "\": Another program is saving it; try again once it is done"});
        QCOMPARE(readBytes(page), smallPage("p"));
        QCOMPARE(backups(), QStringList());
        QVERIFY(m_page->isModified());
        // Once the other save is over, this one goes through.
        ::close(other);
        QVERIFY(m_page->save(page));
        QVERIFY(readBytes(page).contains("<fn>mine</fn>"));
    }

    // A write into the page's own file that fails: its old bytes go back; where they cannot, its
    // backup's; where neither can, the message says that the page is damaged and names the
    // whole copy of its old bytes.
    void failedWriteIntoItsOwnFile_data()
    {
        QTest::addColumn<int>("failures"); // of the writes into the page's file, from the first
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("copy"); // the file the message names: "", "backup" or "old"
        QTest::newRow("the new bytes, no backup") << 1 << false << "";
        QTest::newRow("the new bytes, a backup") << 1 << true << "";
        QTest::newRow("the old bytes too, a backup") << 2 << true << "";
        QTest::newRow("the old bytes too, no backup") << 2 << false << "old";
        QTest::newRow("every write, a backup") << 100 << true << "backup";
        QTest::newRow("every write, no backup") << 100 << false << "old";
    }
    void failedWriteIntoItsOwnFile()
    {
        QFETCH(int, failures);
        QFETCH(bool, backup);
        QFETCH(QString, copy);
        PELLORIN_REQUIRE_HELD_FOLDERS("other names of a file");
        OptionStore().SetString(opt::Backup, backup ? "1" : "0");
        const QByteArray old = smallPage("p");
        const QString page = writePage("p.wqf", old);
        // A second name: the bytes go into the page's own file.
        QCOMPARE(::link(qPrintable(page), qPrintable(path("q.wqf"))), 0);
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        static ino_t pageFile;
        static int failing;
        struct stat st {};
        QCOMPARE(::stat(qPrintable(page), &st), 0);
        pageFile = st.st_ino;
        failing = failures;
        const QString oldCopy = oldBytesCopyOf(page);
        const FileCalls calls = fileCalls();
        const auto restore = qScopeGuard([calls] { fileCalls() = calls; });
        // A disk that fails half-way: part of the bytes lands, then the error.
        fileCalls().writeAt = [](int fd, const char *bytes, size_t size, long long offset) -> long long {
            struct stat written {};
            if (::fstat(fd, &written) != 0 || written.st_ino != pageFile || failing == 0)
                return ::pwrite(fd, bytes, size, off_t(offset));
            --failing;
            (void)!::pwrite(fd, "#torn#", std::min<size_t>(size, 6), off_t(offset));
            errno = EIO;
            return -1;
        };
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QString text =
            "Unable to save the file: " + page + " Reason: Unable to write file \"" + page + "\": Input/output error";
        const QString whole = copy == "old" ? oldCopy : copy == "backup" ? path(backups().value(0)) : QString();
        if (!whole.isEmpty())
            text += ". The file is damaged: its old bytes are whole in \"" + whole + '"';
        QCOMPARE(promptTexts(), QStringList{text});
        if (whole.isEmpty())
            QCOMPARE(readBytes(page), old);
        else
            QCOMPARE(readBytes(whole), old);
        QCOMPARE(readBytes(path("q.wqf")), readBytes(page));
        // The copy goes once the page holds whole bytes again.
        QCOMPARE(QFileInfo::exists(oldCopy), copy == "old");
        QVERIFY(m_page->isModified());
    }

    // A crash while the page's own file is written leaves its old bytes whole in a copy whose
    // name says what it holds (or in its backup), and the message about the torn page names it.
    void crashInItsOwnFileNamesTheCopy_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("no backup") << false;
        QTest::newRow("a backup") << true;
    }
    void crashInItsOwnFileNamesTheCopy()
    {
        QFETCH(bool, backup);
        PELLORIN_REQUIRE_HELD_FOLDERS("other names of a file");
        OptionStore().SetString(opt::Backup, backup ? "1" : "0");
        // Blanks alone are dropped, so the new bytes are far shorter than the old.
        const QByteArray old = smallPage("a", "<notes>" + QByteArray(1 << 16, ' ') + "</notes>");
        const QString page = writePage("a.wqf", old);
        QCOMPARE(::link(qPrintable(page), qPrintable(path("b.wqf"))), 0);
        static ino_t pageFile;
        struct stat st {};
        QCOMPARE(::stat(qPrintable(page), &st), 0);
        pageFile = st.st_ino;
        const QString oldCopy = oldBytesCopyOf(page);
        const ChildEnd end = runInChild([&] {
            if (!m_page->open(page))
                return QString("not opened");
            m_page->document()->SetFunctionName("mine");
            // Stopped once the new bytes are in, before the old ones' end is cut away.
            fileCalls().writeAt = [](int fd, const char *bytes, size_t size, long long offset) -> long long {
                const ssize_t written = ::pwrite(fd, bytes, size, off_t(offset));
                struct stat file {};
                if (::fstat(fd, &file) == 0 && file.st_ino == pageFile)
                    ::raise(SIGKILL);
                return written;
            };
            m_page->save(page);
            return QString("not stopped");
        });
        QVERIFY(end.killed);
        const QString whole = backup ? path(backups().value(0)) : oldCopy;
        QVERIFY2(backup || QRegularExpression("/pellorin-[0-9a-f]{8}\\.old$").match(whole).hasMatch(),
                 qPrintable(whole));
        QCOMPARE(readBytes(whole), old);
        QCOMPARE(QFileInfo::exists(oldCopy), !backup);
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->open(page));
        QCOMPARE(prompter().m_prompts.size(), 1);
        const QString text = prompter().m_prompts[0].text;
        const QString note = backup ? "\r\nIts newest backup is \"" + whole + '"'
                                    : "\r\nA whole copy of the page from before a save that broke off lies "
                                      "beside it: \"" +
                                          whole + '"';
        QVERIFY2(text.startsWith("In 'stream:'") && text.endsWith(note), qPrintable(text));
    }

    // Every folder sync fails: the backup, whose bytes are synced, stays and is put back; without
    // one the message says the page holds the new bytes but may lose them in a power cut.
    void noFolderSyncs_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("a backup") << true;
        QTest::newRow("no backup") << false;
    }
    void noFolderSyncs()
    {
        QFETCH(bool, backup);
        OptionStore().SetString(opt::Backup, backup ? "1" : "0");
        const QString page = writePage("p.wqf", smallPage("p"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("changed");
        const auto sync = std::exchange(fileCalls().syncFolder, [](int) {
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([sync] { fileCalls().syncFolder = sync; });
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->save(page));
        QString text =
            "Unable to save the file: " + page + " Reason: Unable to write file \"" + page + "\": Input/output error";
        if (!backup)
            text += ". The page holds the new bytes, but they may not survive a power cut";
        QCOMPARE(promptTexts(), QStringList{text});
        QVERIFY(m_page->isModified());
        QCOMPARE(backups().size(), backup ? 1 : 0);
        if (backup) {
            QCOMPARE(readBytes(path(backups()[0])), smallPage("p"));
            QCOMPARE(readBytes(page), smallPage("p"));
        } else {
            QVERIFY(readBytes(page).contains("<fn>changed</fn>"));
        }
    }

    // A folder whose default access list names another user: a page that has no list of its own
    // gets none by a save, nor does its backup, whichever way the page is written.
    void folderDefaultAccessList_data()
    {
        QTest::addColumn<bool>("secondName");
        QTest::newRow("a new file") << false;
        QTest::newRow("its own file") << true;
    }
    void folderDefaultAccessList()
    {
        QFETCH(bool, secondName);
        PELLORIN_REQUIRE_ROOT();
        PELLORIN_REQUIRE_HELD_FOLDERS("access lists");
        if (QStandardPaths::findExecutable("setfacl").isEmpty())
            QSKIP("setfacl is missing (package acl)");
        QVERIFY(QDir(m_dir->path()).mkpath("team"));
        const QString page = writePage("team/p.wqf", smallPage("p"));
        QVERIFY(platform::setFileMode(page, 0640));
        if (secondName)
            QCOMPARE(::link(qPrintable(page), qPrintable(path("team/q.wqf"))), 0);
        QCOMPARE(QProcess::execute("setfacl", {"-d", "-m", "u:" + QString::number(kUserB) + ":rwx", path("team")}), 0);
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        QVERIFY(m_page->save(page));
        const QStringList made = QDir(path("team")).entryList({"*.bak"}, QDir::Files);
        QCOMPARE(made.size(), 1);
        QCOMPARE(aclEntries(page), QString("none"));
        QCOMPARE(aclEntries(path("team/" + made[0])), QString("none"));
        QCOMPARE(*platform::fileMode(page), 0640u);
    }

    // A backup is readable by no one who cannot read its page: it takes the page's group where
    // the saver may give it, or no group's rights, and the page's access list.
    void backupNoWiderThanItsPage_data()
    {
        QTest::addColumn<uint>("group"); // of the page
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("listed"); // the page's access list lets kUserB read it
        QTest::newRow("the saver's own group in a team folder") << uint(kUserA) << 0640 << false;
        QTest::newRow("an access list in a team folder") << uint(kUserA) << 0600 << true;
        QTest::newRow("the team's group") << uint(kTeam) << 0640 << false;
        QTest::newRow("a group the saver may not give") << uint(kUserB) << 0640 << false;
    }
    void backupNoWiderThanItsPage()
    {
        QFETCH(uint, group);
        QFETCH(int, mode);
        QFETCH(bool, listed);
        PELLORIN_REQUIRE_ROOT();
        PELLORIN_REQUIRE_HELD_FOLDERS("owners, groups or access lists");
        if (listed && QStandardPaths::findExecutable("setfacl").isEmpty())
            QSKIP("setfacl is missing (package acl)");
        QVERIFY(platform::setFileMode(m_dir->path(), 0755));
        QVERIFY(QDir(m_dir->path()).mkpath("team"));
        QVERIFY(pellorinTest::giveTo(path("team"), 0, kTeam, 02775));
        const QString page = writePage("team/p.wqf", smallPage("p"));
        QVERIFY(pellorinTest::giveTo(page, kUserA, group, unsigned(mode)));
        if (listed)
            QCOMPARE(QProcess::execute("setfacl", {"-m", "u:" + QString::number(kUserB) + ":r", page}), 0);
        const ChildEnd end = pellorinTest::runAs(kUserA, {kUserA, kTeam}, [&] {
            if (!m_page->open(page))
                return QString("not opened");
            m_page->document()->SetFunctionName("mine");
            return m_page->save(page) ? QString() : promptTexts().join('|');
        });
        QCOMPARE(end.failure, QString());
        const QStringList made = QDir(path("team")).entryList({"*.bak"}, QDir::Files);
        QCOMPARE(made.size(), 1);
        const QString backup = path("team/" + made[0]);
        QCOMPARE(readBytes(backup), smallPage("p"));
        // Who reads the backup reads the page: the listed user, the page's group.
        for (const uint32_t user : {kUserB, kUserC})
            QVERIFY2(!readableBy(user, {user, kTeam}, backup) || readableBy(user, {user, kTeam}, page),
                     qPrintable(QString::number(user)));
        QCOMPARE(readableBy(kUserB, {kUserB, kTeam}, backup), listed || group == kTeam);
        QCOMPARE(readableBy(kUserC, {kUserC, kTeam}, backup), group == kTeam);
    }

    // A backup folder named by an absolute path is reached without a link that another user
    // could have put on the way; past such a link the backup goes beside the page.
    void absoluteBackupFolder_data()
    {
        QTest::addColumn<uint>("linkOwner");
        QTest::addColumn<int>("parentMode"); // of the folder the link is in
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's link") << uint(kUserB) << 0755 << false;
        QTest::newRow("one's own link in a folder others may write") << 0u << 0777 << false;
        QTest::newRow("one's own link in a sticky folder") << 0u << 01777 << true;
        QTest::newRow("one's own link in one's own folder") << 0u << 0755 << true;
    }
    void absoluteBackupFolder()
    {
        QFETCH(uint, linkOwner);
        QFETCH(int, parentMode);
        QFETCH(bool, followed);
        PELLORIN_REQUIRE_ROOT();
        if (!followed)
            PELLORIN_REQUIRE_HELD_FOLDERS("link's owner on the way to a folder");
        QVERIFY(QDir(m_dir->path()).mkpath("shared"));
        QVERIFY(QDir(m_dir->path()).mkpath("elsewhere"));
        QVERIFY(pellorinTest::giveTo(path("elsewhere"), linkOwner, linkOwner, 0777));
        QVERIFY(platform::setFileMode(path("shared"), unsigned(parentMode)));
        QVERIFY(QFile::link(path("elsewhere"), path("shared/backups")));
        QCOMPARE(::lchown(qPrintable(path("shared/backups")), linkOwner, linkOwner), 0);
        OptionStore().SetString(opt::BackupPath, path("shared/backups"));
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        m_page->document()->SetFunctionName("mine");
        QVERIFY(m_page->save(page));
        QCOMPARE(QDir(path("elsewhere")).entryList({"*.bak"}, QDir::Files).size(), followed ? 1 : 0);
        QCOMPARE(backups().size(), followed ? 0 : 1);
        QCOMPARE(m_page->makeBackupName(page).startsWith(path("shared/backups/")), followed);
    }

    void saveAsRenames()
    {
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        QSignalSpy named(m_page.get(), &OpenPage::fileNameChanged);
        prompter().m_fileAnswers << path("b.wqf") << QString();
        QVERIFY(m_page->saveAs());
        QCOMPARE(prompter().m_fileDialogs[0].fileName, page);
        QCOMPARE(m_page->fileName(), path("b.wqf"));
        QCOMPARE(named.count(), 1);
        QVERIFY(QFile::exists(path("b.wqf")));
        QVERIFY(!m_page->saveAs()); // cancelled
        QCOMPARE(m_page->fileName(), path("b.wqf"));
    }

    void changedOnDiskReopens()
    {
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        m_page->checkChangedOnDisk();
        QCOMPARE(prompter().m_prompts.size(), 0);
        writeBytes(page, smallPage("rewritten"));
        touch(page, 10);
        QSignalSpy opened(m_page.get(), &OpenPage::opened);
        prompter().m_answers << PromptButton::Yes;
        m_page->checkChangedOnDisk();
        QCOMPARE(prompter().m_prompts.size(), 1);
        QCOMPARE(prompter().m_prompts[0].caption, QString("Changed"));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(m_page->document()->GetFunctionName(), QString("rewritten"));
        m_page->checkChangedOnDisk(); // asked once per change
        QCOMPARE(prompter().m_prompts.size(), 1);
    }

    void busyPutsTheCheckOff()
    {
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        touch(page, 10);
        prompter().m_answers << PromptButton::No;
        {
            OpenPage::Busy busy(*m_page);
            m_page->checkChangedOnDisk();
            QCOMPARE(prompter().m_prompts.size(), 0);
        }
        // After the busy work, not inside it.
        QCOMPARE(prompter().m_prompts.size(), 0);
        QTRY_COMPARE(prompter().m_prompts.size(), 1);
    }

    void contentReplaced()
    {
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        QSignalSpy reloaded(m_page.get(), &OpenPage::reloaded);
        m_page->contentReplaced();
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(m_page->isModified());
        // Views that could not be built closed the page: it is not modified then.
        connect(m_page.get(), &OpenPage::reloaded, this, [this] { m_page->close(false); });
        m_page->contentReplaced();
        QVERIFY(!m_page->document());
        QVERIFY(!m_page->isModified());
    }

    // The views let go of the page before it is swapped and freed, and are built from the new
    // one after; a document without a diagram section changes nothing.
    void replaceSwapsThePage()
    {
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        TWQFFile *old = m_page->document();
        QStringList steps;
        connect(m_page.get(), &OpenPage::aboutToReplace, this,
                [&] { steps << "let go of " + m_page->document()->GetFunctionName(); });
        connect(m_page.get(), &OpenPage::replaced, this, [&] {
            steps << "build from " + m_page->document()->GetFunctionName() +
                         (m_page->isModified() ? " modified" : " unmodified");
        });
        QSignalSpy closed(m_page.get(), &OpenPage::closed);

        auto broken = std::make_unique<TWQFFile>();
        QVERIFY(broken->LoadFromFile(writePage("b.wqf", "<wqf><preproc/></wqf>"), {}));
        TWQFFile *brokenDoc = broken.get();
        prompter().m_answers << PromptButton::Ok;
        QVERIFY(!m_page->replace(broken));
        QCOMPARE(promptTexts(), QStringList{"unable to find PostProcess section. Won't open!"});
        QCOMPARE(broken.get(), brokenDoc);
        QCOMPARE(m_page->document(), old);
        QCOMPARE(steps, QStringList());
        QVERIFY(!m_page->isModified());

        auto next = std::make_unique<TWQFFile>();
        QVERIFY(next->LoadFromFile(writePage("c.wqf", smallPage("c")), {}));
        next->SetFileName(page);
        TWQFFile *nextDoc = next.get();
        QVERIFY(m_page->replace(next));
        QCOMPARE(steps, (QStringList{"let go of a", "build from c unmodified"}));
        QCOMPARE(m_page->document(), nextDoc);
        QVERIFY(!next);
        QVERIFY(m_page->isModified());
        QCOMPARE(m_page->fileName(), page);
        QCOMPARE(closed.count(), 0);

        // Nothing to replace without an open page.
        m_page->close(false);
        auto more = std::make_unique<TWQFFile>();
        QVERIFY(!m_page->replace(more));
        QVERIFY(more);
    }

    // The save's first step is the one a copy of the page takes before a check program runs.
    void storeViewTexts()
    {
        int stored = 0;
        useSteps([&](TWQFFile &page) {
            ++stored;
            page.SetFunctionName("typed");
        });
        m_page->storeViewTexts(); // no page: nothing
        QCOMPARE(stored, 0);
        const QString page = writePage("a.wqf", smallPage("a"));
        QVERIFY(m_page->open(page));
        m_page->storeViewTexts();
        QCOMPARE(stored, 1);
        QCOMPARE(m_page->document()->GetFunctionName(), QString("typed"));
        QVERIFY(!m_page->isModified());
        QVERIFY(m_page->save(page));
        QCOMPARE(stored, 2);
    }
};

PELLORIN_TEST_CLASS(TestOpenPage)
#include "test_openpage.moc"
