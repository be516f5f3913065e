// A JSON text read into values: objects, arrays, strings, numbers (integers
// only, as the suite's files hold), true, false and null. Arrays of integers
// alone are kept as a plain list of numbers, so that a suite file's thousands
// of register lists stay small in memory. gte-suite reads suite files with it.
#ifndef PSX_GTE_SUPPORT_JSON_READER_H
#define PSX_GTE_SUPPORT_JSON_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace psx::gte_support {

class JsonValue {
  public:
    enum Kind { null, boolean, number, string, array, object };

    Kind kind() const { return kind_; }
    bool is(Kind k) const { return kind_ == k; }

    int64_t as_int() const { return number_; }
    bool as_bool() const { return number_ != 0; }
    const std::string &as_string() const { return text_; }

    // An array's length, and its items: numbers(i) for an array of integers
    // alone (kept as numbers), item(i) otherwise.
    size_t size() const { return kind_ == array ? (all_numbers_ ? numbers_.size() : items_.size()) : 0; }
    bool all_numbers() const { return kind_ == array && all_numbers_; }
    const std::vector<int64_t> &numbers() const { return numbers_; }
    const JsonValue &item(size_t i) const { return items_[i]; }

    // An object's member, or null when it has none of that name.
    const JsonValue *find(std::string_view key) const;
    const std::vector<std::pair<std::string, JsonValue>> &members() const { return members_; }

  private:
    friend class JsonParser;
    Kind kind_ = null;
    int64_t number_ = 0;
    bool all_numbers_ = true;
    std::string text_;
    std::vector<int64_t> numbers_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Parses a whole text; false with the byte offset and what was wrong in `error`.
bool parse_json(std::string_view text, JsonValue &out, std::string &error);

} // namespace psx::gte_support

#endif
