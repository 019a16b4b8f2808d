// Composes a window and the program's windows over it into one picture.
#include "platform/screenshot.h"

#include "platform/native_window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

bool SaveScreenImage(HWindow topLevel, const std::string& pngPath)
{
    NativeRecord* r = FindRecord(topLevel);
    if (!r || !r->outer)
        return false;
    QWidget* base = r->outer->window();
    QImage picture = base->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const QPoint origin = base->geometry().topLeft();
    QPainter painter(&picture);
    // Dialogs and boxes are top-level windows of their own; they go on in stacking order as Qt lists them.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == base || !w->isVisible() || w->isMinimized())
            continue;
        painter.drawPixmap(w->geometry().topLeft() - origin, w->grab());
    }
    painter.end();
    QSaveFile file(QString::fromStdString(pngPath));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG"))
        return false;
    return file.commit();
}
