#pragma once
// A small AVI writer for the stand-in encoders and the tests: a few frames
// of uncompressed 24-bit video, written as the encoder writes them. A
// finished file has an index (`idx1`, and for an OpenDML file of several
// RIFF blocks the super index `indx` over a standard index `ix00` in each
// block); an unfinished one keeps what a writer puts there first and fills
// in only when it closes the file: the RIFF size 0, the first `movi` size
// 0x7FFFFFFF, each `AVIX` block's size and its `movi` size 0x7F000000, the
// frame counts 0, the super index a `JUNK` block, and no index.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zantor::tools {

struct AviOptions {
  int frames = 3;
  /// 1: an AVI 1.0 file; more: an OpenDML file of that many RIFF blocks,
  /// the frames shared out among them.
  int riff_blocks = 1;
  bool finished = true;
  int width = 8;
  int height = 8;
  /// Bytes kept in a `JUNK` block after the header list, which readers
  /// pass over: the stand-ins put their input's bytes there, so a test can
  /// tell which input an output came from.
  std::string note;
};

namespace avi_detail {

inline void Put32(std::string& out, uint32_t value) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>(value >> (8 * k));
}
inline void Put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value);
  out += static_cast<char>(value >> 8);
}
inline void Put64(std::string& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}
inline void Set32(std::string& out, size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<char>(value >> (8 * k));
}

// Starts a block; returns where its size goes.
inline size_t Begin(std::string& out, const char* code) {
  out.append(code, 4);
  const size_t size_at = out.size();
  Put32(out, 0);
  return size_at;
}
inline size_t BeginList(std::string& out, const char* code, const char* type) {
  const size_t size_at = Begin(out, code);
  out.append(type, 4);
  return size_at;
}
// Ends the block whose size goes at `size_at`: its real size, or
// `placeholder` for a writer that never got there.
inline void End(std::string& out, size_t size_at, bool finished,
                uint32_t placeholder) {
  const uint32_t size = static_cast<uint32_t>(out.size() - size_at - 4);
  if (size & 1) out += '\0';
  Set32(out, size_at, finished ? size : placeholder);
}

}  // namespace avi_detail

