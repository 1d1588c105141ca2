#include "content/FrameCodec.h"

#include "content/AvErrorText.h"
#include "model/Picture.h"
#include "model/StraightColour.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// FFV1 cuts every frame into this many slices, each coded by a thread of
// its own; a fixed number keeps the files the same on every machine.
constexpr int kFfv1Slices = 4;

AVCodecID CodecId(FrameCodec codec)
{
    switch (codec) {
    case FrameCodec::kPng: return AV_CODEC_ID_PNG;
    case FrameCodec::kQtAnimation: return AV_CODEC_ID_QTRLE;
    case FrameCodec::kProRes4444: return AV_CODEC_ID_PRORES;
    case FrameCodec::kFfv1: return AV_CODEC_ID_FFV1;
    }
    return AV_CODEC_ID_NONE;
}

// The pixels each codec takes for each layer. Keys are grey where the codec
// has a grey format that players read everywhere.
AVPixelFormat PixelFormat(FrameCodec codec, FrameLayer layer)
{
    const bool alpha = layer == FrameLayer::kColourAndAlpha;
    switch (codec) {
    case FrameCodec::kPng:
        return alpha ? AV_PIX_FMT_RGBA : layer == FrameLayer::kKey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_RGB24;
    case FrameCodec::kQtAnimation: return alpha ? AV_PIX_FMT_ARGB : AV_PIX_FMT_RGB24;
    case FrameCodec::kProRes4444: return alpha ? AV_PIX_FMT_YUVA444P10LE : AV_PIX_FMT_YUV444P10LE;
    case FrameCodec::kFfv1:
        return alpha ? AV_PIX_FMT_BGRA : layer == FrameLayer::kKey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR0;
    }
    return AV_PIX_FMT_NONE;
}

// The packed formats, filled row by row from B,G,R,A pixels. The four-byte
// ones move whole pixels, so that the compiler can vectorise them.
enum class Packing { kNone, kCopy, kRgba, kArgb, kRgb, kGreyFromAlpha, kRgbFromAlpha };

Packing PackingOf(AVPixelFormat format, FrameLayer layer)
{
    if (layer == FrameLayer::kKey)
        return format == AV_PIX_FMT_GRAY8 ? Packing::kGreyFromAlpha
               : format == AV_PIX_FMT_RGB24 ? Packing::kRgbFromAlpha
                                            : Packing::kNone;
    switch (format) {
    case AV_PIX_FMT_RGBA: return Packing::kRgba;
    case AV_PIX_FMT_ARGB: return Packing::kArgb;
    case AV_PIX_FMT_RGB24: return Packing::kRgb;
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_BGR0: return Packing::kCopy;
    default: return Packing::kNone;
    }
}

void PackRow(const uint32_t* __restrict from, int width, Packing packing, uint8_t* __restrict to)
{
    auto* __restrict pixels = reinterpret_cast<uint32_t*>(to);  // frame rows are aligned
    switch (packing) {
    case Packing::kNone: return;
    case Packing::kCopy: std::memcpy(to, from, static_cast<size_t>(width) * 4); return;
    case Packing::kRgba:  // red and blue change places
        for (int x = 0; x < width; ++x)
            pixels[x] = (from[x] & 0xFF00FF00u) | ((from[x] >> 16) & 0xFFu) | ((from[x] & 0xFFu) << 16);
        return;
    case Packing::kArgb:  // every byte the other way round
        for (int x = 0; x < width; ++x)
            pixels[x] = __builtin_bswap32(from[x]);
        return;
    case Packing::kRgb:
        for (int x = 0; x < width; ++x, to += 3) {
            to[0] = static_cast<uint8_t>(from[x] >> 16);
            to[1] = static_cast<uint8_t>(from[x] >> 8);
            to[2] = static_cast<uint8_t>(from[x]);
        }
        return;
    case Packing::kGreyFromAlpha:
        for (int x = 0; x < width; ++x)
            to[x] = static_cast<uint8_t>(from[x] >> 24);
        return;
    case Packing::kRgbFromAlpha:
        for (int x = 0; x < width; ++x, to += 3)
            to[0] = to[1] = to[2] = static_cast<uint8_t>(from[x] >> 24);
        return;
    }
}

}  // namespace

