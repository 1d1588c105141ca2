// Rendered frames written by several workers at once: every container and
// codec read back frame by frame, in order; the layers of key and fill
// files; the flags editors look for; what is refused; and that nothing
// unfinished ever carries the final name.
#include "content/FrameFileWriter.h"
#include "content/VideoFile.h"
#include "model/Picture.h"
#include "model/StraightColour.h"
#include "support/RenderedFrames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// Straight B,G,R,A: colour and alpha vary across the picture, and the
// frame's number is in every pixel's red, so frames out of order show.
std::shared_ptr<CPicture> Numbered(int index)
{
    auto picture = std::make_shared<CPicture>(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture->Row(y)[x] = static_cast<uint32_t>(((x * 4) & 0xFF) | ((y * 7 & 0xFF) << 8) | ((index * 20 & 0xFF) << 16))
                                 | (static_cast<uint32_t>(std::min(255, 40 + x * 4)) << 24);
    return picture;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

struct CodecCase
{
    const char* name;
    FrameCodec codec;
    int tolerance;  // ProRes is not lossless
};

// Several workers at once: the suite name puts these under ThreadSanitizer.
class FrameFileWriterThreads : public ::testing::TestWithParam<CodecCase>
{
protected:
    QTemporaryDir dir;

    QString Target() const
    {
        const QString name = QString::fromLatin1(GetParam().name);
        return dir.filePath(name.contains(QLatin1Char('.')) ? name : QStringLiteral("frames"));
    }

    CFrameFileWriter::Settings Settings(FrameLayer layer, int workers) const
    {
        CFrameFileWriter::Settings settings;
        settings.path = Target();
        settings.format = {GetParam().codec, layer, kWidth, kHeight, 50, 1};
        settings.workers = workers;
        return settings;
    }
};

TEST_P(FrameFileWriterThreads, FramesComeBackInOrderFromSeveralWorkers)
{
    constexpr int kFrames = 12;
    CFrameFileWriter writer;
    ASSERT_TRUE(writer.Open(Settings(FrameLayer::kColourAndAlpha, 3))) << writer.Error().toStdString();
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(writer.Write(Numbered(i))) << writer.Error().toStdString();
    ASSERT_TRUE(writer.Finish()) << writer.Error().toStdString();

    const std::vector<CPicture> frames = ReadRenderedFrames(Target());
    ASSERT_EQ(frames.size(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_LE(LargestChannelDifference(frames[i], *Numbered(i)), GetParam().tolerance) << "frame " << i;
    // Only finished files: the video, or one PNG file per frame.
    const QStringList files = FilesIn(QFileInfo(Target()).isDir() ? Target() : dir.path());
    EXPECT_EQ(files.size(), QFileInfo(Target()).isDir() ? kFrames : 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files.filter(QStringLiteral(".part")).isEmpty());
}

TEST_P(FrameFileWriterThreads, KeyAndColourLayersAreOpaque)
{
    for (const FrameLayer layer : {FrameLayer::kColour, FrameLayer::kKey}) {
        CFrameFileWriter writer;
        ASSERT_TRUE(writer.Open(Settings(layer, 2))) << writer.Error().toStdString();
        ASSERT_TRUE(writer.Write(Numbered(3)));
        ASSERT_TRUE(writer.Finish()) << writer.Error().toStdString();
        const std::vector<CPicture> frames = ReadRenderedFrames(Target());
        ASSERT_EQ(frames.size(), size_t(1));
        CPicture expected = *Numbered(3);
        for (int y = 0; y < kHeight; ++y) {
            for (uint32_t& pixel : std::span(expected.Row(y), kWidth)) {
                const uint32_t alpha = pixel >> 24;
                pixel = layer == FrameLayer::kKey ? 0xFF000000u | alpha * 0x010101u : pixel | 0xFF000000u;
            }
        }
        EXPECT_LE(LargestChannelDifference(frames[0], expected), GetParam().tolerance) << (layer == FrameLayer::kKey ? "key" : "fill");
    }
}

// The renderer's composition handed over as it is, premultiplied: every
// layer comes out as from the straight picture.
TEST_P(FrameFileWriterThreads, PremultipliedPicturesAreUnfoldedOnTheWay)
{
    auto premultiplied = std::make_shared<CPicture>(*Numbered(5));
    for (uint32_t& p : premultiplied->pixels) {
        const uint32_t a = p >> 24;
        const auto times = [a](uint32_t c) { return (c * a + 127) / 255; };
        p = (a << 24) | (times((p >> 16) & 0xFF) << 16) | (times((p >> 8) & 0xFF) << 8) | times(p & 0xFF);
    }
    CPicture straight = *premultiplied;
    UnfoldPremultiplied(straight.pixels.data(), straight.pixels.data(), straight.pixels.size());
    for (const FrameLayer layer : {FrameLayer::kColourAndAlpha, FrameLayer::kColour, FrameLayer::kKey}) {
        CFrameFileWriter::Settings settings = Settings(layer, 2);
        settings.format.premultiplied = true;
        CFrameFileWriter writer;
        ASSERT_TRUE(writer.Open(settings)) << writer.Error().toStdString();
        ASSERT_TRUE(writer.Write(premultiplied));
        ASSERT_TRUE(writer.Finish()) << writer.Error().toStdString();
        const std::vector<CPicture> frames = ReadRenderedFrames(Target());
        ASSERT_EQ(frames.size(), size_t(1));
        CPicture expected = straight;
        for (uint32_t& pixel : expected.pixels)
            pixel = layer == FrameLayer::kKey      ? 0xFF000000u | (pixel >> 24) * 0x010101u
                    : layer == FrameLayer::kColour ? pixel | 0xFF000000u
                                                   : pixel;
        EXPECT_LE(LargestChannelDifference(frames[0], expected), GetParam().tolerance) << int(layer);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, FrameFileWriterThreads,
                         ::testing::Values(CodecCase{"qtrle.mov", FrameCodec::kQtAnimation, 0},
                                           CodecCase{"prores.mov", FrameCodec::kProRes4444, 3},
                                           CodecCase{"ffv1.mkv", FrameCodec::kFfv1, 0},
                                           CodecCase{"ffv1.avi", FrameCodec::kFfv1, 0},
                                           CodecCase{"png", FrameCodec::kPng, 0}),
                         [](const auto& info) {
                             return QString::fromLatin1(info.param.name).replace('.', '_').toStdString();
                         });

// What an editing program reads to treat a ProRes file as 4444 with alpha.
TEST(FrameFileWriter, ProResCarriesItsAlphaAsEditorsExpect)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpha.mov"));
    CFrameFileWriter::Settings settings = CFrameFileWriter::DefaultSettings(path, kWidth, kHeight, 50, 1);
    settings.format.codec = FrameCodec::kProRes4444;
    CFrameFileWriter writer;
    ASSERT_TRUE(writer.Open(settings)) << writer.Error().toStdString();
    ASSERT_TRUE(writer.Write(Numbered(0)));
    ASSERT_TRUE(writer.Finish());

    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    const AVCodecParameters* stream = format->streams[0]->codecpar;
    EXPECT_EQ(stream->codec_id, AV_CODEC_ID_PRORES);
    EXPECT_EQ(stream->codec_tag, MKTAG('a', 'p', '4', 'h'));  // ProRes 4444
    EXPECT_EQ(stream->profile, FF_PROFILE_PRORES_4444);
    EXPECT_EQ(stream->bits_per_coded_sample, 32);  // the sample description's depth: alpha
    EXPECT_EQ(stream->color_space, AVCOL_SPC_BT709);
    EXPECT_EQ(stream->color_range, AVCOL_RANGE_MPEG);
    avformat_close_input(&format);

    CVideoFile video;
    ASSERT_EQ(video.Open(path, 1 << 24), CVideoFile::kOpened);
    EXPECT_TRUE(video.hasAlpha);
}

TEST(FrameFileWriter, RefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    CFrameFileWriter writer;
    CFrameFileWriter::Settings settings = CFrameFileWriter::DefaultSettings(dir.filePath(QStringLiteral("a.mkv")), 64, 36, 25, 1);
    settings.format.codec = FrameCodec::kQtAnimation;
    EXPECT_FALSE(writer.Open(settings));
    EXPECT_TRUE(writer.Error().contains(QStringLiteral(".mov: qtrle (default), prores4444"))) << writer.Error().toStdString();

    EXPECT_FALSE(writer.Open(CFrameFileWriter::DefaultSettings(dir.filePath(QStringLiteral("no/such/folder/a.mov")), 64, 36, 25, 1)));
    EXPECT_FALSE(writer.Open(CFrameFileWriter::DefaultSettings(dir.filePath(QStringLiteral("a.mov")), 0, 36, 25, 1)));
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(writer.Open(CFrameFileWriter::DefaultSettings(dir.filePath(QStringLiteral("file/frames")), 64, 36, 25, 1)));
    EXPECT_FALSE(writer.Error().isEmpty());
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("file")});
}

// An unfinished render never replaces the file that is there: not when it
// is dropped, stopped, or fails on a frame of the wrong size.
TEST(FrameFileWriter, UnfinishedWritesLeaveTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mov"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto settings = CFrameFileWriter::DefaultSettings(path, kWidth, kHeight, 25, 1);
    for (const char* how : {"dropped", "aborted", "failed"}) {
        CFrameFileWriter writer;
        ASSERT_TRUE(writer.Open(settings)) << how;
        ASSERT_TRUE(writer.Write(Numbered(0))) << how;
        if (how == std::string("aborted")) {
            writer.Abort();
        } else if (how == std::string("failed")) {
            (void)writer.Write(std::make_shared<CPicture>(kWidth / 2, kHeight));
            EXPECT_FALSE(writer.Finish()) << how;
            EXPECT_TRUE(writer.Error().contains(QStringLiteral("frame of 32 x 36"))) << writer.Error().toStdString();
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("clip.mov")});
}

// However long the render, only a few frames are held: Write waits for
// the workers rather than queueing every frame.
TEST(FrameFileWriter, HoldsOnlyAFewFramesAtATime)
{
    QTemporaryDir dir;
    CFrameFileWriter::Settings settings =
        CFrameFileWriter::DefaultSettings(dir.filePath(QStringLiteral("frames")), kWidth, kHeight, 25, 1);
    settings.workers = 2;
    CFrameFileWriter writer;
    ASSERT_TRUE(writer.Open(settings));
    std::vector<std::weak_ptr<CPicture>> handed;
    size_t mostAlive = 0;
    for (int i = 0; i < 60; ++i) {
        auto picture = Numbered(i);
        handed.push_back(picture);
        ASSERT_TRUE(writer.Write(std::move(picture)));
        mostAlive = std::max<size_t>(mostAlive, std::count_if(handed.begin(), handed.end(), [](const auto& p) {
                                         return !p.expired();
                                     }));
    }
    ASSERT_TRUE(writer.Finish());
    EXPECT_LE(mostAlive, size_t(2 * 2 + 2));
    EXPECT_EQ(FilesIn(settings.path).size(), 60);
}

}  // namespace
