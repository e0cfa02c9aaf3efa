/*
 * Turns samples into a complete Ogg Vorbis file held in a byte vector. The three header packets go
 * out first, then the samples pass through the encoder in blocks, and each packet it yields is
 * queued in the Ogg stream and moved to the output as pages. A setup the encoder refuses gives an
 * empty vector.
 */
#include "support/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace {
// Without flush, pages come out as they fill up; with it, a part-filled page is forced out too.
void drain(ogg_stream_state& os, std::vector<uint8_t>& out, bool flush) {
  ogg_page og;
  while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  }
}
}  // namespace

std::vector<uint8_t> TSToggFile(const std::vector<int16_t>& samples, int channels, int rate, float quality) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  ogg_packet h0, h1, h2;
  vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
  ogg_stream_packetin(&os, &h0);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  // The flush ends the header pages here, since Vorbis audio must begin on a fresh page.
  drain(os, out, true);
  const size_t frames = samples.size() / size_t(channels);
  size_t done = 0;
  bool eos = false, ended = false;
  while (!eos) {
    // 2500 frames go in as 1024, 1024 and 452; the next pass gets 0, which tells the encoder that
    // the input has ended.
    size_t n = std::min<size_t>(1024, frames - done);
    if (ended) break;  // the end was marked and every packet came out
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
      ended = true;
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * size_t(channels) + size_t(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        drain(os, out, false);
        if (op.e_o_s) eos = true;
      }
    }
  }
  drain(os, out, true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Channel 0 sounds at 440 Hz and channel 1 at 660 Hz, over a slow swell shared by the channels.
// The amplitudes add up to at most 16000, so the cast to 16 bits cannot overflow.
std::vector<int16_t> TSTtone(uint32_t frames, int channels, int rate) {
  std::vector<int16_t> v(size_t(frames) * size_t(channels));
  for (uint32_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      v[size_t(f) * size_t(channels) + size_t(c)] =
          int16_t(12000 * std::sin(2 * M_PI * (440.0 + 220.0 * c) * f / rate) + 4000 * std::sin(0.001 * f));
  return v;
}