const std::vector<FrameCodecInfo>& FrameCodecs()
{
    static const std::vector<FrameCodecInfo> codecs{
        {FrameCodec::kPng, "png", "PNG files, with alpha", {QString()}, {QString()}},
        {FrameCodec::kQtAnimation, "qtrle", "QuickTime Animation, lossless RGB with alpha", {"mov"}, {"mov"}},
        {FrameCodec::kProRes4444, "prores4444", "ProRes 4444, 10-bit 4:4:4 with 16-bit alpha", {"mov"}, {}},
        {FrameCodec::kFfv1, "ffv1", "FFV1, lossless RGB with alpha", {"mkv", "avi"}, {"mkv", "avi"}},
    };
    return codecs;
}

const FrameCodecInfo& FrameCodecInfoOf(FrameCodec codec)
{
    const auto& codecs = FrameCodecs();
    return *std::find_if(codecs.begin(), codecs.end(), [codec](const FrameCodecInfo& c) { return c.codec == codec; });
}

const FrameCodecInfo* FindFrameCodec(const QString& name)
{
    for (const FrameCodecInfo& codec : FrameCodecs())
        if (name == QLatin1String(codec.name))
            return &codec;
    return nullptr;
}

QString FrameContainerOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return IsFrameContainer(suffix) ? suffix : QString();
}

bool IsFrameContainer(const QString& container)
{
    for (const FrameCodecInfo& codec : FrameCodecs())
        if (codec.containers.contains(container))
            return true;
    return false;
}

bool DefaultFrameCodec(const QString& container, FrameCodec& codec)
{
    for (const FrameCodecInfo& info : FrameCodecs()) {
        if (info.defaultFor.contains(container)) {
            codec = info.codec;
            return true;
        }
    }
    return false;
}

bool CodecFitsContainer(FrameCodec codec, const QString& container)
{
    return FrameCodecInfoOf(codec).containers.contains(container);
}

QString FrameContainersText()
{
    QStringList containers;
    for (const FrameCodecInfo& codec : FrameCodecs())
        for (const QString& container : codec.containers)
            if (!containers.contains(container))
                containers.append(container);
    QString text;
    for (const QString& container : containers) {
        QStringList names;
        for (const FrameCodecInfo& codec : FrameCodecs()) {
            if (!codec.containers.contains(container))
                continue;
            names.append(QLatin1String(codec.name)
                         + (codec.defaultFor.contains(container) ? QStringLiteral(" (default)") : QString()));
        }
        text += QStringLiteral("%1: %2\n").arg(container.isEmpty() ? QStringLiteral("folder") : QStringLiteral(".") + container,
                                               names.join(QStringLiteral(", ")));
    }
    return text;
}

void CFrameEncoder::PacketDeleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

struct CFrameEncoder::Impl
{
    FrameCodec codec{};
    FrameLayer layer{};
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* borrowed = nullptr;   // the renderer's own pixels, where the codec takes them
    SwsContext* scaler = nullptr;  // ProRes colour: RGB to Y'CbCr
    bool premultiplied = false;
    std::vector<uint32_t> straightRow;  // one row unfolded, while it is in the cache
    CPicture straight;                  // a whole picture unfolded, for the scaler
    Packing packing = Packing::kNone;

    ~Impl()
    {
        sws_freeContext(scaler);
        av_frame_free(&borrowed);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }

