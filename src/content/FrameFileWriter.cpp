#include "content/FrameFileWriter.h"

#include "content/AvErrorText.h"
#include "model/Picture.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// rename() replaces an existing file in one step.
bool ReplaceWith(const QString& part, const QString& final)
{
    return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(final).constData()) == 0;
}

}  // namespace

class CFrameFileWriter::Pipeline
{
public:
    explicit Pipeline(const Settings& settings) : settings_(settings), video_(!FrameContainerOf(settings.path).isEmpty())
    {
    }

    ~Pipeline()
    {
        Stop(true);
        CloseContainer();
        if (!partPath_.isEmpty())
            QFile::remove(partPath_);
    }

    bool Open(QString& error)
    {
        const int processors = std::max(1, QThread::idealThreadCount());
        const int workers = settings_.workers > 0 ? settings_.workers : processors;
        // FFV1 keeps large coding state per encoder: one encoder, its slices on threads.
        const bool sharedEncoder = settings_.format.codec == FrameCodec::kFfv1;
        const int encoders = sharedEncoder ? 1 : workers;
        maxInFlight_ = 2 * encoders + 2;

        if (!video_ && !QDir().mkpath(settings_.path)) {
            error = QStringLiteral("cannot make the folder %1").arg(settings_.path);
            return false;
        }
        if (video_ && !OpenContainer(error))
            return false;
        CFrameEncoder::Settings encoding;
        encoding.format = settings_.format;
        encoding.threads = sharedEncoder ? workers : 1;
        encoding.globalHeader = format_ && (format_->oformat->flags & AVFMT_GLOBALHEADER);
        for (int i = 0; i < encoders; ++i) {
            auto encoder = std::make_unique<CFrameEncoder>();
            if (!encoder->Open(encoding)) {
                error = encoder->Error();
                return false;
            }
            encoders_.push_back(std::move(encoder));
        }
        if (video_ && !WriteHeader(error))
            return false;
        for (auto& encoder : encoders_)
            threads_.emplace_back([this, e = encoder.get()] { Work(*e); });
        return true;
    }

    bool Write(std::shared_ptr<const CPicture> picture, QString& error)
    {
        std::unique_lock lock(mutex_);
        spaceAvailable_.wait(lock, [this] { return inFlight_ < maxInFlight_ || failed_; });
        if (failed_) {
            error = error_;
            return false;
        }
        queue_.push_back({submitted_++, std::move(picture)});
        ++inFlight_;
        workAvailable_.notify_one();
        return true;
    }

    bool Finish(QString& error)
    {
        Stop(false);
        std::lock_guard lock(mutex_);
        if (!failed_ && video_)
            FinishContainer();
        if (failed_) {
            error = error_;
            return false;
        }
        return true;
    }

    void Abort() { Stop(true); }

    QString Error()
    {
        std::lock_guard lock(mutex_);
        return error_;
    }

    int FramesDone() const { return done_.load(); }

private:
    struct Job
    {
        int64_t index;
        std::shared_ptr<const CPicture> picture;
    };

