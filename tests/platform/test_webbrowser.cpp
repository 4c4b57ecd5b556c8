#include "common/testmain.h"
#include "common/testutil.h"
#include "platform/webbrowser.h"

#include <QTemporaryDir>
#include <QTest>

using pellorinTest::EnvironmentSetting;
using pellorinTest::writeScript;

class TestWebBrowser : public QObject {
    Q_OBJECT
private slots:
    // The PATH is a folder of stand-ins alone, so what this machine has installed plays no part.
    void found_data()
    {
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<QByteArray>("browser"); // BROWSER, null for none; "%1" is the folder
        QTest::addColumn<QByteArray>("desktopDefault"); // what xdg-mime answers, null for no xdg-mime
        QTest::addColumn<bool>("found");
        const QByteArray none;
        QTest::newRow("BROWSER names a program on the PATH")
            << QStringList{"web"} << QByteArray("web %s") << none << true;
        QTest::newRow("BROWSER's second entry is there")
            << QStringList{"web"} << QByteArray("gone:web --new-window") << none << true;
        QTest::newRow("BROWSER names a program by its path")
            << QStringList{"web"} << QByteArray(" %1/web ") << none << true;
        QTest::newRow("BROWSER names a program that is not there")
            << QStringList{} << QByteArray("gone %s:") << none << false;
        QTest::newRow("x-www-browser") << QStringList{"x-www-browser"} << none << none << true;
        QTest::newRow("www-browser") << QStringList{"www-browser"} << none << none << true;
        QTest::newRow("a desktop default for web pages")
            << QStringList{} << none << QByteArray("firefox-esr.desktop") << true;
        QTest::newRow("xdg-mime names none") << QStringList{} << none << QByteArray("") << false;
        QTest::newRow("nothing: no browser") << QStringList{} << QByteArray("") << none << false;
    }
    void found()
    {
        QFETCH(QStringList, programs);
        QFETCH(QByteArray, browser);
        QFETCH(QByteArray, desktopDefault);
        QFETCH(bool, found);
        QTemporaryDir folder;
        for (const QString &program : programs)
            writeScript(folder.filePath(program), "exit 0\n");
        // Only the query for web pages gets the answer.
        if (!desktopDefault.isNull())
            writeScript(folder.filePath("xdg-mime"),
                        "[ \"$*\" = 'query default text/html' ] && echo '" + desktopDefault + "'\nexit 0\n");
        const EnvironmentSetting path("PATH", folder.path().toLocal8Bit());
        const EnvironmentSetting variable(
            "BROWSER", browser.isNull() ? browser : browser.replace("%1", folder.path().toLocal8Bit()));
        QCOMPARE(platform::webBrowserFound(), found);
    }
};

PELLORIN_TEST_CLASS(TestWebBrowser)
#include "test_webbrowser.moc"
