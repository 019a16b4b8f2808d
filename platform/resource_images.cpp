// Loading the program's images from the embedded resource files.
#include "platform/resource_images.h"

#include "platform/gdi.h"
#include "platform/input.h"
#include "resources/resource_files.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace {

// Looks up embedded PNG files by folder and name and turns them into icons, cursors, GDI bitmaps
// or the start-up picture. ReadImage decodes the bitmaps, while the icon and cursor loaders check
// that the entry exists and pass the bare name on. The splash functions share one label held by
// Splash.
QImage ReadImage(const std::string& folder, const std::string& name)
{
    QImage image;
    auto bytes = FindResourceFile(folder + "/" + name + ".png");
    if (!bytes.empty())
        image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
    return image;
}

// The QPointer turns null by itself when the label is deleted on close, so no stale pointer is
// left here.
QPointer<QLabel>& Splash()
{
    static QPointer<QLabel> splash;
    return splash;
}

} // namespace

HIcon LoadIconResource(const std::string& name)
{
    return HasResourceFile("icons/" + name + ".png") ? LoadIcon(name) : 0;
}

HCursor LoadCursorResource(const std::string& name)
{
    return HasResourceFile("cursors/" + name + ".png") ? LoadCursor(name) : 0;
}

Size GetBitmapResourceSize(const std::string& name)
{
    QImage image = ReadImage("bitmaps", name);
    return { image.width(), image.height() };
}

HGdiObj LoadBitmapResource(const std::string& name)
{
    QImage image = ReadImage("bitmaps", name).convertToFormat(QImage::Format_RGB32);
    // Converting a null image gives a null image, so this one test covers a missing name and
    // undecodable data.
    if (image.isNull())
        return 0;
    HDc dc = CreateCompatibleDC(0);
    HGdiObj bitmap = CreateCompatibleBitmap(dc, image.width(), image.height());
    if (!dc || !bitmap) {
        if (dc)
            DeleteDC(dc);
        return 0;
    }
    HGdiObj old = SelectObject(dc, bitmap);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            SetPixel(dc, x, y, RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
    }
    // The bitmap must be out of the context before the context is deleted, because the caller goes
    // on to use it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

bool ShowSplashBitmap(const std::string& name)
{
    QImage image = ReadImage("bitmaps", name);
    if (image.isNull())
        return false;
    // Runs after the new image has been read, so a bad name leaves the present picture up.
    HideSplashBitmap();
    auto* label = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setPixmap(QPixmap::fromImage(image));
    label->resize(image.size());
    // A 400 x 300 picture is put 200 left of and 150 above the screen's centre.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        label->move(screen->geometry().center() - QPoint(image.width() / 2, image.height() / 2));
    label->show();
    Splash() = label;
    return true;
}

void HideSplashBitmap()
{
    if (Splash())
        delete Splash().data();
    Splash() = nullptr;
}

bool IsSplashBitmapShown()
{
    return Splash() && Splash()->isVisible();
}
