#include "tool/PageInput.h"
#include "tool/RenderProgress.h"
#include "tool/ToolCommand.h"

#include "content/FrameFileWriter.h"
#include "content/PagePlayback.h"
#include "content/VideoFile.h"
#include "model/Picture.h"
#include "render/core/OfflineRenderer.h"
#include "render/display/VideoMode.h"
#include "scripts/FrameScript.h"
#include "scripts/PageScriptTarget.h"
#include "scripts/ScriptClock.h"
#include "scripts/ScriptRunner.h"
#include "scripts/ScriptStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// The interface timer of the program, on the virtual clock.
constexpr int64_t kScriptTickUs = 200000;

// Frames per second of the file: one frame per frame period of the mode; the
// 59 modes are the 1000/1001 rates of their 60 counterparts.
void VideoRateOf(const VideoMode& mode, int& numerator, int& denominator)
{
    if (QLatin1String(mode.name).endsWith(QLatin1String("59"))) {
        numerator = 60000;
        denominator = 1001;
        return;
    }
    numerator = static_cast<int>(std::lround(1e6 / mode.framePeriodUs));
    denominator = 1;
}

// Where the frames go: one writer, or two for key and fill files with
// matching names ("show_fill.mov" and "show_key.mov"; "fill_00000.png" and
// "key_00000.png" in a folder).
class FrameSinks
{
public:
    bool Open(const QString& out, FrameCodec codec, const QString& output, const VideoMode& mode)
    {
        CFrameFileWriter::Settings settings;
        settings.path = out;
        settings.format.codec = codec;
        // The canvas is handed over as composed; the writers unfold it.
        settings.format.premultiplied = output != QLatin1String("full") && output != QLatin1String("limited");
        settings.format.width = mode.canvasWidth;
        settings.format.height = mode.canvasHeight;
        VideoRateOf(mode, settings.format.rateNumerator, settings.format.rateDenominator);
        if (output == QLatin1String("key-fill")) {
            for (const auto& [layer, name] : {std::pair{FrameLayer::kColour, QStringLiteral("fill")},
                                              std::pair{FrameLayer::kKey, QStringLiteral("key")}}) {
                CFrameFileWriter::Settings layerSettings = settings;
                layerSettings.format.layer = layer;
                layerSettings.path = LayerPath(out, name);
                layerSettings.filePrefix = name + QLatin1Char('_');
                if (!Add(layerSettings))
                    return false;
            }
            return true;
        }
        settings.format.layer = output == QLatin1String("rgba") ? FrameLayer::kColourAndAlpha : FrameLayer::kColour;
        return Add(settings);
    }

    bool Write(const std::shared_ptr<const CPicture>& picture)
    {
        for (auto& writer : writers_) {
            if (!writer->Write(picture)) {
                ToolError(QStringLiteral("tavrel-tool render: %1\n").arg(writer->Error()));
                return false;
            }
        }
        return true;
    }

    // Frames complete in every file.
    int FramesDone() const
    {
        int done = INT_MAX;
        for (const auto& writer : writers_)
            done = std::min(done, writer->FramesDone());
        return writers_.empty() ? 0 : done;
    }

    // Finishes every file; without this the unfinished files are dropped.
    bool Finish()
    {
        bool finished = true;
        for (auto& writer : writers_) {
            if (finished && !writer->Finish()) {
                ToolError(QStringLiteral("tavrel-tool render: %1\n").arg(writer->Error()));
                finished = false;
            }
            writer->Abort();
        }
        return finished;
    }

    void Abort()
    {
        for (auto& writer : writers_)
            writer->Abort();
    }

    // "show.mov" -> "show_fill.mov"; a folder stays the folder.
    static QString LayerPath(const QString& out, const QString& layer)
    {
        const QFileInfo info(out);
        if (FrameContainerOf(out).isEmpty())
            return out;
        return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName(), layer, info.suffix()));
    }

private:
    bool Add(const CFrameFileWriter::Settings& settings)
    {
        auto writer = std::make_unique<CFrameFileWriter>();
        if (!writer->Open(settings)) {
            ToolError(QStringLiteral("tavrel-tool render: %1\n").arg(writer->Error()));
            return false;
        }
        writers_.push_back(std::move(writer));
        return true;
    }

    std::vector<std::unique_ptr<CFrameFileWriter>> writers_;
};

