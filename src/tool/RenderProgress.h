#pragma once

#include <QElapsedTimer>
#include <QString>

// The progress line of a long render on a terminal: frames done, frames per
// second, the speed against real time and the time left, rewritten in place
// a few times a second. Silent when stderr is not a terminal or when asked.
class RenderProgress
{
public:
    RenderProgress(int totalFrames, double framesPerSecond, bool quiet);
    // After each frame handed to the writers; done: frames in the files.
    void Update(int done);
    // The last line, ended; nothing when silent.
    void Finish(int done);

    // "frame 250/500  48.3 fps  0.97x real time  5 s left"
    static QString Line(int done, int total, double elapsedSeconds, double framesPerSecond);

private:
    void Show(int done);

    int total_;
    double rate_;
    bool shown_;
    QElapsedTimer clock_;
    qint64 lastShownMs_ = -1000;
};

// Ctrl+C and a polite kill ask a long command to stop between frames, so
// that it can remove what it has not finished; a second Ctrl+C ends the
// program at once.
void CatchStopSignals();
bool StopRequested();
// The exit status after a stop, as shells report one by SIGINT.
constexpr int kStoppedStatus = 130;
