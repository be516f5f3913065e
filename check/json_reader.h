// A JSON text read into a tree: what --merge needs of the checker's own JSON
// reports (objects, arrays, strings, whole numbers, true, false, null).
#ifndef PSX_GTE_CHECK_JSON_READER_H
#define PSX_GTE_CHECK_JSON_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace psx::gte_check {

struct Json {
    enum Type { null, boolean, number, string, array, object } type = null;
    bool flag = false;
    bool negative = false;
    uint64_t magnitude = 0; // a number: whole numbers only, its sign in `negative`
    std::string text;
    std::vector<Json> items;       // an array's values, or an object's
    std::vector<std::string> keys; // an object's keys, each beside its value in items

    // A member by key, or null when there is none.
    const Json *find(const std::string &key) const;
};

// False with `error` (where and what) when the text is no JSON of that kind.
bool parse_json(const std::string &text, Json &out, std::string &error);

} // namespace psx::gte_check

#endif
