// "tavrel-tool thumbnail": the picture of a page for file managers. The
// freedesktop thumbnailer entry runs it with the size the file manager
// wants; it must be quick, so the thumbnail the page stores is used when it
// is large enough, and the page is composed off-line only when it has none.

#include "tool/ToolCommand.h"

#include "document/CanvasPicture.h"
#include "model/PageFile.h"

#include <QImage>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr int kMinSize = 16;
constexpr int kMaxSize = 2048;
constexpr int kWriteFailed = 1;

QImage OpaqueImage(const CPicture& picture)
{
    // Page pictures are 0xAARRGGBB; the pages pane shows thumbnails without
    // their alpha, and so do we.
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.Row(y), picture.width, reinterpret_cast<uint32_t*>(image.scanLine(y)));
    return image;
}

// The stored thumbnail; null when the page has none (or a damaged one).
QImage StoredThumbnail(const QString& path, CPageFileContext& header)
{
    CPicture picture;
    header.thumbnail = &picture;
    OwnedFrameList none;
    const int read = ReadPage(path, none, 1, header);
    header.thumbnail = nullptr;
    return read ? OpaqueImage(picture) : QImage();
}

// The page composed as the editor shows it, at the page's own raster. On
// failure the exit status, with the program's message on stderr.
int ComposedPage(const QString& path, QImage& image)
{
    CPageFileContext context;
    context.message = [](const CUserMessage& message) {
        if (message.icon == kMessageError)
            ToolError(message.text + QLatin1Char('\n'));
    };
    OwnedFrameList objects;
    if (!ReadPage(path, objects, 0, context))
        return context.status;
    const auto [width, height] = PageRasterSize(context.header);
    FrameList drawn;
    for (const auto& object : objects)
        drawn.push_back(object.get());
    image = OpaqueImage(ComposePagePicture(drawn, width, height));
    return 0;
}

int RunThumbnail(const QStringList& arguments)
{
    QStringList files;
    int size = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--size")) {
            bool ok = false;
            size = i + 1 < arguments.size() ? arguments[i + 1].toInt(&ok) : 0;
            if (!ok || size < kMinSize || size > kMaxSize) {
                ToolError(QStringLiteral("tavrel-tool thumbnail: --size needs a number of pixels from %1 to %2\n")
                              .arg(kMinSize)
                              .arg(kMaxSize));
                return kUsageError;
            }
            ++i;
        } else if (argument.startsWith(QLatin1String("--")) || files.size() == 2) {
            ToolError(QStringLiteral("tavrel-tool thumbnail: unexpected argument \"%1\"; see tavrel-tool thumbnail --help\n")
                          .arg(argument));
            return kUsageError;
        } else {
            files.append(argument);
        }
    }
    if (files.size() != 2) {
        ToolError(QStringLiteral("tavrel-tool thumbnail: which page, and which picture to write? see tavrel-tool thumbnail --help\n"));
        return kUsageError;
    }
    const QString& page = files[0];
    const QString& out = files[1];

    CPageFileContext header;
    QImage image = StoredThumbnail(page, header);
    // A page whose thumbnail is smaller than asked for, or missing, is drawn
    // whole; the thumbnail of an unreadable page is not.
    const bool tooSmall = !image.isNull() && size > std::max(image.width(), image.height());
    if (image.isNull() || tooSmall) {
        QImage composed;
        if (const int status = ComposedPage(page, composed); status != 0) {
            if (image.isNull())
                return status;
        } else {
            image = composed;
        }
    }
    if (size > 0 && std::max(image.width(), image.height()) > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // Written beside the final name first: a file manager never sees half a picture.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        ToolError(QStringLiteral("tavrel-tool thumbnail: cannot write %1: %2\n").arg(out, file.errorString()));
        return kWriteFailed;
    }
    return 0;
}

const ToolCommandRegistration registration({
    QStringLiteral("thumbnail"),
    QStringLiteral("write a page's picture as PNG, for file managers"),
    QStringLiteral(
        "Usage: tavrel-tool thumbnail PAGE.tavrel OUT.png [--size N]\n"
        "\n"
        "Writes the thumbnail the page stores (the picture the pages pane\n"
        "shows) as a PNG file. A page saved without one, or with one smaller\n"
        "than --size, is composed as the editor shows it, over the\n"
        "checkerboard. The picture is written under a temporary name and then\n"
        "renamed, so OUT.png is either complete or untouched.\n"
        "\n"
        "  --size N  at most N pixels wide and high (16 to 2048), keeping the\n"
        "            page's proportions; without it, the stored size.\n"
        "\n"
        "Exit status: 0 written; 1 the page could not be opened or the picture\n"
        "could not be written; 3 corrupt; 4 unknown version; 2 wrong arguments.\n"
        "The program's message text goes to stderr.\n"),
    &RunThumbnail,
});

}  // namespace
