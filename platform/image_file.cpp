// Image files through the window system's readers.
#include "platform/image_file.h"

#include <QImage>
#include <QString>

// Decodes a picture with Qt and copies it row by row into a packed pixel array, leaving Image
// untouched when decoding fails.
bool ReadImageFile(const std::string& Path, TImagePixels& Image)
{
    QImage Read(QString::fromStdString(Path));
    if (Read.isNull())
        return false;
    const QImage Rgb = Read.convertToFormat(QImage::Format_RGB32);
    Image.Width = Rgb.width();
    Image.Height = Rgb.height();
    Image.Pixels.resize(static_cast<std::size_t>(Image.Width) * Image.Height);
    for (int Y = 0; Y < Image.Height; ++Y) {
        // Rows are fetched one at a time because Qt finds each line's start itself; the mask
        // clears the top byte, which this format sets to 0xFF.
        const auto* Row = reinterpret_cast<const std::uint32_t*>(Rgb.constScanLine(Y));
        for (int X = 0; X < Image.Width; ++X)
            Image.Pixels[static_cast<std::size_t>(Y) * Image.Width + X] = Row[X] & 0x00FFFFFFu;
    }
    return true;
}
