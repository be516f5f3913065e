/*
 * Builds JSON text by appending to one string, without added white space. A single flag, set after
 * each finished value, tells the next one whether it needs a comma first. The caller has to pair
 * each opening with its closing and give every key a value.
 */
#include "support/json_writer.h"

#include <charconv>
#include <cstdio>

namespace psx::gte_support {

void JsonWriter::separate() {
    if (after_value_)
        text_ += ',';
    after_value_ = false;
}

JsonWriter &JsonWriter::open(char bracket) {
    separate();
    text_ += bracket;
    return *this;
}

JsonWriter &JsonWriter::close(char bracket) {
    text_ += bracket;
    after_value_ = true;
    return *this;
}

JsonWriter &JsonWriter::begin_object() { return open('{'); }
JsonWriter &JsonWriter::end_object() { return close('}'); }
JsonWriter &JsonWriter::begin_array() { return open('['); }
JsonWriter &JsonWriter::end_array() { return close(']'); }

// A name is written as a string value, which also puts the comma before it. Clearing the flag
// after the colon keeps a comma from landing between name and value.
JsonWriter &JsonWriter::key(std::string_view name) {
    value(name);
    text_ += ':';
    after_value_ = false;
    return *this;
}

JsonWriter &JsonWriter::value(int64_t number) {
    separate();
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text_.append(digits, end);
    after_value_ = true;
    return *this;
}

JsonWriter &JsonWriter::value(std::string_view text) {
    separate();
    text_ += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Bytes from 0x80 up are copied as they are, so UTF-8 text passes through unchanged.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            text_ += escaped;
        } else {
            text_ += c;
        }
    }
    text_ += '"';
    after_value_ = true;
    return *this;
}

JsonWriter &JsonWriter::boolean(bool b) {
    separate();
    text_ += b ? "true" : "false";
    after_value_ = true;
    return *this;
}

JsonWriter &JsonWriter::words(const uint32_t *first, int count) {
    begin_array();
    for (int i = 0; i < count; ++i)
        value(int64_t{first[i]});
    return end_array();
}

} // namespace psx::gte_support
