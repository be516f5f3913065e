// A JSON text written left to right, without whitespace: objects, arrays,
// integers, plain strings, true and false. The suite's case lines are written with it.
#ifndef PSX_GTE_SUPPORT_JSON_WRITER_H
#define PSX_GTE_SUPPORT_JSON_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>

namespace psx::gte_support {

class JsonWriter {
  public:
    JsonWriter &begin_object();
    JsonWriter &end_object();
    JsonWriter &begin_array();
    JsonWriter &end_array();
    // The key of the next member of an object.
    JsonWriter &key(std::string_view name);
    JsonWriter &value(int64_t number);
    JsonWriter &unsigned_number(uint64_t number);
    JsonWriter &value(std::string_view text);
    JsonWriter &boolean(bool b); // true or false (a name of its own: value() takes integers)
    // An array of unsigned words.
    JsonWriter &words(const uint32_t *first, int count);

    const std::string &text() const { return text_; }

  private:
    void separate();
    JsonWriter &token(std::string_view text); // a number or a literal, as it is written
    JsonWriter &open(char bracket);
    JsonWriter &close(char bracket);
    std::string text_;
    bool after_value_ = false; // the next value, key or opening needs a comma before it
};

} // namespace psx::gte_support

#endif
