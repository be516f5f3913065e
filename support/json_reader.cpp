/*
 * Parses JSON text into a tree of JsonValue, with integers as the only numbers. One cursor moves
 * forward over the text: value() looks at the next character and hands over to the reader for that
 * kind, and arrays and objects call value() again one level deeper. The first failure stores its
 * reason and returns false through every level, leaving the cursor near the trouble for the
 * message. The text is only viewed, so it must outlive the parse, but the strings in the tree are
 * copies.
 */
#include "support/json_reader.h"

#include <charconv>

namespace psx::gte_support {

// Searches in text order, so of duplicate names the first one wins. The pointer refers into this
// value's own members and lasts only as long as they stay in place.
const JsonValue *JsonValue::find(std::string_view key) const {
    for (const auto &[name, value] : members_)
        if (name == key)
            return &value;
    return nullptr;
}

// A recursive descent over the text; nesting deeper than MAX_DEPTH is refused
// rather than run out of stack.
class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    bool parse(JsonValue &out, std::string &error) {
        // The comma operator skips trailing white space before the end test, so a final newline is
        // accepted while a second value is refused.
        const bool whole = value(out, 0) && (space(), at_ == text_.size() || fail("text after the value"));
        if (!whole) {
            error = "byte " + std::to_string(at_) + ": " + why_;
            return false;
        }
        return true;
    }

  private:
    static constexpr int MAX_DEPTH = 64;

    // Returns false so that a caller can record the reason and leave in one statement. Only the
    // pointer is kept, so `why` has to be a string literal or live as long.
    bool fail(const char *why) {
        why_ = why;
        return false;
    }
    void space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // White space is skipped even when the character does not match, so after a failed take() the
    // cursor stands on the next token.
    bool take(char c) {
        space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Checks just the word's own letters: in "truex" the cursor stops at the x, which the
    // enclosing array, object or parse() then refuses.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word)
            return fail("not a JSON value");
        at_ += word.size();
        return true;
    }

    bool value(JsonValue &out, int depth) {
        // The outermost value has depth 0, so 65 arrays can nest, the innermost at depth 64, but
        // an item inside that one would be at depth 65 and is refused.
        if (depth > MAX_DEPTH)
            return fail("nested too deeply");
        space();
        if (at_ == text_.size())
            return fail("the text ends where a value should be");
        switch (text_[at_]) {
        case '{': return object(out, depth);
        case '[': return array(out, depth);
        case '"': out.kind_ = JsonValue::string; return string(out.text_);
        case 't': out.kind_ = JsonValue::boolean; out.number_ = 1; return literal("true");
        case 'f': out.kind_ = JsonValue::boolean; out.number_ = 0; return literal("false");
        case 'n': out.kind_ = JsonValue::null; return literal("null");
        default: out.kind_ = JsonValue::number; return number(out.number_);
        }
    }

    // Integers only: a fraction or an exponent is refused, as is one past 64 bits.
    bool number(int64_t &out) {
        const char *first = text_.data() + at_, *last = text_.data() + text_.size();
        const auto [end, status] = std::from_chars(first, last, out);
        // Tells a well-formed number that does not fit, such as 9223372036854775808, from text
        // that is no number at all.
        if (status != std::errc() || end == first)
            return fail(status == std::errc::result_out_of_range ? "a number past 64 bits" : "not a JSON value");
        at_ += static_cast<size_t>(end - first);
        // from_chars stops at the first character it cannot use, so 1.5 has been read as 1 by now.
        // Without this test the error would be about a missing comma or trailing text.
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
            return fail("a number that is not an integer");
        return true;
    }

    // A string, its escapes decoded (\uXXXX as UTF-8; a surrogate pair is kept as two).
    bool string(std::string &out) {
        ++at_; // the opening quote
        out.clear();
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash ends the text. Leaving the loop reaches the missing-quote error below
            // instead of reading past the end.
            if (at_ == text_.size())
                break;
            const char e = text_[at_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                const char *first = text_.data() + at_;
                // The length is tested first because from_chars is given four characters to look
                // at. It may stop early, as on "12G4", so the end pointer shows whether all four
                // were hex digits.
                if (text_.size() - at_ < 4 || std::from_chars(first, first + 4, code, 16).ptr != first + 4)
                    return fail("a \\u escape without four hex digits");
                at_ += 4;
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | code >> 6);
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | code >> 12);
                    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: return fail("an unknown escape in a string");
            }
        }
        if (at_ == text_.size())
            return fail("a string without its closing quote");
        ++at_;
        return true;
    }

    // An array is held in one of two forms: plain integers in numbers_ while every item is a
    // number, or full values in items_ once one is not. Reading [1,2,"a"] first puts 1 and 2 in
    // numbers_, then moves both to items_ and adds "a", so the order is kept and only one list is
    // filled.
    bool array(JsonValue &out, int depth) {
        ++at_;
        out.kind_ = JsonValue::array;
        if (take(']'))
            return true;
        do {
            JsonValue item;
            if (!value(item, depth + 1))
                return false;
            if (out.all_numbers_ && item.kind_ == JsonValue::number) {
                out.numbers_.push_back(item.number_);
                // In a do-while, continue goes to the take(',') condition, so the separator is
                // still consumed.
                continue;
            }
            if (out.all_numbers_) { // the first item that is not a number: the numbers so far become items
                out.all_numbers_ = false;
                for (const int64_t n : out.numbers_) {
                    JsonValue v;
                    v.kind_ = JsonValue::number;
                    v.number_ = n;
                    out.items_.push_back(std::move(v));
                }
                out.numbers_.clear();
            }
            out.items_.push_back(std::move(item));
        } while (take(','));
        return take(']') || fail("an array without ',' or ']' after an item");
    }

    bool object(JsonValue &out, int depth) {
        ++at_;
        out.kind_ = JsonValue::object;
        if (take('}'))
            return true;
        do {
            space();
            std::string key;
            // Also refuses a comma before the closing brace, since after a comma another name must
            // follow.
            if (at_ == text_.size() || text_[at_] != '"')
                return fail("an object member without a quoted name");
            if (!string(key))
                return false;
            if (!take(':'))
                return fail("an object member without ':' after its name");
            JsonValue item;
            if (!value(item, depth + 1))
                return false;
            // Members are appended without looking for the same name, so duplicates stay in the
            // tree in text order.
            out.members_.emplace_back(std::move(key), std::move(item));
        } while (take(','));
        return take('}') || fail("an object without ',' or '}' after a member");
    }

    std::string_view text_;
    size_t at_ = 0;
    const char *why_ = "";
};

bool parse_json(std::string_view text, JsonValue &out, std::string &error) {
    // Clears what an earlier parse left, since the parser only appends to lists. After a failure
    // `out` may hold the part read so far.
    out = JsonValue{};
    return JsonParser(text).parse(out, error);
}

} // namespace psx::gte_support