/// The bytes of an AVI file as `options` describe it.
inline std::string AviFileBytes(const AviOptions& options) {
  using namespace avi_detail;
  const uint32_t frame_bytes =
      static_cast<uint32_t>(options.width * options.height * 3);
  const bool opendml = options.riff_blocks > 1;
  const bool done = options.finished;
  const uint32_t frames = static_cast<uint32_t>(options.frames);
  const int blocks = options.riff_blocks;
  // Frames per RIFF block; the last takes what is left.
  const uint32_t per_block = (frames + blocks - 1) / blocks;

  std::string out;
  const size_t riff = BeginList(out, "RIFF", "AVI ");
  const size_t hdrl = BeginList(out, "LIST", "hdrl");
  const size_t avih = Begin(out, "avih");
  Put32(out, 40000);  // microseconds a frame: 25 frames a second
  Put32(out, frame_bytes * 25);
  Put32(out, 0);
  Put32(out, 0x10);  // AVIF_HASINDEX
  Put32(out, done ? (opendml ? per_block : frames) : 0);
  Put32(out, 0);
  Put32(out, 1);  // streams
  Put32(out, frame_bytes);
  Put32(out, static_cast<uint32_t>(options.width));
  Put32(out, static_cast<uint32_t>(options.height));
  for (int k = 0; k < 4; ++k) Put32(out, 0);
  End(out, avih, true, 0);

  const size_t strl = BeginList(out, "LIST", "strl");
  const size_t strh = Begin(out, "strh");
  out += "vidsDIB ";
  Put32(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 0);
  Put32(out, 1);   // scale
  Put32(out, 25);  // rate
  Put32(out, 0);
  Put32(out, done ? frames : 0);
  Put32(out, frame_bytes);
  Put32(out, 0xFFFFFFFF);
  Put32(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(options.width));
  Put16(out, static_cast<uint16_t>(options.height));
  End(out, strh, true, 0);
  const size_t strf = Begin(out, "strf");
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(options.width));
  Put32(out, static_cast<uint32_t>(options.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, frame_bytes);
  for (int k = 0; k < 4; ++k) Put32(out, 0);
  End(out, strf, true, 0);
  // The super index: room for an entry per RIFF block, filled at the end.
  size_t indx_entries = 0;
  if (opendml) {
    out += done ? "indx" : "JUNK";
    Put32(out, static_cast<uint32_t>(24 + 16 * blocks));
    Put16(out, 4);
    out += '\0';
    out += '\0';  // AVI_INDEX_OF_INDEXES
    Put32(out, done ? static_cast<uint32_t>(blocks) : 0);
    out += "00dc";
    for (int k = 0; k < 3; ++k) Put32(out, 0);
    indx_entries = out.size();
    out.append(static_cast<size_t>(16 * blocks), '\0');
  }
  End(out, strl, true, 0);
  if (opendml) {
    const size_t odml = BeginList(out, "LIST", "odml");
    const size_t dmlh = Begin(out, "dmlh");
    Put32(out, done ? frames : 0);
    out.append(244, '\0');
    End(out, dmlh, true, 0);
    End(out, odml, true, 0);
  }
  End(out, hdrl, true, 0);
  if (!options.note.empty()) {
    const size_t junk = Begin(out, "JUNK");
    out += options.note;
    End(out, junk, true, 0);
  }

  struct Entry {
    uint32_t offset;  // of the chunk's header from the 'movi' code
    uint64_t data;    // of its data in the file
  };
  std::vector<Entry> first_block;
  uint32_t frame = 0;
  for (int block = 0; block < blocks; ++block) {
    const bool first = block == 0;
    const size_t riff_x = first ? riff : BeginList(out, "RIFF", "AVIX");
    const size_t movi = BeginList(out, "LIST", "movi");
    const size_t movi_code = movi + 4;
    std::vector<uint64_t> data_at;
    const uint32_t last =
        block + 1 == blocks ? frames : std::min(frames, frame + per_block);
    for (; frame < last; ++frame) {
      const size_t chunk = Begin(out, "00dc");
      data_at.push_back(out.size());
      if (first) {
        first_block.push_back(
            Entry{static_cast<uint32_t>(chunk - 4 - movi_code), out.size()});
      }
      out.append(frame_bytes, static_cast<char>(0x20 + 0x30 * (frame % 4)));
      End(out, chunk, true, 0);
    }
    if (opendml && done) {
      const size_t ix_start = out.size();
      const size_t ix = Begin(out, "ix00");
      Put16(out, 2);
      out += '\0';
      out += '\1';  // AVI_INDEX_OF_CHUNKS
      Put32(out, static_cast<uint32_t>(data_at.size()));
      out += "00dc";
      Put64(out, 0);  // base offset: the entries hold file offsets
      Put32(out, 0);
      for (uint64_t at : data_at) {
        Put32(out, static_cast<uint32_t>(at));
        Put32(out, frame_bytes);
      }
      End(out, ix, true, 0);
      const size_t entry = indx_entries + 16 * static_cast<size_t>(block);
      std::string bytes;
      Put64(bytes, ix_start);
      Put32(bytes, static_cast<uint32_t>(out.size() - ix_start));
      Put32(bytes, static_cast<uint32_t>(data_at.size()));
      out.replace(entry, 16, bytes);
    }
    End(out, movi, done, first ? 0x7FFFFFFF : 0x7F000000);
    if (first && done) {
      const size_t idx1 = Begin(out, "idx1");
      for (const Entry& e : first_block) {
        out += "00dc";
        Put32(out, 0x10);  // AVIIF_KEYFRAME
        Put32(out, e.offset);
        Put32(out, frame_bytes);
      }
      End(out, idx1, true, 0);
    }
    End(out, riff_x, done, first ? 0 : 0x7F000000);
  }
  return out;
}

/// What a stand-in encoder writes for a job whose input holds `input`: three
/// frames, finished or not, with the input's bytes as the note.
inline std::string StandInAvi(const std::string& input, bool finished = true) {
  AviOptions options;
  options.finished = finished;
  options.note = input;
  return AviFileBytes(options);
}

}  // namespace zantor::tools
