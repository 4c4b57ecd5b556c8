// Small pieces the forms are built with.
#include "formparts.h"

#include "platform/slotguard.h"

#include <QAction>
#include <QMenu>

void addCommand(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                std::function<void()> command)
{
    QAction *action = named(menu->addAction(caption), name);
    action->setShortcut(shortcut);
    QObject::connect(action, &QAction::triggered, action, guarded(std::move(command)));
}

QString literalCaption(const QString &text) { return QString(text).replace(u'&', QStringLiteral("&&")); }

QFont fixedFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}