    void Convert(const CPicture& picture)
    {
        const int width = picture.width;
        // Keys read only the alpha, which premultiplying leaves alone.
        const bool unfold = premultiplied && layer != FrameLayer::kKey;
        if (packing != Packing::kNone) {
            straightRow.resize(static_cast<size_t>(width));
            for (int y = 0; y < picture.height; ++y) {
                const uint32_t* row = picture.Row(y);
                if (unfold) {
                    UnfoldPremultiplied(row, straightRow.data(), straightRow.size());
                    row = straightRow.data();
                }
                PackRow(row, width, packing, frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0]);
            }
            return;
        }
        if (layer == FrameLayer::kKey) {
            // Y' from the alpha in studio range (64..940), no colour.
            for (int y = 0; y < picture.height; ++y) {
                const uint8_t* from = reinterpret_cast<const uint8_t*>(picture.Row(y));
                auto* luma = reinterpret_cast<uint16_t*>(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0]);
                auto* cb = reinterpret_cast<uint16_t*>(frame->data[1] + static_cast<ptrdiff_t>(y) * frame->linesize[1]);
                auto* cr = reinterpret_cast<uint16_t*>(frame->data[2] + static_cast<ptrdiff_t>(y) * frame->linesize[2]);
                for (int x = 0; x < width; ++x) {
                    luma[x] = static_cast<uint16_t>(64 + (from[4 * x + 3] * 876 + 127) / 255);
                    cb[x] = cr[x] = 512;
                }
            }
            return;
        }
        const CPicture* colour = &picture;
        if (unfold) {
            straight.Resize(picture.width, picture.height);
            UnfoldPremultiplied(picture.pixels.data(), straight.pixels.data(), picture.pixels.size());
            colour = &straight;
        }
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(colour->Row(0))};
        const int stride[1] = {width * 4};
        sws_scale(scaler, source, stride, 0, picture.height, frame->data, frame->linesize);
    }
};

CFrameEncoder::CFrameEncoder() = default;
CFrameEncoder::~CFrameEncoder() = default;

bool CFrameEncoder::Open(const Settings& settings)
{
    const auto [codec, layer, width, height, rateNumerator, rateDenominator, premultiplied] = settings.format;
    const int threads = settings.threads;
    impl_.reset();
    error_.clear();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || rateNumerator <= 0 || rateDenominator <= 0) {
        error_ = QStringLiteral("video size or rate out of range");
        return false;
    }
    const AVCodec* encoder = codec == FrameCodec::kProRes4444 ? avcodec_find_encoder_by_name("prores_ks")
                                                               : avcodec_find_encoder(CodecId(codec));
    if (!encoder) {
        error_ = QStringLiteral("this FFmpeg has no %1 encoder").arg(QLatin1String(FrameCodecInfoOf(codec).name));
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->codec = codec;
    impl->layer = layer;
    impl->context = avcodec_alloc_context3(encoder);
    impl->frame = av_frame_alloc();
    impl->borrowed = av_frame_alloc();
    if (!impl->context || !impl->frame || !impl->borrowed) {
        error_ = QStringLiteral("out of memory");
        return false;
    }
    AVCodecContext* c = impl->context;
    const AVPixelFormat format = PixelFormat(codec, layer);
    c->width = width;
    c->height = height;
    c->pix_fmt = format;
    c->time_base = AVRational{rateDenominator, rateNumerator};
    c->framerate = AVRational{rateNumerator, rateDenominator};
    c->gop_size = 1;  // every frame stands alone: editors cut anywhere
    c->thread_count = 1;
    if (settings.globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codec == FrameCodec::kFfv1) {
        av_opt_set_int(c->priv_data, "slices", kFfv1Slices, 0);
        c->thread_count = threads > 1 ? kFfv1Slices : 1;
        c->thread_type = FF_THREAD_SLICE;
    }
    if (codec == FrameCodec::kProRes4444) {
        av_opt_set(c->priv_data, "profile", "4444", 0);
        // Editing programs of the platform the codec comes from read the
        // files of their own vendor without asking.
        av_opt_set(c->priv_data, "vendor", "apl0", 0);
        c->color_range = AVCOL_RANGE_MPEG;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
    }
    int result = avcodec_open2(c, encoder, nullptr);
    if (result < 0) {
        error_ = QStringLiteral("cannot start the %1 encoder: %2")
                     .arg(QLatin1String(FrameCodecInfoOf(codec).name), AvErrorText(result));
        return false;
    }
    impl->frame->format = format;
    impl->frame->width = width;
    impl->frame->height = height;
    // ProRes frames carry their colour description in their own header.
    impl->frame->color_range = c->color_range;
    impl->frame->color_primaries = c->color_primaries;
    impl->frame->color_trc = c->color_trc;
    impl->frame->colorspace = c->colorspace;
    result = av_frame_get_buffer(impl->frame, 0);
    if (result < 0) {
        error_ = AvErrorText(result);
        return false;
    }
    impl->packing = PackingOf(format, layer);
    impl->premultiplied = premultiplied;
    if (impl->packing == Packing::kNone && layer != FrameLayer::kKey) {
        impl->scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, format, SWS_POINT, nullptr,
                                      nullptr, nullptr);
        if (!impl->scaler) {
            error_ = QStringLiteral("no conversion to %1").arg(QLatin1String(av_get_pix_fmt_name(format)));
            return false;
        }
        // BT.709 from full-range RGB to studio-range Y'CbCr, as HD video is.
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(impl->scaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    }
    impl_ = std::move(impl);
    return true;
}

