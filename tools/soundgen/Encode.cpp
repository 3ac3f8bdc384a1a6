/*
 * Turns float samples into complete file images in memory, then hands them to WriteAll, which puts
 * them on disk under a temporary name and renames it. The WAV path lays out its header by hand;
 * the Vorbis path feeds libvorbis in chunks and collects the Ogg pages it yields. Nothing touches
 * the disk until encoding has finished.
 */
#include "Encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>

namespace soundgen {
namespace {

// Clamping comes first so loud samples saturate instead of overflowing. The scale is symmetric: 1
// gives 32767 and -1 gives -32767.
int16_t ToPcm(float v) {
  const float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lround(s));
}

// Low byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 34 12.
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteAll(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  // Written beside and renamed, so an interrupted build never leaves half a clip behind.
  const auto tmp = std::filesystem::path(path.string() + ".tmp");
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      if (error) *error = "cannot write " + tmp.string();
      return false;
    }
  }
  // The inner block has ended by now, so the stream is flushed and closed before the rename.
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot rename " + tmp.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Buffer& mono, int rate, std::string* error) {
  const auto dataBytes = static_cast<uint32_t>(mono.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 100 samples give 200 data bytes, 236 here and
  // a 244-byte file.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate * 2));
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float v : mono) Put16(out, static_cast<uint16_t>(ToPcm(v)));
  return WriteAll(path, out, error);
}

bool WriteOggVorbis(const std::filesystem::path& path, const Stereo& s, int rate, float quality,
                    std::string* error) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    if (error) *error = "vorbis encoder refused the settings";
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "tollivar soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x54424E47);  // fixed serial: same input, same bytes

  std::string out;
  // Forced, it also emits a partly filled page; otherwise pages leave once libogg considers them
  // full.
  auto flushPages = [&](bool force) {
    ogg_page og;
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
      out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    }
  };
  {
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Vorbis requires audio to begin on a fresh page, so the three header packets are flushed out
    // first.
    flushPages(true);
  }

  const size_t n = s.size();
  const size_t chunk = 4096;
  size_t pos = 0;
  bool eos = false;
  bool ended = false;
  while (!eos) {
    if (pos < n) {
      const size_t m = std::min(chunk, n - pos);
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(m));
      std::copy(s.l.begin() + static_cast<std::ptrdiff_t>(pos),
                s.l.begin() + static_cast<std::ptrdiff_t>(pos + m), buf[0]);
      std::copy(s.r.begin() + static_cast<std::ptrdiff_t>(pos),
                s.r.begin() + static_cast<std::ptrdiff_t>(pos + m), buf[1]);
      vorbis_analysis_wrote(&vd, static_cast<int>(m));
      pos += m;
    } else if (!ended) {
      // Writing zero samples marks the end of input. It's done once, and straight away for an
      // empty clip; the encoder then drains until a packet carries the end flag.
      vorbis_analysis_wrote(&vd, 0);
      ended = true;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flushPages(false);
        if (op.e_o_s) eos = true;
      }
    }
  }
  flushPages(true);

  // Teardown runs in reverse, because the block refers to the DSP state and that to vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteAll(path, out, error);
}

}  // namespace soundgen
