#pragma once

#include <optional>
#include <string>

// The lines the window and its image decoder (glitchmill-decoder) exchange; see
// image_decoder_main.cpp for the whole conversation.
namespace glitchmill::ui {

struct DecodeRequest {
  int Id = 0;
  int Width = 0;  // the box the image is scaled to fit
  int Height = 0;
  std::string ImagePath;
  std::string OutPath;
};

// "ID\tWIDTH\tHEIGHT\tIMAGE\tOUT"; paths must hold no tab or line end.
std::string DecodeRequestLine(const DecodeRequest& request);
std::optional<DecodeRequest> ParseDecodeRequest(const std::string& line);

// One answer of the decoder.
struct DecodeAnswer {
  enum class Kind { Start, Done, Failed } What = Kind::Start;
  int Id = 0;
  int Width = 0;  // Done: the pixels written
  int Height = 0;
  std::string Said;  // what the decoder said: why it failed, or its warnings
};
std::optional<DecodeAnswer> ParseDecodeAnswer(const std::string& line);

}  // namespace glitchmill::ui
