#include "tool/RenderProgress.h"

#include "tool/ToolCommand.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int signal)
{
    if (stopRequested.exchange(true)) {
        // Asked twice: the default action, now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

// How often the line is rewritten.
constexpr qint64 kShowEveryMs = 250;

}  // namespace

RenderProgress::RenderProgress(int totalFrames, double framesPerSecond, bool quiet)
    : total_(totalFrames), rate_(framesPerSecond), shown_(!quiet && isatty(STDERR_FILENO) == 1)
{
    clock_.start();
}

QString RenderProgress::Line(int done, int total, double elapsedSeconds, double framesPerSecond)
{
    const double fps = elapsedSeconds > 0 ? done / elapsedSeconds : 0;
    QString line = QStringLiteral("frame %1/%2  %3 fps").arg(done).arg(total).arg(fps, 0, 'f', 1);
    if (framesPerSecond > 0)
        line += QStringLiteral("  %1x real time").arg(fps / framesPerSecond, 0, 'f', 2);
    if (done > 0 && done < total) {
        const qint64 left = qRound64((total - done) * elapsedSeconds / done);
        line += left >= 60 ? QStringLiteral("  %1 min %2 s left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'))
                           : QStringLiteral("  %1 s left").arg(left);
    }
    return line;
}

void RenderProgress::Update(int done)
{
    if (!shown_ || clock_.elapsed() - lastShownMs_ < kShowEveryMs)
        return;
    Show(done);
}

void RenderProgress::Finish(int done)
{
    if (!shown_)
        return;
    Show(done);
    ToolError(QStringLiteral("\n"));
}

void RenderProgress::Show(int done)
{
    lastShownMs_ = clock_.elapsed();
    // \r and the erase-to-end-of-line sequence rewrite the line in place.
    ToolError(QStringLiteral("\r%1\x1b[K").arg(Line(done, total_, lastShownMs_ / 1000.0, rate_)));
}

void CatchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested()
{
    return stopRequested.load();
}
