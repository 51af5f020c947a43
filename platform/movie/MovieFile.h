#pragma once
// A Motion JPEG movie in an AVI file, written frame by frame from RGBA pixels as GL
// reads them, over the system's video libraries. Stands in for the AVI file functions
// and the compressor dialog of the movie recorder.

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace Platform {

class MovieFile {
 public:
  MovieFile() = default;
  MovieFile(const MovieFile&) = delete;
  MovieFile& operator=(const MovieFile&) = delete;
  // Finishes an open movie (as close()), so that it plays.
  ~MovieFile();

  // Creates `fileName` (replacing a file of that name) for frames of width x height
  // (both above 0) declared at `framesPerSecond`. Returns false, with nothing open and
  // error() naming the failed step, when a library step fails.
  bool open(const char* fileName, int width, int height, int framesPerSecond);

  // Encodes one frame: `rgba` holds width x height x 4 bytes, rows bottom first (as
  // glReadPixels gives them). Needs an open movie. Returns false with error() set when
  // encoding or writing fails; the movie stays open.
  bool writeFrame(const uint8_t* rgba);

  // Drains the encoder, writes the index and closes the file. Returns false with
  // error() set when a step fails; the file is closed either way. Nothing when closed.
  bool close();

  bool isOpen() const { return m_Output != nullptr; }
  // The last failure: "<library step> failed (<reason>)."; empty before any.
  const std::string& error() const { return m_Error; }

 private:
  // Records "<step> failed (<reason of code>)." and returns false.
  bool fail(const char* step, int code);
  // Sends `frame` (null: end of stream) and writes every packet the encoder returns.
  bool encode(AVFrame* frame);
  // Frees everything; the file handle is closed.
  void release();

  AVFormatContext* m_Output = nullptr;
  AVCodecContext* m_Encoder = nullptr;
  AVStream* m_Stream = nullptr;
  AVFrame* m_Frame = nullptr;
  AVPacket* m_Packet = nullptr;
  SwsContext* m_Scaler = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int64_t m_NextPts = 0;
  std::string m_Error;
};

}  // namespace Platform
