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

JsonWriter &JsonWriter::key(std::string_view name) {
    value(name);
    text_ += ':';
    after_value_ = false;
    return *this;
}

JsonWriter &JsonWriter::token(std::string_view text) {
    separate();
    text_ += text;
    after_value_ = true;
    return *this;
}

namespace {

template <class Integer>
std::string_view digits(char (&buffer)[24], Integer n) {
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return {buffer, static_cast<size_t>(end - buffer)};
}

} // namespace

JsonWriter &JsonWriter::value(int64_t number) {
    char buffer[24];
    return token(digits(buffer, number));
}

JsonWriter &JsonWriter::unsigned_number(uint64_t number) {
    char buffer[24];
    return token(digits(buffer, number));
}

JsonWriter &JsonWriter::boolean(bool b) { return token(b ? "true" : "false"); }

JsonWriter &JsonWriter::value(std::string_view text) {
    separate();
    text_ += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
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

JsonWriter &JsonWriter::words(const uint32_t *first, int count) {
    begin_array();
    for (int i = 0; i < count; ++i)
        value(int64_t{first[i]});
    return end_array();
}

} // namespace psx::gte_support
