// Renders to files as a render farm, an editor or a playout server takes
// them: every codec gives the same frames as the PNG files, key and fill
// files match the canvas, the progress line shows only on a terminal, and
// Ctrl+C leaves nothing unfinished under a final name.
#include "ToolRun.h"

#include "support/RenderedFrames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The 720p test page: a half-transparent blue plate and a green object
// fading in, six frames of it.
class RenderFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString page = dir.filePath(QStringLiteral("page.tavrel"));
    std::vector<CPicture> reference;  // the PNG render, straight RGBA

    void SetUp() override
    {
        ASSERT_EQ(WriteFadeInTestPage(page, CRect{0, 0, 640, 360}, CRect{100, 100, 500, 300}), 1);
        const ToolRun run = Render(dir.filePath(QStringLiteral("reference")), {});
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        reference = ReadRenderedFrames(dir.filePath(QStringLiteral("reference")));
        ASSERT_EQ(reference.size(), size_t(6));
    }

    ToolRun Render(const QString& out, const QStringList& more) const
    {
        return RunTool(QStringList{"render", page, "--mode", "720p50", "--frames", "6", "--device", "cpu", "--out", out}
                       + more);
    }
};

TEST_F(RenderFiles, EveryCodecGivesTheFramesOfThePngFiles)
{
    const struct
    {
        const char* out;
        const char* codec;
        int tolerance;
    } cases[] = {{"show.mov", nullptr, 0}, {"show.mkv", nullptr, 0}, {"prores.mov", "prores4444", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const QString out = dir.filePath(QString::fromLatin1(c.out));
        const ToolRun run = Render(out, c.codec ? QStringList{"--codec", c.codec} : QStringList{});
        ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
        const std::vector<CPicture> frames = ReadRenderedFrames(out);
        ASSERT_EQ(frames.size(), reference.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_LE(LargestChannelDifference(frames[i], reference[i]), c.tolerance) << "frame " << i;
    }
}

TEST_F(RenderFiles, KeyAndFillFilesCarryTheAlphaAndTheColour)
{
    // The canvas's alpha as grey, and its straight colour made opaque.
    std::vector<CPicture> keys, fills;
    for (const CPicture& frame : reference) {
        CPicture key = frame, fill = frame;
        for (size_t i = 0; i < frame.pixels.size(); ++i) {
            key.pixels[i] = 0xFF000000u | (frame.pixels[i] >> 24) * 0x010101u;
            fill.pixels[i] |= 0xFF000000u;
        }
        keys.push_back(key);
        fills.push_back(fill);
    }
    const QString video = dir.filePath(QStringLiteral("show.mov"));
    ToolRun run = Render(video, {"--output", "key-fill"});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();
    EXPECT_FALSE(QFile::exists(video));
    const QString folder = dir.filePath(QStringLiteral("layers"));
    run = Render(folder, {"--output", "key-fill"});
    ASSERT_EQ(run.exitCode, 0) << run.error.toStdString();

    const struct
    {
        std::vector<CPicture> frames;
        const std::vector<CPicture>& expected;
    } read[] = {
        {ReadRenderedFrames(dir.filePath(QStringLiteral("show_key.mov"))), keys},
        {ReadRenderedFrames(dir.filePath(QStringLiteral("show_fill.mov"))), fills},
        {ReadRenderedFrames(folder, QStringLiteral("key_")), keys},
        {ReadRenderedFrames(folder, QStringLiteral("fill_")), fills},
    };
    for (size_t r = 0; r < std::size(read); ++r) {
        ASSERT_EQ(read[r].frames.size(), reference.size()) << "file " << r;
        for (size_t i = 0; i < reference.size(); ++i)
            EXPECT_EQ(LargestChannelDifference(read[r].frames[i], read[r].expected[i]), 0) << "file " << r << ", frame " << i;
    }
}

// The progress line is for a person at a terminal: `script` gives the tool
// one; a pipe, as here and in scripts, gets none.
TEST_F(RenderFiles, ProgressShowsOnATerminalOnly)
{
    ToolRun run = Render(dir.filePath(QStringLiteral("piped")), {});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();

    const auto onTerminal = [this](const QStringList& more) {
        QStringList command{testenv::ToolProgram(), "render", page, "--mode", "720p50", "--frames", "6", "--device", "cpu",
                            "--out", dir.filePath(QStringLiteral("terminal"))};
        command += more;
        for (QString& word : command)
            word = QLatin1Char('\'') + word + QLatin1Char('\'');
        QProcess script;
        script.start(QStringLiteral("script"), {"-qec", command.join(QLatin1Char(' ')), "/dev/null"});
        script.waitForFinished(60000);
        return QString::fromUtf8(script.readAllStandardOutput());
    };
    const QString shown = onTerminal({});
    EXPECT_TRUE(shown.contains(QStringLiteral("frame 6/6"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral(" fps"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("x real time"))) << shown.toStdString();
    EXPECT_FALSE(onTerminal({"--quiet"}).contains(QStringLiteral("fps")));
}

// Ctrl+C in the middle of a long render: the video being written is
// removed and an older file of that name stays; PNG files already complete
// stay, and none is half-written.
TEST_F(RenderFiles, CtrlCStopsWithoutUnfinishedFiles)
{
    const QString video = dir.filePath(QStringLiteral("long.mov"));
    {
        QFile old(video);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const QString folder = dir.filePath(QStringLiteral("long"));
    for (const QString& out : {video, folder}) {
        SCOPED_TRACE(out.toStdString());
        QProcess render;
        render.start(testenv::ToolProgram(),
                     {"render", page, "--mode", "720p50", "--seconds", "600", "--device", "cpu", "--out", out});
        ASSERT_TRUE(render.waitForStarted(10000));
        // Under way: the first frames are written.
        const QString written = out == video ? video + QStringLiteral(".part") : QDir(folder).filePath("frame_00002.png");
        for (int i = 0; i < 300 && !QFile::exists(written); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(QFile::exists(written));
        ::kill(static_cast<pid_t>(render.processId()), SIGINT);
        ASSERT_TRUE(render.waitForFinished(30000));
        EXPECT_EQ(render.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(render.exitCode(), 130);
        EXPECT_TRUE(QString::fromUtf8(render.readAllStandardError()).contains(QStringLiteral("stopped")));
    }
    QFile old(video);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part"}, QDir::Files).isEmpty());
    const QStringList frames = QDir(folder).entryList(QDir::Files);
    EXPECT_GE(frames.size(), 3);
    for (const QString& frame : frames)
        EXPECT_FALSE(QImage(QDir(folder).filePath(frame)).isNull()) << frame.toStdString();
}

}  // namespace