// A script and what runs it on the renderer's virtual clock: started at
// frame 0, its first tick before frame 0 is drawn, then one tick every
// 200 ms of virtual time.
class ScriptDriver
{
public:
    ScriptDriver(CFrameSet& page, const VideoMode& mode)
        : target_(page, mode.id, [this](const CUserMessage& message) {
              ToolError(message.text + QLatin1Char('\n'));
              if (message.icon == kMessageError)
                  failed_ = true;
          })
    {
    }

    // Loads the script; page files named by relative paths are looked for in
    // the script's folder. Returns 0 or the exit status, with the reason on
    // stderr.
    int Load(const QString& path, const VideoMode& mode)
    {
        if (!script_.LoadFile(path)) {
            ToolError(ScriptString(scriptstrings::kFileOpenFailed, path) + QLatin1Char('\n'));
            return 1;
        }
        const QDir folder = QFileInfo(path).absoluteDir();
        QSet<QString> checked;
        for (CFrameScriptItem& item : script_.items) {
            if (!CFrameScriptItem::UsesPagePath(item.type))
                continue;
            if (QDir::isRelativePath(item.sdata))
                item.sdata = folder.filePath(item.sdata);
            if (checked.contains(item.sdata))
                continue;
            checked.insert(item.sdata);
            // Every page is read once before the first frame, so that a
            // missing or foreign page stops the render before anything is
            // written rather than leaving frames of half a show.
            CFrameSet scratch;
            if (const int status = LoadPageInto(item.sdata, mode, scratch))
                return status;
        }
        return 0;
    }

    void BeforeFrame(int frameIndex, int64_t virtualTimeUs)
    {
        if (frameIndex == 0)
            runner_.Start(script_, true, clock_);
        while (nextTickUs_ <= virtualTimeUs) {
            clock_.Advance(nextTickUs_ / 1000 - static_cast<int64_t>(clock_.TickCount()));
            runner_.Process(script_, target_, clock_);
            nextTickUs_ += kScriptTickUs;
        }
    }

    // A step could not read its page during the render.
    bool Failed() const { return failed_; }

private:
    CFrameScript script_;
    CPageScriptTarget target_;
    CVirtualScriptClock clock_;
    CScriptRunner runner_;
    int64_t nextTickUs_ = 0;
    bool failed_ = false;
};

// Pictures for the frames, reused once the writers are done with them: a
// fresh 8 MB buffer a frame costs the render thread its page faults.
class PictureRecycler
{
public:
    std::shared_ptr<CPicture> Next()
    {
        for (const auto& picture : pictures_) {
            if (picture.use_count() == 1) {  // only here: no writer holds it any more
                // What the writers did with it happens before what comes next.
                std::atomic_thread_fence(std::memory_order_acquire);
                return picture;
            }
        }
        pictures_.push_back(std::make_shared<CPicture>());
        return pictures_.back();
    }

private:
    std::vector<std::shared_ptr<CPicture>> pictures_;
};

// What a render is asked to write, from its arguments.
struct RenderTarget
{
    QString out;
    QString output = QStringLiteral("rgba");
    QString play;
    FrameCodec codec = FrameCodec::kPng;
    bool quiet = false;
};

// Checks the arguments beyond the shared ones; false with the reason on stderr.
bool ParseRenderTarget(const QStringList& other, bool script, RenderTarget& target)
{
    const auto fail = [](const QString& reason) {
        ToolError(QStringLiteral("tavrel-tool render: %1\n").arg(reason));
        return false;
    };
    QString codecName;
    for (int i = 0; i + 1 < other.size(); i += 2) {
        if (other[i] == QLatin1String("--out"))
            target.out = other[i + 1];
        else if (other[i] == QLatin1String("--output"))
            target.output = other[i + 1];
        else if (other[i] == QLatin1String("--codec"))
            codecName = other[i + 1];
        else
            target.play = other[i + 1];
    }
    if (target.out.isEmpty())
        return fail(QStringLiteral("--out FOLDER or --out VIDEO is required"));
    if (!QStringList{"rgba", "full", "limited", "key-fill"}.contains(target.output))
        return fail(QStringLiteral("--output takes rgba, full, limited or key-fill"));
    if (!target.play.isEmpty() && target.play != QLatin1String("all") && target.play != QLatin1String("none"))
        return fail(QStringLiteral("--play takes all or none"));
    if (script && !target.play.isEmpty())
        return fail(QStringLiteral("--play is for pages; a script plays its own objects"));
    // A video name no codec goes in would otherwise become a folder.
    const QString suffix = QFileInfo(target.out).suffix().toLower();
    const QString container = FrameContainerOf(target.out);
    if (container.isEmpty() && !suffix.isEmpty() && IsVideoExtension(QLatin1Char('.') + suffix))
        return fail(QStringLiteral("video files must end in .mov, .mkv or .avi; what each takes:\n%1")
                        .arg(FrameContainersText().trimmed()));
    if (codecName.isEmpty()) {
        DefaultFrameCodec(container, target.codec);
        return true;
    }
    const FrameCodecInfo* codec = FindFrameCodec(codecName);
    if (!codec || !CodecFitsContainer(codec->codec, container))
        return fail(QStringLiteral("%1 %2; what each container takes:\n%3")
                        .arg(codec ? QStringLiteral("%1 does not go in").arg(codecName)
                                   : QStringLiteral("no codec \"%1\" for").arg(codecName),
                             container.isEmpty() ? QStringLiteral("a folder") : QStringLiteral(".") + container,
                             FrameContainersText().trimmed()));
    target.codec = codec->codec;
    return true;
}

