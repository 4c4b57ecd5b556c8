// The baseline of the start-up bench: a bare application with an empty main window, shown.
//
// bench_startup_bare W H   the window W x H pixels, the size the bench saw the editor's get
#include "startupshown.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc != 3)
        return 2;
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    new ShownReporter(&window, sinceMain);
    window.show();
    return app.exec();
}
