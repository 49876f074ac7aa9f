#pragma once
// A content table that cannot be used: names the file and the field at fault.
#include <stdexcept>
#include <string>

namespace kestrel {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string field, std::string detail)
        : std::runtime_error(Compose(file, field, detail)),
          file_(std::move(file)),
          field_(std::move(field)),
          detail_(std::move(detail)) {}
    // A message that already names its file and field ("boxes.json: boxDataArray[2].boxId: ...").
    explicit ContentError(std::string message) : std::runtime_error(message), detail_(std::move(message)) {}

    const std::string& file() const { return file_; }
    // Member path inside the file ("botsArray[2].bots[0]"); empty for whole-file errors.
    const std::string& field() const { return field_; }
    const std::string& detail() const { return detail_; }

private:
    static std::string Compose(const std::string& file, const std::string& field, const std::string& detail) {
        return field.empty() ? file + ": " + detail : file + ": " + field + ": " + detail;
    }
    std::string file_;
    std::string field_;
    std::string detail_;
};

}  // namespace kestrel