namespace {

void ReleaseSharedPicture(void* opaque, uint8_t*)
{
    delete static_cast<std::shared_ptr<const CPicture>*>(opaque);
}

}  // namespace

bool CFrameEncoder::Encode(const std::shared_ptr<const CPicture>& shared, int64_t index, std::vector<Packet>& packets)
{
    const CPicture& picture = *shared;
    if (!impl_) {
        error_ = QStringLiteral("no encoder is open");
        return false;
    }
    Impl& d = *impl_;
    if (picture.width != d.context->width || picture.height != d.context->height) {
        error_ = QStringLiteral("frame of %1 x %2 in a video of %3 x %4")
                     .arg(picture.width)
                     .arg(picture.height)
                     .arg(d.context->width)
                     .arg(d.context->height);
        return false;
    }
    int result = 0;
    AVFrame* input = d.frame;
    if (d.packing == Packing::kCopy && !(d.premultiplied && d.layer != FrameLayer::kKey)) {
        // The codec takes the renderer's pixels as they are: lent to it,
        // not copied, for as long as it holds the frame.
        input = d.borrowed;
        av_frame_unref(input);
        av_frame_copy_props(input, d.frame);
        input->format = d.frame->format;
        input->width = picture.width;
        input->height = picture.height;
        auto* owner = new std::shared_ptr<const CPicture>(shared);
        const auto size = static_cast<size_t>(picture.pixels.size() * 4);
        auto* pixels = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(picture.pixels.data()));
        input->buf[0] = av_buffer_create(pixels, size, ReleaseSharedPicture, owner, AV_BUFFER_FLAG_READONLY);
        if (!input->buf[0]) {
            delete owner;
            error_ = QStringLiteral("out of memory");
            return false;
        }
        input->data[0] = pixels;
        input->linesize[0] = picture.width * 4;
    } else {
        result = av_frame_make_writable(d.frame);
        if (result < 0) {
            error_ = AvErrorText(result);
            return false;
        }
        d.Convert(picture);
    }
    input->pts = index;
    result = avcodec_send_frame(d.context, input);
    if (input != d.frame)
        av_frame_unref(input);
    if (result < 0) {
        error_ = QStringLiteral("cannot encode frame %1: %2").arg(index).arg(AvErrorText(result));
        return false;
    }
    return Drain(packets);
}

bool CFrameEncoder::Flush(std::vector<Packet>& packets)
{
    if (!impl_)
        return true;
    const int result = avcodec_send_frame(impl_->context, nullptr);
    if (result < 0 && result != AVERROR_EOF) {
        error_ = AvErrorText(result);
        return false;
    }
    return Drain(packets);
}

bool CFrameEncoder::Drain(std::vector<Packet>& packets)
{
    for (;;) {
        Packet packet(av_packet_alloc());
        if (!packet) {
            error_ = QStringLiteral("out of memory");
            return false;
        }
        const int result = avcodec_receive_packet(impl_->context, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            error_ = QStringLiteral("cannot encode: %1").arg(AvErrorText(result));
            return false;
        }
        packets.push_back(std::move(packet));
    }
}

bool CFrameEncoder::FillStreamParameters(AVCodecParameters* parameters) const
{
    if (!impl_ || avcodec_parameters_from_context(parameters, impl_->context) < 0)
        return false;
    // QuickTime readers see an alpha channel by the sample description's
    // depth of 32.
    if (impl_->layer == FrameLayer::kColourAndAlpha)
        parameters->bits_per_coded_sample = 32;
    return true;
}

int CFrameEncoder::TimeBaseNumerator() const
{
    return impl_ ? impl_->context->time_base.num : 1;
}

int CFrameEncoder::TimeBaseDenominator() const
{
    return impl_ ? impl_->context->time_base.den : 1;
}
