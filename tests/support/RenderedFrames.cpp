#include "support/RenderedFrames.h"

#include "content/VideoFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstring>

std::vector<CPicture> ReadRenderedFrames(const QString& path, const QString& prefix)
{
    std::vector<CPicture> frames;
    if (QFileInfo(path).isDir()) {
        for (int i = 0;; ++i) {
            QImage image(QDir(path).filePath(QStringLiteral("%1%2.png").arg(prefix).arg(i, 5, 10, QLatin1Char('0'))));
            if (image.isNull())
                return frames;
            image = image.convertToFormat(QImage::Format_ARGB32);
            CPicture picture(image.width(), image.height());
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(picture.Row(y), image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
            frames.push_back(std::move(picture));
        }
    }
    CVideoFile video;
    if (video.Open(path, 1 << 24) != CVideoFile::kOpened)
        return frames;
    CPicture picture;
    while (video.ReadFrame(picture) == 1)
        frames.push_back(picture);
    return frames;
}

int LargestChannelDifference(const CPicture& a, const CPicture& b)
{
    if (a.width != b.width || a.height != b.height)
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            worst = std::max(worst, std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)));
    return worst;
}
