// Movies through FFmpeg. Each stream gets a demuxer of its own over the same file, so the picture and the
// sound read ahead independently without queueing each other's packets. The position follows the
// platform clock while running; the sound goes to a looping mixer buffer kept a little ahead of its play
// cursor.
#include "platform/movie/module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <vector>


namespace {

const PLTMovieHost* Host = nullptr;  // the engine's services, set by the entry point

constexpr uint32_t kAudioBufferMs = 1000;  // the looping sound buffer
constexpr uint32_t kAudioLeadMs = 250;     // how far the written sound runs ahead of the play cursor

// One stream of the file with its own demuxer and decoder.
struct Decoder {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  int index = -1;
  int64_t start = 0;  // the stream's first time, in its time base
  bool drained = false;  // the demuxer is at its end and the decoder has been flushed
  bool ended = false;    // no frame is left

  bool ok() const { return codec != nullptr; }
};

void closeDecoder(Decoder& d) {
  avcodec_free_context(&d.codec);
  avformat_close_input(&d.fmt);
  av_packet_free(&d.packet);
  d = Decoder{};
}

int openDecoder(Decoder& d, const char* path, AVMediaType type) {
  // A movie is one local file: playlists inside it must not reach out to other protocols.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&d.fmt, path, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return 0;
  const AVCodec* codec = nullptr;
  if (avformat_find_stream_info(d.fmt, nullptr) < 0 ||
      (d.index = av_find_best_stream(d.fmt, type, -1, -1, &codec, 0)) < 0 || !codec) {
    closeDecoder(d);
    return 0;
  }
  AVStream* s = d.fmt->streams[d.index];
  for (unsigned i = 0; i < d.fmt->nb_streams; ++i)
    if (int(i) != d.index) d.fmt->streams[i]->discard = AVDISCARD_ALL;
  d.codec = avcodec_alloc_context3(codec);
  d.packet = av_packet_alloc();
  if (!d.codec || !d.packet || avcodec_parameters_to_context(d.codec, s->codecpar) < 0 ||
      avcodec_open2(d.codec, codec, nullptr) < 0) {
    closeDecoder(d);
    return 0;
  }
  d.start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
  return 1;
}

// The next decoded frame into f; 0 at the end of the stream (or on an error that ends it).
int nextFrame(Decoder& d, AVFrame* f) {
  while (!d.ended) {
    int r = avcodec_receive_frame(d.codec, f);
    if (r == 0) return 1;
    if (r != AVERROR(EAGAIN) || d.drained) {
      d.ended = true;
      break;
    }
    r = av_read_frame(d.fmt, d.packet);
    if (r < 0) {
      avcodec_send_packet(d.codec, nullptr);  // flush what the decoder holds
      d.drained = true;
      continue;
    }
    if (d.packet->stream_index == d.index) avcodec_send_packet(d.codec, d.packet);
    av_packet_unref(d.packet);
  }
  return 0;
}

int64_t toMovieTime(const Decoder& d, int64_t t) {
  if (t == AV_NOPTS_VALUE) return 0;
  return av_rescale_q(t - d.start, d.fmt->streams[d.index]->time_base, AVRational{1, int(PLT_MOVIE_SECOND)});
}

void seekDecoder(Decoder& d, int64_t time) {
  if (!d.ok()) return;
  const int64_t ts = d.start + av_rescale_q(time, AVRational{1, int(PLT_MOVIE_SECOND)}, d.fmt->streams[d.index]->time_base);
  if (av_seek_frame(d.fmt, d.index, ts, AVSEEK_FLAG_BACKWARD) < 0)
    av_seek_frame(d.fmt, d.index, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  avcodec_flush_buffers(d.codec);
  d.drained = d.ended = false;
}

}  // namespace

struct PLTMovie {
  Decoder video, audio;
  int64_t duration = 0;

  // The clock: the position at clockMs, moving on with PLTtimeMs while running.
  bool running = false;
  int64_t base = 0;
  uint32_t clockMs = 0;

