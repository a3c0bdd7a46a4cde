#include "ui/decoding_protocol.h"

#include <charconv>
#include <vector>

namespace glitchmill::ui {
namespace {

std::vector<std::string> Fields(const std::string& text, std::size_t most) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  while (fields.size() + 1 < most) {
    const std::size_t tab = text.find('\t', from);
    if (tab == std::string::npos) break;
    fields.push_back(text.substr(from, tab - from));
    from = tab + 1;
  }
  fields.push_back(text.substr(from));
  return fields;
}

std::optional<int> Number(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
    return std::nullopt;
  return value;
}

}  // namespace

std::string DecodeRequestLine(const DecodeRequest& request) {
  return std::to_string(request.Id) + "\t" + std::to_string(request.Width) + "\t" +
         std::to_string(request.Height) + "\t" + request.ImagePath + "\t" + request.OutPath;
}

std::optional<DecodeRequest> ParseDecodeRequest(const std::string& line) {
  const std::vector<std::string> fields = Fields(line, 5);
  if (fields.size() != 5) return std::nullopt;
  const auto id = Number(fields[0]);
  const auto width = Number(fields[1]);
  const auto height = Number(fields[2]);
  if (!id || !width || !height || *width == 0 || *height == 0) return std::nullopt;
  return DecodeRequest{*id, *width, *height, fields[3], fields[4]};
}

std::optional<DecodeAnswer> ParseDecodeAnswer(const std::string& line) {
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return std::nullopt;
  const std::string word = line.substr(0, space);
  const std::vector<std::string> fields = Fields(line.substr(space + 1), word == "done" ? 4 : 2);
  DecodeAnswer answer;
  const auto id = Number(fields[0]);
  if (!id) return std::nullopt;
  answer.Id = *id;
  if (word == "start" && fields.size() == 1) {
    answer.What = DecodeAnswer::Kind::Start;
  } else if (word == "failed") {
    answer.What = DecodeAnswer::Kind::Failed;
    if (fields.size() > 1) answer.Said = fields[1];
  } else if (word == "done" && fields.size() >= 3) {
    answer.What = DecodeAnswer::Kind::Done;
    const auto width = Number(fields[1]);
    const auto height = Number(fields[2]);
    if (!width || !height) return std::nullopt;
    answer.Width = *width;
    answer.Height = *height;
    if (fields.size() > 3) answer.Said = fields[3];
  } else {
    return std::nullopt;
  }
  return answer;
}

}  // namespace glitchmill::ui
