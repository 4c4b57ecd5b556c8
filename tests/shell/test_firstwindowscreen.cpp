#include "common/scriptedprompter.h"
#include "common/testmain.h"
#include "editors/lclgrapheditor.h"
#include "editors/wqfeditors.h"
#include "programdirs.h"
#include "screenshots.h"
#include "shell/appini.h"
#include "shell/formparts.h"
#include "shell/mainform.h"
#include "shell/startup.h"
#include "windowparts.h"

#include <QImage>
#include <QScreen>
#include <QTest>

using namespace pellorinTest;
namespace {
// The part of a picture of the whole diagram that shows something on its white ground: the
// components with their labels, the arrows and the notes, but not the margin line, which
// runs down the whole picture.
QRect drawnPart(const QImage &whole, int margin)
{
    QRect drawn;
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            if ((x < margin || x > margin + 1) && whole.pixel(x, y) != white)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}
} // namespace

// The first start on the sample page, as ./run.sh gives it to a new user: the window opens
// large enough for the whole pre-process diagram, its note and every label included, where
// the screen has room for the first size. Run by CTest offscreen and on virtual X displays of
// 1024 x 768 and 1280 x 900.
class TestFirstWindowScreen : public QObject {
    Q_OBJECT
private slots:
    void sampleDiagramWhole()
    {
        PrompterGuard prompter;
        ProgramDirs dir; // no settings yet: a first start
        Program program(dir.shippedOptions({dir.copyOf(kSamplePage, "customer_orders.wqf")}));
        TMainFrm *form = program.mainForm();
        QVERIFY(form->GetCurrentDoc());
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        if (room.width() < mainFirstWidth || room.height() < mainFirstHeight)
            QSKIP("the screen has no room for the first size");
        QCOMPARE(form->geometry(), firstWindowBounds(Rect::fromSize(room.x(), room.y(), room.width(), room.height()),
                                                     QSize(mainFirstWidth, mainFirstHeight))
                                       .toQRect());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::qWait(200);

        TImageGraphEditor *editor = form->PreEditor();
        const QImage whole = editor->paintToImage();
        const QRect drawn = drawnPart(whole, static_cast<TWQFEditorSource *>(editor->Source())->VertSplit);
        QVERIFY(!drawn.isEmpty());
        QWidget *image = part<QWidget>(form, "Image1");
        QCOMPARE(editor->GetScrollPos(), (Point{0, 0}));
        QVERIFY2(image->rect().contains(drawn),
                 qPrintable(QString("the diagram draws up to %1, %2, the view shows %3 x %4")
                                .arg(drawn.right())
                                .arg(drawn.bottom())
                                .arg(image->width())
                                .arg(image->height())));
        // And the screen shows it so.
        const QImage shot = shoot(form);
        QVERIFY(shot.save(screenshotPath("firstwindow")));
        const QRect place = placeInShot(form, image);
        QCOMPARE(shot.copy(place.x() + drawn.x(), place.y() + drawn.y(), drawn.width(), drawn.height())
                     .convertToFormat(QImage::Format_RGB32),
                 whole.copy(drawn).convertToFormat(QImage::Format_RGB32));
        QCOMPARE(prompter->m_prompts.size(), 0);
    }
};

PELLORIN_TEST_CLASS(TestFirstWindowScreen)
#include "test_firstwindowscreen.moc"