  // Pictures: the one shown and the next one decoded ahead.
  AVFrame* shown = nullptr;
  AVFrame* ahead = nullptr;
  bool haveShown = false, haveAhead = false, changed = false;
  SwsContext* scaler = nullptr;

  // Sound: 16-bit stereo at the stream's rate into a looping mixer buffer.
  SwrContext* resampler = nullptr;
  AVFrame* samples = nullptr;
  int buffer = -1;
  uint32_t rate = 0, bufferBytes = 0;
  uint64_t written = 0, played = 0;  // bytes since the buffer was last restarted
  uint32_t lastCursor = 0;
  int32_t volume = 0, balance = 0;

  bool completeSent = false, completePending = false;
};

namespace {

int64_t position(const PLTMovie* m) {
  if (!m->running) return m->base;
  return m->base + int64_t(int32_t(Host->timeMs() - m->clockMs)) * (PLT_MOVIE_SECOND / 1000);
}

void holdClock(PLTMovie* m) {
  m->base = position(m);
  m->running = false;
}

// ---- sound

bool openAudio(PLTMovie* m) {
  AVCodecContext* c = m->audio.codec;
  if (c->sample_rate <= 0 || c->sample_rate > 192000) return false;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout in{};
  // Files that only give a channel count get the usual layout for it.
  if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in, c->ch_layout.nb_channels);
  else if (av_channel_layout_copy(&in, &c->ch_layout) < 0)
    return false;
  const int made = swr_alloc_set_opts2(&m->resampler, &stereo, AV_SAMPLE_FMT_S16, c->sample_rate, &in, c->sample_fmt,
                                       c->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  if (made < 0 || swr_init(m->resampler) < 0) return false;
  m->samples = av_frame_alloc();
  m->rate = uint32_t(c->sample_rate);
  m->bufferBytes = m->rate * 4 * kAudioBufferMs / 1000;
  return m->samples != nullptr;
}

// The mixer buffer, made when first needed (the sound device may open after the movie).
bool ensureBuffer(PLTMovie* m) {
  if (m->buffer >= 0) return true;
  if (!m->resampler) return false;
  m->buffer = Host->audioCreate(PLTAudioFormat{m->rate, 2, 16}, m->bufferBytes);
  if (m->buffer < 0) return false;
  Host->audioSetVolume(m->buffer, m->volume);
  Host->audioSetPan(m->buffer, m->balance);
  m->written = m->played = 0;
  m->lastCursor = 0;
  return true;
}

void restartAudio(PLTMovie* m) {
  if (m->buffer < 0) return;
  Host->audioStop(m->buffer);
  std::vector<uint8_t> silence(m->bufferBytes, 0);
  Host->audioWrite(m->buffer, 0, silence.data(), m->bufferBytes);
  Host->audioSetPosition(m->buffer, 0);
  m->written = m->played = 0;
  m->lastCursor = 0;
  if (m->resampler) swr_init(m->resampler);
}

void writeAudio(PLTMovie* m, const uint8_t* data, uint32_t bytes) {
  while (bytes > 0) {
    const uint32_t at = uint32_t(m->written % m->bufferBytes);
    const uint32_t n = std::min(bytes, m->bufferBytes - at);
    Host->audioWrite(m->buffer, at, data, n);
    m->written += n;
    data += n;
    bytes -= n;
  }
}

// Keeps the written sound kAudioLeadMs ahead of what the mixer has played; silence after the end.
void feedAudio(PLTMovie* m) {
  if (!m->audio.ok() || !ensureBuffer(m)) return;
  uint32_t cursor = 0;
  Host->audioGetStatus(m->buffer, &cursor, nullptr);
  m->played += (cursor + m->bufferBytes - m->lastCursor) % m->bufferBytes;
  m->lastCursor = cursor;
  if (m->played > m->written) m->written = m->played;  // the mixer ran past what was written
  const uint64_t lead = uint64_t(m->rate) * 4 * kAudioLeadMs / 1000;
  std::vector<uint8_t> pcm;
  while (m->written < m->played + lead) {
    if (!nextFrame(m->audio, m->samples)) {
      std::vector<uint8_t> silence(size_t(m->played + lead - m->written), 0);
      writeAudio(m, silence.data(), uint32_t(silence.size()));
      break;
    }
    const int room = swr_get_out_samples(m->resampler, m->samples->nb_samples);
    if (room <= 0) continue;
    pcm.resize(size_t(room) * 4);
    uint8_t* out = pcm.data();
    const int got = swr_convert(m->resampler, &out, room, const_cast<const uint8_t**>(m->samples->extended_data),
                                m->samples->nb_samples);
    av_frame_unref(m->samples);
    if (got > 0) writeAudio(m, pcm.data(), uint32_t(got) * 4);
  }
}

// ---- pictures

// Moves the shown picture up to the one due at the position; the first picture shows at once.
void advanceVideo(PLTMovie* m) {
  if (!m->video.ok()) return;
  const int64_t now = position(m);
  for (;;) {
    if (!m->haveAhead) {
      av_frame_unref(m->ahead);
      if (!nextFrame(m->video, m->ahead)) return;
      m->haveAhead = true;
    }
    if (m->haveShown && toMovieTime(m->video, m->ahead->best_effort_timestamp) > now) return;
    std::swap(m->shown, m->ahead);
    m->haveShown = m->changed = true;
    m->haveAhead = false;
  }
}

void MovieClose(PLTMovie* m);
int MovieSeek(PLTMovie* m, int64_t time);

PLTMovie* MovieOpen(const char* path) {
  av_log_set_level(AV_LOG_QUIET);
  if (!path) return nullptr;
  PLTMovie* m = new PLTMovie;
  openDecoder(m->video, path, AVMEDIA_TYPE_VIDEO);
  openDecoder(m->audio, path, AVMEDIA_TYPE_AUDIO);
  m->shown = av_frame_alloc();
  m->ahead = av_frame_alloc();
  if (m->audio.ok() && !openAudio(m)) closeDecoder(m->audio);
  if ((!m->video.ok() && !m->audio.ok()) || !m->shown || !m->ahead) {
    std::fprintf(stderr, "MovieOpen : no playable stream in %s\n", path);
    MovieClose(m);
    return nullptr;
  }
  for (Decoder* d : {&m->video, &m->audio}) {
    if (!d->ok()) continue;
    const AVStream* s = d->fmt->streams[d->index];
    int64_t length = s->duration != AV_NOPTS_VALUE ? toMovieTime(*d, d->start + s->duration) : 0;
    if (length <= 0 && d->fmt->duration > 0) length = d->fmt->duration * (PLT_MOVIE_SECOND / AV_TIME_BASE);
    m->duration = std::max(m->duration, length);
  }
  return m;
}

void MovieClose(PLTMovie* m) {
  if (!m) return;
  if (m->buffer >= 0) Host->audioRelease(m->buffer);
  closeDecoder(m->video);
  closeDecoder(m->audio);
  av_frame_free(&m->shown);
  av_frame_free(&m->ahead);
  av_frame_free(&m->samples);
  swr_free(&m->resampler);
  sws_freeContext(m->scaler);
  delete m;
}

int MovieVideoSize(PLTMovie* m, int32_t* width, int32_t* height) {
  if (!m || !m->video.ok() || m->video.codec->width <= 0 || m->video.codec->height <= 0) return 0;
  if (width) *width = m->video.codec->width;
  if (height) *height = m->video.codec->height;
  return 1;
}

int64_t MovieDuration(PLTMovie* m) { return m ? m->duration : 0; }

int MovieRun(PLTMovie* m) {
  if (!m) return 0;
  if (!m->running) {
    m->clockMs = Host->timeMs();
    m->running = true;
  }
  feedAudio(m);
  if (m->buffer >= 0) Host->audioPlay(m->buffer, 1);
  return 1;
}

int MoviePause(PLTMovie* m) {
  if (!m) return 0;
  holdClock(m);
  if (m->buffer >= 0) Host->audioStop(m->buffer);
  return 1;
}

int MovieStop(PLTMovie* m) {
  if (!m) return 0;
  holdClock(m);
  MovieSeek(m, m->base);
  return 1;
}

int MovieSeek(PLTMovie* m, int64_t time) {
  if (!m) return 0;
  time = std::clamp<int64_t>(time, 0, std::max<int64_t>(m->duration, 0));
  seekDecoder(m->video, time);
  seekDecoder(m->audio, time);
  m->base = time;
  m->clockMs = Host->timeMs();
  m->haveAhead = false;
  m->completeSent = m->completePending = false;
  const bool wasPlaying = m->running && m->buffer >= 0;
  restartAudio(m);
  // Pictures before the new position are passed over; the one due there shows next.
  m->haveShown = false;
  advanceVideo(m);
  if (m->running) feedAudio(m);
  if (wasPlaying) Host->audioPlay(m->buffer, 1);
  return 1;
}

int64_t MoviePosition(PLTMovie* m) { return m ? position(m) : 0; }

int MovieSetAudio(PLTMovie* m, int32_t volume, int32_t balance) {
  if (!m) return 0;
  m->volume = std::clamp(volume, -10000, 0);
  m->balance = std::clamp(balance, -10000, 10000);
  if (m->buffer >= 0) {
    Host->audioSetVolume(m->buffer, m->volume);
    Host->audioSetPan(m->buffer, m->balance);
  }
  return 1;
}

int MovieUpdate(PLTMovie* m) {
  if (!m) return 0;
  advanceVideo(m);
  if (m->running) feedAudio(m);
  // The sound's end follows the clock (the mixer may lag behind it); without a known length it is where
  // its decoder ran out, and without a sound device there is no sound to wait for.
  const bool videoDone = !m->video.ok() || (m->video.ended && !m->haveAhead);
  const bool audioDone = m->duration > 0 || !m->audio.ok() || m->audio.ended || m->buffer < 0;
  if (!m->completeSent && videoDone && audioDone && position(m) >= m->duration)
    m->completeSent = m->completePending = true;
  const int changed = m->changed ? 1 : 0;
  m->changed = false;
  return changed;
}

int MovieFrame(PLTMovie* m, uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) {
  if (!m || !m->haveShown || !pixels || width <= 0 || height <= 0) return 0;
  const AVFrame* f = m->shown;
  m->scaler = sws_getCachedContext(m->scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                   AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!m->scaler) return 0;
  uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
  int pitches[4] = {pitch, 0, 0, 0};
  if (sws_scale(m->scaler, f->data, f->linesize, 0, f->height, planes, pitches) <= 0) return 0;
  for (int32_t y = 0; y < height; ++y)  // the engine's pixels keep their fourth byte 0
    for (int32_t x = 0; x < width; ++x) pixels[y * pitch + x * 4 + 3] = 0;
  return 1;
}

int MovieGetEvent(PLTMovie* m, int32_t* code) {
  if (!m || !m->completePending) return 0;
  m->completePending = false;
  if (code) *code = PLT_MOVIE_EV_COMPLETE;
  return 1;
}

const PLTMovieOps Ops = {MovieOpen, MovieClose,    MovieVideoSize, MovieDuration, MovieRun,
                         MoviePause, MovieStop,     MovieSeek,      MoviePosition, MovieSetAudio,
                         MovieUpdate, MovieFrame,   MovieGetEvent};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PLTMovieOps* PLTmovieModule(const PLTMovieHost* host) {
  if (!host || host->abi != PLT_MOVIE_ABI) return nullptr;
  Host = host;
  return &Ops;
}
