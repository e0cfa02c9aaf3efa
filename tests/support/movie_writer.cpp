/*
 * Writes small AVI test movies through FFmpeg, with an MPEG-4 picture, mono PCM sound or both.
 * MVWwrite opens the wanted encoders and the file, feeds one picture and one block of sound per
 * frame, flushes the encoders and then writes the trailer. MVWcolour defines the picture as a pure
 * function of frame and position, so a test can compute what a decoded pixel should be near.
 * MVWbytes does the same through a temporary file.
 */
#include "support/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// ctx is freed by MVWwrite, also when openEncoder fails halfway; stream belongs to the format
// context. A null ctx means that the movie has no such track.
struct Encoder {
  AVCodecContext* ctx = nullptr;
  AVStream* stream = nullptr;
};

bool openEncoder(Encoder& e, AVFormatContext* oc, AVCodecID id, void (*setup)(AVCodecContext*, const MovieSpec&),
                 const MovieSpec& spec) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec || !(e.stream = avformat_new_stream(oc, nullptr)) || !(e.ctx = avcodec_alloc_context3(codec))) return false;
  setup(e.ctx, spec);
  // Must be set before the encoder opens, as it decides where the codec headers go.
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.ctx, codec, nullptr) < 0 || avcodec_parameters_from_context(e.stream->codecpar, e.ctx) < 0)
    return false;
  // Only a request: writing the file header may choose another time base, which is why encode()
  // rescales each packet.
  e.stream->time_base = e.ctx->time_base;
  return true;
}

