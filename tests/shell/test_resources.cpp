#include "base/inifile.h"
#include "common/testmain.h"
#include "common/testutil.h"
#include "model/scriptcontainer.h"
#include "model/wqftypes.h"
#include "platform/appdirs.h"
#include "platform/folderlist.h"

#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using pellorinTest::readBytes;

namespace {
const QString kResources = QStringLiteral(PELLORIN_RESOURCES);

QStringList componentFiles()
{
    return platform::listFolderEntries(kResources + "/components", "*.ini", platform::FileAttr::AnyFile);
}

QString childText(const XmlNode *node, const QString &name)
{
    const XmlElement *child = node ? node->firstChildElement(name) : nullptr;
    return child ? child->textContent() : QString();
}
} // namespace

// The description folders and the sample page the program ships with.
class TestResources : public QObject {
    Q_OBJECT
private slots:
    void catalogue()
    {
        const QStringList files = componentFiles();
        QCOMPARE(files, QStringList({"DELPHI.ini", "EXTERNAL.ini", "IF.ini", "INSERTUPDATEQUERY.ini", "SCRIPT.ini",
                                     "SELECTQUERY.ini", "SET.ini", "TEMPLATE.ini"}));
        for (const QString &file : files) {
            const QString path = kResources + "/components/" + file;
            const IniFile ini(path);
            QVERIFY2(ini.readOk(), qPrintable(file));
            const QString kind = QFileInfo(file).completeBaseName();
            QCOMPARE(ini.readString("MAIN", "Name"), kind);
            QVERIFY(!ini.readString("MAIN", "UserName").isEmpty());
            for (const QString &section : ini.sections()) {
                if (section == "MAIN")
                    continue;
                // Every field names its value element; a repeatable one its name element too.
                QVERIFY2(!ini.readString(section, "tag").isEmpty(), qPrintable(file + ": " + section));
                if (ini.readString(section, "variable") == "1")
                    QVERIFY2(!ini.readString(section, "nametag").isEmpty(), qPrintable(file + ": " + section));
            }
            const QImage picture(kResources + "/images/rule" + kind + ".png");
            QCOMPARE(picture.size(), QSize(32, 32));
            // Copied beside the program.
            QCOMPARE(readBytes(platform::programFolder() + "components/" + file), readBytes(path));
            QVERIFY(QFile::exists(platform::programFolder() + "images/rule" + kind + ".png"));
        }
        QCOMPARE(QImage(kResources + "/images/comment.png").size(), QSize(32, 32));
    }

    // The macros and the Pascal sources are copied beside the program too.
    void macrosAndPascal()
    {
        for (const char *folder : {"macros", "pascal"}) {
            const QStringList files =
                platform::listFolderEntries(kResources + "/" + folder, "*", platform::FileAttr::AnyFile);
            QVERIFY(!files.isEmpty());
            for (const QString &file : files)
                QCOMPARE(readBytes(platform::programFolder() + folder + "/" + file),
                         readBytes(kResources + "/" + folder + "/" + file));
        }
    }

    // Help > Online Help opens the README made into a web page beside the program: every
    // heading, list, code span and block rendered, and its link to the map leading to the map.
    void helpPage()
    {
        const QString page = QString::fromUtf8(readBytes(platform::programFolder() + "README.html"));
        QVERIFY(page.startsWith("<!DOCTYPE html>"));
        QVERIFY(page.contains("<meta charset=\"utf-8\">"));
        QVERIFY(page.contains("<h1>Pellorin</h1>"));
        const QString readme = QString::fromUtf8(readBytes(kResources + "/../README.md"));
        int headings = 0;
        for (const QString &line : readme.split('\n'))
            if (line.startsWith("## ")) {
                QVERIFY2(page.contains("<h2>" + line.mid(3) + "</h2>"), qPrintable(line));
                ++headings;
            }
        QVERIFY(headings >= 4);
        QVERIFY(page.contains("<pre><code>./run.sh"));
        QVERIFY(page.contains("<li><strong>Opening</strong>:"));
        QVERIFY(page.contains("<code>cmake --build build -j&quot;$(nproc)&quot;</code>"));
        // Nothing of the Markdown is left over.
        QVERIFY(!page.contains('`'));
        QVERIFY(!page.contains("**"));
        QVERIFY(!page.contains("]("));
        // The map's link is relative to the page's base, the source folder.
        QVERIFY(page.contains("<a href=\"docs/ARCHITECTURE.md\">"));
        const QRegularExpressionMatch base = QRegularExpression("<base href=\"file://([^\"]*)\">").match(page);
        QVERIFY(base.hasMatch());
        QVERIFY(QFile::exists(base.captured(1) + "docs/ARCHITECTURE.md"));
    }

    void samplePage()
    {
        const QString path = kResources + "/samples/customer_orders.wqf";
        QVERIFY(IsWQFFile(path));
        TWQFFile page;
        QVERIFY2(page.LoadFromFile(path, PageOption::ForceHeader), qPrintable(page.LastError()));
        QCOMPARE(page.GetFunctionName(), QString("customer_orders"));
        QCOMPARE(page.GetEditorNotes().count("[[@@rect "), 2);
        const QString script = QString::fromUtf8(GetScript(page.GetHtml().toUtf8()));
        QVERIFY(script.startsWith("function checkNote(form) {\n"));
        QVERIFY(script.contains("note.length > 500 && !confirm("));

        QSet<QString> kinds;
        for (const QString &file : componentFiles())
            kinds << QFileInfo(file).completeBaseName();
        for (const char *name : {"preproc", "postproc"}) {
            const TWQFSection *section = page.FindSection(name);
            QVERIFY(section);
            QSet<QString> names;
            for (const auto &item : section->Items())
                names << NodeTextDef(item->NNode(), "");
            QCOMPARE(names.size(), qsizetype(section->Items().size()));
            for (const auto &item : section->Items()) {
                QVERIFY(kinds.contains(NodeTextDef(item->TNode(), "")));
                // Every exit leads to a component of the same section.
                for (const auto &child : item->Node()->childNodes())
                    if (child->nodeName() == "j" && !child->textContent().isEmpty())
                        QVERIFY2(names.contains(child->textContent()), qPrintable(child->textContent()));
                if (NodeTextDef(item->TNode(), "") == "TEMPLATE")
                    QCOMPARE(childText(item->Node()->firstChildElement("values"), "n"), page.GetFunctionName());
            }
        }
        QCOMPARE(page.FindSection("preproc")->Items().size(), size_t(6));
        QCOMPARE(page.FindSection("postproc")->Items().size(), size_t(4));
    }
};

PELLORIN_TEST_CLASS(TestResources)
#include "test_resources.moc"
