#pragma once
// The small pieces the window's forms are built with, so that each form names its widgets and
// sets its captions and code fonts alike.
#include <QFont>
#include <QKeySequence>
#include <QString>
#include <functional>

class QMenu;

// The main window's design size: its parts are laid out for it, and a first start opens it
// no smaller where the screen has room.
constexpr int mainDesignWidth = 664;
constexpr int mainDesignHeight = 541;
// The least size of a first start on a screen with room for it: the sample page's
// pre-process diagram draws 512 x 291 pixels, the window's other parts take 315 x 247 of it
// in Qt's own style, and 32 pixels more each way keep its note off the view's edge and leave
// room for larger fonts.
constexpr int mainFirstWidth = 864;
constexpr int mainFirstHeight = 576;

// The object with name as its objectName, so that a widget is made and named in one expression.
template <class T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// A new entry of the menu, named name, that runs command through the slot guard, so that no
// command's exception crosses Qt's frames.
void addCommand(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                std::function<void()> command);

// A caption of a button or menu item showing text as it is: there "&" marks a mnemonic.
QString literalCaption(const QString &text);

// The fixed-pitch font of the editors that show code and test values.
QFont fixedFont();
