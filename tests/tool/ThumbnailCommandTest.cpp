#include "ToolRun.h"

#include "model/Picture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 720p page with a blue plate and a green object, once with a thumbnail
// the editor stored (solid red, so it cannot be mistaken for the page
// composed anew) and once without one, as pages written by tools are.
class ThumbnailCommand : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString withThumbnail = dir.filePath(QStringLiteral("stored.tavrel"));
    QString withoutThumbnail = dir.filePath(QStringLiteral("bare"));
    QString out = dir.filePath(QStringLiteral("thumb.png"));
    const CRect front{640, 0, 1280, 720};

    void SetUp() override
    {
        ASSERT_EQ(WriteFadeInTestPage(withoutThumbnail, CRect{0, 0, 640, 720}, front), 1);

        CFrame back;
        back.rect = CRect{0, 0, 640, 720};
        back.backgroundColor = 0xFFFF0000u;
        CPicture composed(1280, 720);
        composed.Fill(0, 0xFF0000FFu);  // red (colour reference)
        CPageFileContext context;
        context.rasterWidth = 1280;
        context.rasterHeight = 720;
        context.desktopDpi = 96;
        context.composedPage = &composed;
        ASSERT_EQ(WritePage(withThumbnail, FrameList{&back}, context), 1);
    }

    QImage Written() const { return QImage(out); }
};

bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

bool IsGreen(QRgb pixel)
{
    return qGreen(pixel) > 200 && qRed(pixel) < 40 && qBlue(pixel) < 40;
}

TEST_F(ThumbnailCommand, WritesTheStoredThumbnailScaledToTheAskedSize)
{
    ToolRun run = RunTool({QStringLiteral("thumbnail"), withThumbnail, out});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    QImage image = Written();
    // The editor stores a 720p page at a quarter of its width.
    EXPECT_EQ(image.size(), QSize(320, 180));
    EXPECT_TRUE(IsRed(image.pixel(10, 10)));
    EXPECT_FALSE(image.hasAlphaChannel());

    run = RunTool({QStringLiteral("thumbnail"), withThumbnail, out, QStringLiteral("--size"), QStringLiteral("64")});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    image = Written();
    EXPECT_EQ(image.size(), QSize(64, 36));
    EXPECT_TRUE(IsRed(image.pixel(32, 18)));
}

TEST_F(ThumbnailCommand, ComposesThePageWhenItStoresNoneOrTooSmallAOne)
{
    // No thumbnail: the page as the editor draws it, at its own raster.
    ToolRun run = RunTool({QStringLiteral("thumbnail"), withoutThumbnail, out});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    QImage image = Written();
    EXPECT_EQ(image.size(), QSize(1280, 720));
    EXPECT_TRUE(IsGreen(image.pixel(960, 360)));
    EXPECT_FALSE(IsGreen(image.pixel(320, 360)));

    // A large thumbnail asked of a page that stores a small one.
    run = RunTool({QStringLiteral("thumbnail"), withThumbnail, out, QStringLiteral("--size"), QStringLiteral("1024")});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    image = Written();
    EXPECT_EQ(image.size(), QSize(1024, 576));
    EXPECT_FALSE(IsRed(image.pixel(900, 300))) << "composed, not the stored picture blown up";
}

TEST_F(ThumbnailCommand, RefusesWrongArgumentsAndLeavesTheOutputAlone)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"no output", {QStringLiteral("PAGE")}},
        {"three files", {QStringLiteral("PAGE"), QStringLiteral("OUT"), QStringLiteral("more")}},
        {"size too small", {QStringLiteral("PAGE"), QStringLiteral("OUT"), QStringLiteral("--size"), QStringLiteral("8")}},
        {"size too large", {QStringLiteral("PAGE"), QStringLiteral("OUT"), QStringLiteral("--size"), QStringLiteral("4096")}},
        {"size not a number", {QStringLiteral("PAGE"), QStringLiteral("OUT"), QStringLiteral("--size"), QStringLiteral("big")}},
        {"size without value", {QStringLiteral("PAGE"), QStringLiteral("OUT"), QStringLiteral("--size")}},
        {"unknown option", {QStringLiteral("PAGE"), QStringLiteral("OUT"), QStringLiteral("--fast")}},
    };
    for (const Case& c : cases) {
        QStringList arguments{QStringLiteral("thumbnail")};
        for (const QString& argument : c.arguments)
            arguments.append(argument == QLatin1String("PAGE") ? withThumbnail
                             : argument == QLatin1String("OUT") ? out
                                                                : argument);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, 2) << c.what;
        EXPECT_TRUE(run.error.contains(QStringLiteral("tavrel-tool thumbnail:"))) << c.what << ": " << run.error.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

TEST_F(ThumbnailCommand, UnreadablePagesAndUnwritablePicturesFailCleanly)
{
    // An earlier thumbnail stays as it was when the page cannot be read.
    QFile previous(out);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier");
    previous.close();

    const QString garbage = dir.filePath(QStringLiteral("garbage.tavrel"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300, 'x'));
    file.close();

    struct Case
    {
        const char* what;
        QString page;
        QString picture;
        int status;
    };
    const Case cases[] = {
        {"missing page", dir.filePath(QStringLiteral("none.tavrel")), out, 1},
        {"not a page", garbage, out, 3},
        {"output folder missing", withThumbnail, dir.filePath(QStringLiteral("no/such/folder/t.png")), 1},
        {"output is a folder", withThumbnail, dir.path(), 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool({QStringLiteral("thumbnail"), c.page, c.picture});
        EXPECT_EQ(run.exitCode, c.status) << c.what << ": " << run.error.toStdString();
        EXPECT_FALSE(run.error.isEmpty()) << c.what;
    }
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), QByteArray("earlier"));
}

}  // namespace