    // Ends the workers: after the queue is written, or at once (abort).
    void Stop(bool abort)
    {
        {
            std::lock_guard lock(mutex_);
            if (abort) {
                aborted_ = true;
                queue_.clear();
            }
            closing_ = true;
        }
        workAvailable_.notify_all();
        spaceAvailable_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

    void Work(CFrameEncoder& encoder)
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                workAvailable_.wait(lock, [this] { return !queue_.empty() || closing_ || failed_; });
                if (failed_ || aborted_ || queue_.empty())
                    return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            std::vector<CFrameEncoder::Packet> packets;
            if (!encoder.Encode(job.picture, job.index, packets)) {
                Fail(encoder.Error());
                return;
            }
            job.picture.reset();
            // Every codec here is intra-only and gives each frame's packet at
            // once; one held back would stall the frames behind it.
            if (packets.size() != 1) {
                Fail(QStringLiteral("the encoder gave %1 packets for frame %2").arg(packets.size()).arg(job.index));
                return;
            }
            const bool written = video_ ? Deliver(job.index, std::move(packets.front()))
                                        : WritePicture(job.index, *packets.front());
            if (!written)
                return;
        }
    }

    // Keeps a frame's packet until every earlier one is in the file.
    bool Deliver(int64_t index, CFrameEncoder::Packet packet)
    {
        int written = 0;
        {
            std::lock_guard lock(muxMutex_);
            waiting_.emplace(index, std::move(packet));
            for (auto next = waiting_.find(nextToMux_); next != waiting_.end(); next = waiting_.find(nextToMux_)) {
                AVPacket* p = next->second.get();
                av_packet_rescale_ts(p, AVRational{encoders_.front()->TimeBaseNumerator(),
                                                   encoders_.front()->TimeBaseDenominator()},
                                     stream_->time_base);
                p->stream_index = stream_->index;
                const int result = av_write_frame(format_, p);
                waiting_.erase(next);
                if (result < 0) {
                    Fail(QStringLiteral("cannot write %1: %2").arg(partPath_, AvErrorText(result)));
                    return false;
                }
                ++nextToMux_;
                ++written;
            }
        }
        FramesLeft(written);
        return true;
    }

    bool WritePicture(int64_t index, const AVPacket& packet)
    {
        const QString name = QDir(settings_.path)
                                 .filePath(QStringLiteral("%1%2.png").arg(settings_.filePrefix).arg(index, 5, 10, QLatin1Char('0')));
        const QString part = name + QStringLiteral(".part");
        QFile file(part);
        const bool written = file.open(QIODevice::WriteOnly)
                             && file.write(reinterpret_cast<const char*>(packet.data), packet.size) == packet.size;
        file.close();
        if (!written || file.error() != QFileDevice::NoError || !ReplaceWith(part, name)) {
            QFile::remove(part);
            Fail(QStringLiteral("cannot write %1").arg(name));
            return false;
        }
        FramesLeft(1);
        return true;
    }

    void FramesLeft(int count)
    {
        if (count == 0)
            return;
        done_ += count;
        {
            std::lock_guard lock(mutex_);
            inFlight_ -= count;
        }
        spaceAvailable_.notify_all();
    }

    void Fail(const QString& error)
    {
        {
            std::lock_guard lock(mutex_);
            if (!failed_)
                error_ = error;
            failed_ = true;
        }
        workAvailable_.notify_all();
        spaceAvailable_.notify_all();
    }

    bool OpenContainer(QString& error)
    {
        finalPath_ = settings_.path;
        const QString part = finalPath_ + QStringLiteral(".part");
        const QByteArray partName = QFile::encodeName(part);
        // The container follows the final name; the file being written ends in ".part".
        const AVOutputFormat* container = av_guess_format(nullptr, QFile::encodeName(finalPath_).constData(), nullptr);
        const int result = container ? avformat_alloc_output_context2(&format_, container, nullptr, partName.constData())
                                     : AVERROR_MUXER_NOT_FOUND;
        if (result < 0 || !format_) {
            error = QStringLiteral("cannot write %1 files: %2").arg(FrameContainerOf(finalPath_), AvErrorText(result));
            return false;
        }
        stream_ = avformat_new_stream(format_, nullptr);
        if (!stream_) {
            error = QStringLiteral("out of memory");
            return false;
        }
        return true;
    }

    bool WriteHeader(QString& error)
    {
        const CFrameEncoder& encoder = *encoders_.front();
        if (!encoder.FillStreamParameters(stream_->codecpar)) {
            error = QStringLiteral("cannot describe the video stream");
            return false;
        }
        stream_->time_base = AVRational{encoder.TimeBaseNumerator(), encoder.TimeBaseDenominator()};
        stream_->avg_frame_rate = AVRational{settings_.format.rateNumerator, settings_.format.rateDenominator};
        const QString part = finalPath_ + QStringLiteral(".part");
        int result = avio_open(&format_->pb, QFile::encodeName(part).constData(), AVIO_FLAG_WRITE);
        if (result >= 0) {
            partPath_ = part;
            // QuickTime files name their colour space ("colr"), so that
            // players convert ProRes with the matrix it was made with.
            AVDictionary* options = nullptr;
            // FFmpeg's notes below warnings (what it writes instead of an
            // ICC profile) are not for the operator.
            if (av_log_get_level() > AV_LOG_WARNING)
                av_log_set_level(AV_LOG_WARNING);
            if (FrameContainerOf(finalPath_) == QLatin1String("mov"))
                av_dict_set(&options, "movflags", "+write_colr", 0);
            result = avformat_write_header(format_, &options);
            av_dict_free(&options);
        }
        if (result < 0) {
            error = QStringLiteral("cannot write %1: %2").arg(part, AvErrorText(result));
            return false;
        }
        return true;
    }

    // Under mutex_, the workers ended.
    void FinishContainer()
    {
        if (!waiting_.empty() || nextToMux_ != submitted_) {
            error_ = QStringLiteral("frames missing from %1").arg(finalPath_);
            failed_ = true;
            return;
        }
        int result = av_write_trailer(format_);
        if (result >= 0)
            result = avio_closep(&format_->pb);
        if (result < 0) {
            error_ = QStringLiteral("cannot finish %1: %2").arg(finalPath_, AvErrorText(result));
            failed_ = true;
            return;
        }
        if (!ReplaceWith(partPath_, finalPath_)) {
            error_ = QStringLiteral("cannot replace %1").arg(finalPath_);
            failed_ = true;
            return;
        }
        partPath_.clear();
    }

    void CloseContainer()
    {
        if (!format_)
            return;
        if (format_->pb)
            avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }

    const Settings settings_;
    const bool video_;
    int maxInFlight_ = 4;
    std::vector<std::unique_ptr<CFrameEncoder>> encoders_;
    std::vector<std::thread> threads_;

    std::mutex mutex_;  // the queue, the counts and the failure
    std::condition_variable workAvailable_;
    std::condition_variable spaceAvailable_;
    std::deque<Job> queue_;
    int64_t submitted_ = 0;
    int inFlight_ = 0;
    bool closing_ = false;
    bool aborted_ = false;
    bool failed_ = false;
    QString error_;
    std::atomic<int> done_{0};

    std::mutex muxMutex_;  // the container and the packets waiting for it
    std::map<int64_t, CFrameEncoder::Packet> waiting_;
    int64_t nextToMux_ = 0;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    QString finalPath_;
    QString partPath_;  // set while a video file is being written
};

