/*
 * Reads a JSON text into a Json tree by recursive descent. One cursor, at_, moves forward through
 * the text: value looks at the next character and hands over to the method for that kind, and
 * object and array call value again for what they hold. Methods return false to unwind, while why_
 * keeps the first reason. They add to the node they are given, so it has to be fresh, which
 * parse_json and the emplace_back calls see to.
 */
#include "json_reader.h"

#include <string_view>

namespace psx::gte_check {
namespace {

class Parser {
  public:
    explicit Parser(const std::string &text) : s_(text) {}

    bool document(Json &out, std::string &error) {
        if (!value(out, 0) || (space(), at_ < s_.size() && fail("text after the end")))
            error = "byte " + std::to_string(at_ + 1) + ": " + why_;
        return why_.empty();
    }

  private:
    static constexpr int DEEPEST = 64;

    // The first reason wins because it is the most exact: when string fails inside a key, object
    // calls fail again on the way out, and that second text is dropped.
    bool fail(const char *why) {
        if (why_.empty())
            why_ = why;
        return false;
    }
    void space() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }
    bool take(char c) {
        space();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // compare stops at the end of the text, so a cut-off "tru" is merely unequal and nothing past
    // the end is read.
    bool word(const char *w) {
        const std::string_view want(w);
        if (s_.compare(at_, want.size(), want) != 0)
            return fail("unknown word");
        at_ += want.size();
        return true;
    }

    bool value(Json &out, int depth) {
        // The outermost value has depth 0, so 65 arrays can nest and a 66th opening bracket fails.
        // This bounds the recursion and the stack it takes.
        if (depth > DEEPEST)
            return fail("nested too deep");
        space();
        if (at_ >= s_.size())
            return fail("the text ends where a value should be");
        const char c = s_[at_];
        if (c == '{')
            return object(out, depth);
        if (c == '[')
            return array(out, depth);
        if (c == '"') {
            out.type = Json::string;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.type = Json::boolean;
            out.flag = c == 't';
            return word(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.type = Json::null;
            return word("null");
        }
        return number(out);
    }

    bool object(Json &out, int depth) {
        out.type = Json::object;
        ++at_;
        if (take('}'))
            return true;
        do {
            space();
            if (at_ >= s_.size() || s_[at_] != '"')
                return fail("a key should be here");
            // A key goes in just before its value, so keys[i] belongs to items[i]. A repeated key
            // is stored twice, and find returns the first.
            out.keys.emplace_back();
            if (!string(out.keys.back()) || !take(':'))
                return fail("':' should follow a key");
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1))
                return false;
        } while (take(','));
        return take('}') || fail("',' or '}' should be here");
    }

    bool array(Json &out, int depth) {
        out.type = Json::array;
        ++at_;
        if (take(']'))
            return true;
        // A comma has to be followed by another value: in "[1,]" the bracket reaches number, which
        // finds no digit and fails.
        do {
            out.items.emplace_back();
            if (!value(out.items.back(), depth + 1))
                return false;
        } while (take(','));
        return take(']') || fail("',' or ']' should be here");
    }

    bool number(Json &out) {
        out.type = Json::number;
        out.negative = at_ < s_.size() && s_[at_] == '-';
        at_ += out.negative ? 1 : 0;
        const size_t start = at_;
        for (; at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9'; ++at_) {
            const uint64_t digit = static_cast<uint64_t>(s_[at_] - '0');
            // Tests before multiplying, as the product could wrap. The largest value is
            // 18446744073709551615: after 1844674407370955161 a digit 5 still fits, while for 6
            // the limit drops to 1844674407370955160 and the number is refused.
            if (out.magnitude > (~uint64_t{0} - digit) / 10)
                return fail("a number too large");
            out.magnitude = out.magnitude * 10 + digit;
        }
        if (at_ == start)
            return fail("a value should be here");
        if (at_ < s_.size() && (s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E'))
            return fail("a whole number should be here");
        return true;
    }

    bool string(std::string &out) {
        ++at_; // the opening quote
        while (at_ < s_.size() && s_[at_] != '"') {
            char c = s_[at_++];
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size())
                break;
            c = s_[at_++];
            switch (c) {
            case '"': case '\\': case '/': out += c; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                for (int k = 0; k < 4; ++k, ++at_) {
                    // Past the end 'x' stands in, which is no hex digit, so a cut-off escape fails
                    // like a wrong one.
                    const char h = at_ < s_.size() ? s_[at_] : 'x';
                    const int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                                              : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                    if (d < 0)
                        return fail("\\u needs four hex digits");
                    code = code << 4 | static_cast<unsigned>(d);
                }
                // In UTF-8 (a lone surrogate as it stands: the checker writes none).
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
        if (at_ >= s_.size())
            return fail("a string without its closing quote");
        ++at_;
        return true;
    }

    const std::string &s_;
    size_t at_ = 0;
    std::string why_;
};

} // namespace

const Json *Json::find(const std::string &key) const {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return &items[i];
    return nullptr;
}

bool parse_json(const std::string &text, Json &out, std::string &error) {
    // Clears what an earlier parse left, so text must not be a string held inside out. After a
    // failure out can hold part of a tree.
    out = Json{};
    return Parser(text).document(out, error);
}

} // namespace psx::gte_check