// Removes what a stopped render has not finished and says so.
int Stopped(FrameSinks& sinks, RenderProgress& progress, int frameIndex)
{
    progress.Finish(sinks.FramesDone());
    sinks.Abort();
    ToolError(QStringLiteral("tavrel-tool render: stopped before frame %1; no unfinished file is left\n").arg(frameIndex));
    return kStoppedStatus;
}

int RunRender(const QStringList& arguments)
{
    QStringList rest = arguments;
    RenderTarget target;
    target.quiet = rest.removeAll(QStringLiteral("--quiet")) > 0;
    PlayOptions options;
    QStringList other;
    if (!ParsePlayOptions(QStringLiteral("render"), rest, {"--out", "--output", "--play", "--codec"}, options, other))
        return kUsageError;
    const bool script = IsScriptInput(options.input);
    if (!ParseRenderTarget(other, script, target))
        return kUsageError;
    if (options.device == QLatin1String("all")) {
        ToolError(QStringLiteral("tavrel-tool render: --device takes auto, cpu or gl\n"));
        return kUsageError;
    }

    const VideoMode& mode = *options.mode;
    CFrameSet page;
    std::unique_ptr<ScriptDriver> driver;
    if (script) {
        driver = std::make_unique<ScriptDriver>(page, mode);
        if (const int status = driver->Load(options.input, mode))
            return status;
    } else if (const int status = LoadPageInto(options.input, mode, page)) {
        return status;
    }
    int frames = options.frames;
    if (frames < 0)
        frames = static_cast<int>(std::lround((options.seconds > 0 ? options.seconds : 1.0) * 1e6 / mode.framePeriodUs));
    frames = std::max(frames, 1);

    const bool signal = target.output == QLatin1String("full") || target.output == QLatin1String("limited");
    // Renders of the canvas leave the output signal undrawn.
    CRenderEnvironment environment;
    environment.compositionOnly = !signal;
    COfflineRenderer renderer(page, mode, target.output == QLatin1String("full") ? 1 : 0, options.device, environment);
    if (const int error = renderer.RenderError()) {
        ToolError(RenderErrorText(error) + QLatin1Char('\n'));
        return 1;
    }
    FrameSinks sinks;
    if (!sinks.Open(target.out, target.codec, target.output, mode))
        return 1;
    if (driver)
        renderer.SetBeforeFrame([&driver](int index, int64_t timeUs) { driver->BeforeFrame(index, timeUs); });
    else if (target.play != QLatin1String("none"))
        CPagePlayback(page).PlayAllObjects();

    CatchStopSignals();
    PictureRecycler pictures;
    RenderProgress progress(frames, 1e6 / mode.framePeriodUs, target.quiet);
    // Drawing goes on here while the writers convert and encode the frames
    // before on their own threads.
    for (int i = 0; i < frames; ++i) {
        if (StopRequested())
            return Stopped(sinks, progress, i);
        if (renderer.RenderNext() != kFrameOk) {
            ToolError(QStringLiteral("tavrel-tool render: frame %1 failed\n").arg(i));
            return 1;
        }
        if (driver && driver->Failed()) {
            ToolError(QStringLiteral("tavrel-tool render: the script could not load a page before frame %1\n").arg(i));
            return 1;
        }
        std::shared_ptr<CPicture> picture = pictures.Next();
        if (!(signal ? renderer.ReadOutput(picture.get()) : renderer.ReadCanvasPremultiplied(picture.get()))) {
            ToolError(QStringLiteral("tavrel-tool render: frame %1 could not be read back\n").arg(i));
            return 1;
        }
        if (!sinks.Write(picture))
            return 1;
        progress.Update(sinks.FramesDone());
    }
    if (StopRequested())
        return Stopped(sinks, progress, frames);
    const bool finished = sinks.Finish();
    progress.Finish(finished ? frames : sinks.FramesDone());
    return finished ? 0 : 1;
}