CFrameFileWriter::Settings CFrameFileWriter::DefaultSettings(const QString& path, int width, int height,
                                                            int rateNumerator, int rateDenominator)
{
    Settings settings;
    settings.path = path;
    DefaultFrameCodec(FrameContainerOf(path), settings.format.codec);
    settings.format.width = width;
    settings.format.height = height;
    settings.format.rateNumerator = rateNumerator;
    settings.format.rateDenominator = rateDenominator;
    return settings;
}

CFrameFileWriter::CFrameFileWriter() = default;
CFrameFileWriter::~CFrameFileWriter() = default;

bool CFrameFileWriter::Open(const Settings& settings)
{
    pipeline_.reset();
    error_.clear();
    const QString container = FrameContainerOf(settings.path);
    if (!CodecFitsContainer(settings.format.codec, container)) {
        error_ = QStringLiteral("%1 does not go in %2; what each container takes:\n%3")
                     .arg(QLatin1String(FrameCodecInfoOf(settings.format.codec).name),
                          container.isEmpty() ? QStringLiteral("a folder") : QStringLiteral(".") + container,
                          FrameContainersText().trimmed());
        return false;
    }
    auto pipeline = std::make_unique<Pipeline>(settings);
    if (!pipeline->Open(error_))
        return false;
    pipeline_ = std::move(pipeline);
    return true;
}

bool CFrameFileWriter::Write(std::shared_ptr<const CPicture> picture)
{
    if (!pipeline_) {
        error_ = QStringLiteral("nothing is open for writing");
        return false;
    }
    return pipeline_->Write(std::move(picture), error_);
}

bool CFrameFileWriter::Finish()
{
    if (!pipeline_) {
        error_ = QStringLiteral("nothing is open for writing");
        return false;
    }
    const bool finished = pipeline_->Finish(error_);
    pipeline_.reset();
    return finished;
}

void CFrameFileWriter::Abort()
{
    if (pipeline_)
        pipeline_->Abort();
    pipeline_.reset();
}

QString CFrameFileWriter::Error() const
{
    return pipeline_ && error_.isEmpty() ? pipeline_->Error() : error_;
}

int CFrameFileWriter::FramesDone() const
{
    return pipeline_ ? pipeline_->FramesDone() : 0;
}
