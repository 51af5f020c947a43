/*
 * Turns RGBA pictures into JPEG-compressed frames of an AVI file. Each picture is converted to YUV
 * by the scaler into one reused frame, sent to the encoder, and the packets that come back are
 * written to the file. The output context doubles as the open flag, so a failed open must release
 * everything. Closing has to drain the encoder before the trailer is written.
 */
#include "platform/movie/MovieFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace Platform {

namespace {

// Motion JPEG quality: the quantiser scale of every frame (2 is near lossless, 31 worst).
constexpr int kQuantiser = 3;

}  // namespace

MovieFile::~MovieFile() { close(); }

bool MovieFile::fail(const char* step, int code) {
  char reason[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, reason, sizeof(reason));
  // For example "avio_open failed (No such file or directory).".
  m_Error = std::string(step) + " failed (" + reason + ").";
  return false;
}

bool MovieFile::open(const char* fileName, int width, int height, int framesPerSecond) {
  close();
  m_Width = width;
  m_Height = height;
  m_NextPts = 0;
  // The steps run in a lambda so that every failure leaves through the one release() below.
  // close() would not do there: it would drain an encoder and write a trailer that may never have
  // been started.
  const bool opened = [&] {
    int code = avformat_alloc_output_context2(&m_Output, nullptr, "avi", fileName);
    if (code < 0) return fail("avformat_alloc_output_context2", code);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (codec == nullptr) return fail("avcodec_find_encoder", AVERROR_ENCODER_NOT_FOUND);
    m_Stream = avformat_new_stream(m_Output, nullptr);
    m_Encoder = avcodec_alloc_context3(codec);
    m_Frame = av_frame_alloc();
    m_Packet = av_packet_alloc();
    if (m_Stream == nullptr || m_Encoder == nullptr || m_Frame == nullptr || m_Packet == nullptr) {
      return fail("allocation", AVERROR(ENOMEM));
    }

    // One frame per tick of 1 / framesPerSecond: the file's rate.
    m_Encoder->width = width;
    m_Encoder->height = height;
    m_Encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    m_Encoder->time_base = AVRational{1, framesPerSecond};
    m_Encoder->framerate = AVRational{framesPerSecond, 1};
    m_Encoder->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is given in lambda units, 118 per quantiser step: 3 * 118 = 354. It takes effect
    // only with the QSCALE flag.
    m_Encoder->global_quality = FF_QP2LAMBDA * kQuantiser;
    if (m_Output->oformat->flags & AVFMT_GLOBALHEADER) {
      m_Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    code = avcodec_open2(m_Encoder, codec, nullptr);
    if (code < 0) return fail("avcodec_open2", code);
    // Copied after avcodec_open2, so that the stream also gets what the encoder set while opening.
    code = avcodec_parameters_from_context(m_Stream->codecpar, m_Encoder);
    if (code < 0) return fail("avcodec_parameters_from_context", code);
    // Only a request: avformat_write_header may choose another time base, which is why encode()
    // rescales the packets.
    m_Stream->time_base = m_Encoder->time_base;
    m_Stream->avg_frame_rate = m_Encoder->framerate;

    m_Frame->format = m_Encoder->pix_fmt;
    m_Frame->width = width;
    m_Frame->height = height;
    code = av_frame_get_buffer(m_Frame, 0);
    if (code < 0) return fail("av_frame_get_buffer", code);
    // The planes of YUV 4:2:0 at full range are those of the JPEG format the encoder takes.
    m_Scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (m_Scaler == nullptr) return fail("sws_getContext", AVERROR(EINVAL));
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // Both sides are full range (the 1s), so black and white stay 0 and 255 instead of 16 and 235.
    // Brightness is 0; contrast and saturation are 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(m_Scaler, coefficients, 1, coefficients, 1, 0, 1 << 16, 1 << 16);

    code = avio_open(&m_Output->pb, fileName, AVIO_FLAG_WRITE);
    if (code < 0) return fail("avio_open", code);
    code = avformat_write_header(m_Output, nullptr);
    if (code < 0) return fail("avformat_write_header", code);
    return true;
  }();
  if (!opened) release();
  return opened;
}

bool MovieFile::encode(AVFrame* frame) {
  int code = avcodec_send_frame(m_Encoder, frame);
  if (code < 0) return fail("avcodec_send_frame", code);
  for (;;) {
    code = avcodec_receive_packet(m_Encoder, m_Packet);
    // EAGAIN means the encoder wants another frame, EOF that it is drained; both end the loop
    // successfully.
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return fail("avcodec_receive_packet", code);
    av_packet_rescale_ts(m_Packet, m_Encoder->time_base, m_Stream->time_base);
    m_Packet->stream_index = m_Stream->index;
    // Takes over the packet's data and leaves m_Packet blank for the next round.
    code = av_interleaved_write_frame(m_Output, m_Packet);
    if (code < 0) return fail("av_interleaved_write_frame", code);
  }
}

bool MovieFile::writeFrame(const uint8_t* rgba) {
  if (!isOpen()) return fail("writeFrame", AVERROR(EINVAL));
  // The encoder may still hold a reference to the previous picture's buffer; this gives the frame
  // a buffer of its own before it is overwritten.
  int code = av_frame_make_writable(m_Frame);
  if (code < 0) return fail("av_frame_make_writable", code);
  // The last row first, stepping backwards: the movie's rows go top first.
  const int stride = m_Width * 4;
  // For 4 x 3 pixels the stride is 16: reading starts at byte 32, then goes to 16 and 0.
  const uint8_t* source[1] = {rgba + size_t(stride) * size_t(m_Height - 1)};
  const int sourceStride[1] = {-stride};
  sws_scale(m_Scaler, source, sourceStride, 0, m_Height, m_Frame->data, m_Frame->linesize);
  // Counted in ticks of the encoder's time base: at 25 frames per second, frame 50 is shown at 2
  // s.
  m_Frame->pts = m_NextPts++;
  return encode(m_Frame);
}

bool MovieFile::close() {
  if (!isOpen()) return true;
  bool finished = encode(nullptr);
  const int code = av_write_trailer(m_Output);
  // The trailer is attempted even after a failed drain, but the earlier error is the one kept.
  if (finished && code < 0) finished = fail("av_write_trailer", code);
  release();
  return finished;
}

void MovieFile::release() {
  // The handle is closed first, as the pointer to it lives in the output context. Freeing that
  // context also frees the stream, so m_Stream is only cleared. Members still null after a partial
  // open are accepted by these calls.
  if (m_Output != nullptr && m_Output->pb != nullptr) avio_closep(&m_Output->pb);
  avformat_free_context(m_Output);
  m_Output = nullptr;
  m_Stream = nullptr;
  avcodec_free_context(&m_Encoder);
  av_frame_free(&m_Frame);
  av_packet_free(&m_Packet);
  sws_freeContext(m_Scaler);
  m_Scaler = nullptr;
}

}  // namespace Platform