const ToolCommandRegistration registration({
    QStringLiteral("render"),
    QStringLiteral("render a page or a script off-line to PNG frames or a video file"),
    QStringLiteral(
        "Usage: tavrel-tool render PAGE.tavrel|SCRIPT.script --mode NAME --out PATH\n"
        "           [--frames N] [--seconds S] [--codec NAME]\n"
        "           [--output rgba|full|limited|key-fill]\n"
        "           [--device auto|cpu|gl] [--play all|none] [--quiet]\n"
        "\n"
        "Plays a page, or runs a script, through the output engine on a virtual\n"
        "clock: every frame advances exactly one frame period of the mode, and\n"
        "before each frame the text of every playing object is prepared\n"
        "completely, so the frames are the same on every run and machine.\n"
        "Frames are converted and encoded on every processor while the next\n"
        "ones are drawn; only a few are held at a time, however long the render.\n"
        "\n"
        "A page's frame 0 is drawn at the moment its objects start (--play all,\n"
        "the default) or with nothing playing (--play none).\n"
        "\n"
        "A script starts on an empty page with the output on. Its steps run on\n"
        "ticks of 200 ms of the same virtual clock, the first tick before frame 0\n"
        "is drawn, exactly as the program's interface timer runs them: waits end\n"
        "at the first tick at or after their time, and the virtual local time\n"
        "starts at 12:00:00 on Monday, 5 January 2026. Pages named by relative\n"
        "paths are found in the script's folder. Every page the script loads is\n"
        "read before the first frame; one that cannot be read stops the render\n"
        "with the program's message before anything is written.\n"
        "\n"
        "  --out PATH     a folder: PNG files frame_00000.png, frame_00001.png, ...\n"
        "                 (made when missing); or a video file (.mov, .mkv, .avi)\n"
        "                 at the mode's frame rate. Every file is written under a\n"
        "                 temporary name and renamed when complete.\n"
        "  --codec NAME   what the frames are coded as; each container takes:\n"
        "                   folder  png (default)\n"
        "                   .mov    qtrle (default): QuickTime Animation, lossless\n"
        "                           prores4444: ProRes 4444, 10-bit 4:4:4 with\n"
        "                           16-bit alpha, BT.709 studio range\n"
        "                   .mkv    ffv1 (default): FFV1, lossless\n"
        "                   .avi    ffv1 (default)\n"
        "  --frames N     number of frames; or --seconds S (default 1 second)\n"
        "  --output rgba  the composed canvas as straight RGBA (default)\n"
        "  --output key-fill\n"
        "                 two files for keyers and servers without alpha: the\n"
        "                 fill (the straight colour, as the output carries it)\n"
        "                 and the key (the alpha as grey); show.mov gives\n"
        "                 show_fill.mov and show_key.mov, a folder fill_00000.png\n"
        "                 and key_00000.png, ...\n"
        "  --output full|limited\n"
        "                 the output signal as the output carries it, RGB at\n"
        "                 canvas size: R = Y', G = Cb on even columns and Cr on\n"
        "                 odd ones, B = key; full or limited range\n"
        "  --device       graphics device: auto (OpenGL on a hardware driver,\n"
        "                 else the CPU device), cpu or gl\n"
        "  --quiet        no progress line (there is none when stderr is not a\n"
        "                 terminal either)\n"
        "\n"
        "On a terminal a progress line shows the frames done, frames per second,\n"
        "the speed against real time and the time left. Ctrl+C stops between\n"
        "frames: an unfinished video is removed (an older file of that name\n"
        "stays), PNG files already complete stay, and the exit status is 130.\n"
        "\n"
        "Exit status: 0 written; 1 to 4 the file status of the page or of a page\n"
        "of the script (open failed, save failed, corrupt, unknown version), 1 a\n"
        "script that does not load or a failure to render or write; 5 a page made\n"
        "for another video mode; 2 wrong arguments; 130 stopped.\n"),
    &RunRender,
});

}  // namespace