void setupVideo(AVCodecContext* c, const MovieSpec& s) {
  c->width = s.width;
  c->height = s.height;
  // One tick per picture, so a frame's pts is simply its index.
  c->time_base = AVRational{1, s.fps};
  c->framerate = AVRational{s.fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // Short groups and no B-frames put a key frame at least every second picture and keep packets in
  // display order; the low fixed quantiser keeps colours close to the source.
  c->gop_size = 2;
  c->max_b_frames = 0;
  c->flags |= AV_CODEC_FLAG_QSCALE;
  c->global_quality = FF_QP2LAMBDA * 2;
}

void setupAudio(AVCodecContext* c, const MovieSpec& s) {
  c->sample_rate = s.audioRate;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  c->time_base = AVRational{1, s.audioRate};
}

// Sends a frame (null flushes) and writes every packet that comes out.
bool encode(AVFormatContext* oc, Encoder& e, AVFrame* f) {
  if (avcodec_send_frame(e.ctx, f) < 0) return false;
  AVPacket* p = av_packet_alloc();
  bool ok = true;
  // Stops when the encoder wants more input or is drained. The write takes over the packet's data,
  // so p can be reused.
  while (avcodec_receive_packet(e.ctx, p) == 0) {
    av_packet_rescale_ts(p, e.ctx->time_base, e.stream->time_base);
    p->stream_index = e.stream->index;
    ok = av_interleaved_write_frame(oc, p) >= 0 && ok;
  }
  av_packet_free(&p);
  return ok;
}

void fillPicture(AVFrame* f, const MovieSpec& s, int32_t i) {
  for (int32_t y = 0; y < s.height; ++y)
    for (int32_t x = 0; x < s.width; ++x) {
      const uint32_t c = MVWcolour(s, i, x, y);
      const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
      // Limited-range RGB to YUV: the green 0x20C020 gives 16 + 8.2 + 96.8 + 3.1, so a luma of
      // 124.
      f->data[0][y * f->linesize[0] + x] = uint8_t(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
      // Chroma has half the resolution both ways and is taken from the pixel whose x and y are
      // even.
      if ((x | y) & 1) continue;
      f->data[1][y / 2 * f->linesize[1] + x / 2] = uint8_t(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
      f->data[2][y / 2 * f->linesize[2] + x / 2] = uint8_t(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
    }
}

// The phase comes from the sample's position in the whole movie, so blocks join without a click.
void fillTone(AVFrame* f, const MovieSpec& s, int64_t first) {
  auto* out = reinterpret_cast<int16_t*>(f->data[0]);
  for (int i = 0; i < f->nb_samples; ++i)
    out[i] = int16_t(8000 * std::sin(2 * M_PI * s.toneHz * double(first + i) / s.audioRate));
}

}  // namespace

// Rises evenly from 20 to 220: five frames give 20, 70, 120, 170 and 220. A single frame avoids
// the division by zero.
int32_t MVWgrey(const MovieSpec& spec, int32_t frame) { return spec.frames > 1 ? 20 + frame * 200 / (spec.frames - 1) : 20; }

uint32_t MVWcolour(const MovieSpec& spec, int32_t frame, int32_t x, int32_t y) {
  // The inequality acts as an exclusive or: mirrored swaps left and right in both halves.
  const bool right = (x >= spec.width / 2) != spec.mirrored, bottom = y >= spec.height / 2;
  if (!bottom) return right ? 0x00C02020u : 0x0020C020u;  // top: green left, red right
  if (!right) return 0x002020C0u;                          // bottom left: blue
  const uint32_t g = uint32_t(MVWgrey(spec, frame));
  return g << 16 | g << 8 | g;
}

int MVWwrite(const std::string& path, const MovieSpec& spec) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0) return 0;
  Encoder video, audio;
  bool ok = (!spec.video || openEncoder(video, oc, AV_CODEC_ID_MPEG4, setupVideo, spec)) &&
            (spec.audioRate <= 0 || openEncoder(audio, oc, AV_CODEC_ID_PCM_S16LE, setupAudio, spec)) &&
            avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
  AVFrame* picture = av_frame_alloc();
  AVFrame* tone = av_frame_alloc();
  if (ok && video.ctx) {
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = spec.width;
    picture->height = spec.height;
    ok = av_frame_get_buffer(picture, 0) >= 0;
  }
  // Rounded down to whole samples: 22050 / 15 is 1470. fps must be non-zero even without a
  // picture.
  const int perFrame = spec.audioRate / spec.fps;
  if (ok && audio.ctx) {
    tone->format = AV_SAMPLE_FMT_S16;
    tone->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    tone->sample_rate = spec.audioRate;
    tone->nb_samples = perFrame;
    ok = av_frame_get_buffer(tone, 0) >= 0;
  }
  for (int32_t i = 0; ok && i < spec.frames; ++i) {
    if (video.ctx) {
      // The encoder may still hold the last picture's buffer, so it is copied if shared before
      // being redrawn.
      ok = av_frame_make_writable(picture) >= 0;
      fillPicture(picture, spec, i);
      picture->pts = i;
      ok = ok && encode(oc, video, picture);
    }
    if (audio.ctx && ok) {
      ok = av_frame_make_writable(tone) >= 0;
      fillTone(tone, spec, int64_t(i) * perFrame);
      tone->pts = int64_t(i) * perFrame;
      ok = ok && encode(oc, audio, tone);
    }
  }
  // Packets still held in the encoders must be written before the trailer closes the file.
  if (ok && video.ctx) ok = encode(oc, video, nullptr);
  if (ok && audio.ctx) ok = encode(oc, audio, nullptr);
  if (ok) ok = av_write_trailer(oc) >= 0;
  av_frame_free(&picture);
  av_frame_free(&tone);
  avcodec_free_context(&video.ctx);
  avcodec_free_context(&audio.ctx);
  if (oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok ? 1 : 0;
}

std::vector<uint8_t> MVWbytes(const MovieSpec& spec) {
  char path[] = "/tmp/mivo-movie-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  // mkstemp is used only to reserve a unique name; MVWwrite opens the path itself. The file is
  // removed on success and failure alike, and a failed write returns an empty vector.
  close(fd);
  std::vector<uint8_t> bytes;
  if (MVWwrite(path, spec)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::remove(path);
  return bytes;
}
