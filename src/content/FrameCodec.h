#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CPicture;
struct AVCodecParameters;
struct AVPacket;

// The formats rendered frames are written in, one table: what each codec
// is called on the command line, the containers it goes in and which of
// them it is the default for.
enum class FrameCodec { kPng, kQtAnimation, kProRes4444, kFfv1 };

struct FrameCodecInfo
{
    FrameCodec codec;
    const char* name;         // "prores4444"
    const char* description;  // "ProRes 4444, 10-bit 4:4:4 with alpha"
    // File extensions, lower case without the dot; "" is a folder of
    // numbered files.
    QStringList containers;
    // The containers it is the default codec for.
    QStringList defaultFor;
};
const std::vector<FrameCodecInfo>& FrameCodecs();
const FrameCodecInfo& FrameCodecInfoOf(FrameCodec codec);
// nullptr for an unknown name.
const FrameCodecInfo* FindFrameCodec(const QString& name);
// The lower-case extension of a video file name a codec goes in; "" for
// anything else, which is a folder ("frames", "take.2").
QString FrameContainerOf(const QString& path);
// Whether a render can be written there at all: a folder, or a file with
// an extension some codec goes in.
bool IsFrameContainer(const QString& container);
// The default codec of a container; false when it has none.
bool DefaultFrameCodec(const QString& container, FrameCodec& codec);
bool CodecFitsContainer(FrameCodec codec, const QString& container);
// "mov: qtrle (default), prores4444" and so on, a line per container, for
// messages and help texts.
QString FrameContainersText();

// What of a straight B,G,R,A picture goes into the file.
enum class FrameLayer
{
    kColourAndAlpha,  // the picture with its alpha
    kColour,          // the colour only, opaque (output signals, fill files)
    kKey,             // the alpha as grey, opaque (key files)
};

// What frames are coded as.
struct FrameFormat
{
    FrameCodec codec = FrameCodec::kPng;
    FrameLayer layer = FrameLayer::kColourAndAlpha;
    int width = 0;
    int height = 0;
    int rateNumerator = 25;
    int rateDenominator = 1;
    // The pictures come premultiplied, as the renderer composes them, and
    // are unfolded to straight colour while they are converted: one pass
    // over each frame fewer for the thread that draws them.
    bool premultiplied = false;
};

// One encoder of a codec with the conversion from the renderer's pictures
// to the pixels the codec takes. Every codec of the table is encoded
// intra-only, so frames may be given to several encoders of the same kind
// and their packets put in order by pts (the frame's number).
class CFrameEncoder
{
public:
    struct PacketDeleter
    {
        void operator()(AVPacket* packet) const;
    };
    using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

    CFrameEncoder();
    ~CFrameEncoder();
    CFrameEncoder(const CFrameEncoder&) = delete;
    CFrameEncoder& operator=(const CFrameEncoder&) = delete;

    struct Settings
    {
        FrameFormat format;
        // The encoder's own threads, where the codec has them (FFV1
        // slices); 1 for encoders that share the frames with others.
        int threads = 1;
        // The codec's setup in the container's header rather than in the frames.
        bool globalHeader = false;
    };
    bool Open(const Settings& settings);
    // Converts and encodes frame number index; every packet ready is
    // appended (a codec may hold frames back until Flush).
    // The picture is shared so that codecs taking its pixels as they are
    // can keep them without a copy.
    bool Encode(const std::shared_ptr<const CPicture>& picture, int64_t index, std::vector<Packet>& packets);
    bool Flush(std::vector<Packet>& packets);
    // The stream's description for a container, with the flags editors
    // look at (the alpha depth of QuickTime files).
    bool FillStreamParameters(AVCodecParameters* parameters) const;
    // The time base of the packets' timestamps.
    int TimeBaseNumerator() const;
    int TimeBaseDenominator() const;
    QString Error() const { return error_; }

private:
    bool Drain(std::vector<Packet>& packets);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString error_;
};
