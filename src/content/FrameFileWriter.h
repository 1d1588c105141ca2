#pragma once

#include "content/FrameCodec.h"

#include <QString>

#include <memory>

class CPicture;

// Writes rendered frames to a video file or to a folder of numbered PNG
// files while the caller draws the next ones. Frames are converted and
// encoded by a few workers at once (each with an encoder of its own; FFV1
// codes slices on threads of its own instead) and written in order. At most
// a few frames are in flight: Write waits while the workers are behind, so
// memory does not grow with the length of a render.
//
// Nothing half-written ever carries a final name: a video is written as
// "<name>.part" and renamed by Finish; each PNG file is written as
// "<name>.part" and renamed when complete. Destroyed or aborted before
// Finish, the unfinished files are removed.
class CFrameFileWriter
{
public:
    struct Settings
    {
        // A video file (its extension names the container) or a folder.
        QString path;
        FrameFormat format;
        // PNG files: "frame_" gives frame_00000.png, frame_00001.png, ...
        QString filePrefix = QStringLiteral("frame_");
        // Workers converting and encoding; 0: one per processor.
        int workers = 0;
    };

    // The container's default codec (PNG for a folder), with alpha.
    static Settings DefaultSettings(const QString& path, int width, int height, int rateNumerator,
                                    int rateDenominator);

    CFrameFileWriter();
    ~CFrameFileWriter();
    CFrameFileWriter(const CFrameFileWriter&) = delete;
    CFrameFileWriter& operator=(const CFrameFileWriter&) = delete;

    // Starts the file (or makes the folder) and the workers.
    bool Open(const Settings& settings);
    // Hands the next frame over (straight B,G,R,A of the size given); the
    // picture is shared, not copied, so one render can feed several
    // writers. False once anything failed (Error says what).
    bool Write(std::shared_ptr<const CPicture> picture);
    // Writes what is still in flight and finishes the file; false when
    // anything failed, and then nothing stays under the final name.
    bool Finish();
    // Stops at once and removes the unfinished file.
    void Abort();
    QString Error() const;
    // Frames written completely so far.
    int FramesDone() const;

private:
    class Pipeline;
    std::unique_ptr<Pipeline> pipeline_;
    QString error_;
};
